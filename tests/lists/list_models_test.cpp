// The list models over a document: what they show, when they read again,
// and the row update after a service edit.
#include "list_fixture.h"

#include "core/document.h"
#include "lists/bouquet_edit.h"
#include "lists/list_models.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kestrovan;
using namespace kestrovan::test;

namespace {

// Each test gets a Document holding the set that the fixture's three images load into. The models
// under test take that document and follow the edits made through editChannels.
class ListModels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // All three files are built from the same listSet(8). If loading fails, the ASSERT stops
        // SetUp, so no test runs on an empty document.
        auto loaded = loadSet(fx::buildAllChannel(set), fx::buildDvbs(set), fx::buildAntenna(set));
        ASSERT_TRUE(loaded.set);
        document.replace(std::make_unique<SettingsSet>(std::move(*loaded.set)));
    }

    fx::Set set = listSet(8);
    Document document;
};

// This reads a cell's display text through index().data(), the same way a view would.
QString cell(const QAbstractItemModel &m, int row, lists::RefColumn c)
{
    return m.index(row, static_cast<int>(c)).data().toString();
}

} // namespace

TEST_F(ListModels, BouquetRowsCarryTheirTablePositions)
{
    lists::NameListModel bouquets(document, lists::NameListModel::Table::Bouquets);
    // In Warning mode, the tester checks the model's consistency after every signal it emits
    // during the test and reports problems as warnings.
    QAbstractItemModelTester tester(&bouquets, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(bouquets.rowCount(), 6);
    // A bouquet without a name has no row; the rows after keep their
    // positions.
    document.editChannels([](ByteImage &image) {
        // This zeroes the field at +4 of the entry 104 bytes into the bouquet table. The checks
        // below show that this removes the bouquet at table position 1.
        image.put16(allch::kBouquetTable + 104 + 4, 0);
        return EditResult::changed(Change(Change::Bouquets));
    });
    ASSERT_EQ(bouquets.rowCount(), 5);
    // Rows and table positions now differ by one past the gap: row 1 shows position 2 ("Bouquet
    // 3"), and position 1 maps to no row.
    EXPECT_EQ(bouquets.positionOf(1), 2);
    EXPECT_EQ(bouquets.rowOf(2), 1);
    EXPECT_EQ(bouquets.rowOf(1), -1);
    EXPECT_EQ(bouquets.index(1, 0).data().toString(), QStringLiteral("Bouquet 3"));
    EXPECT_TRUE(bouquets.flags(bouquets.index(0, 0)) & Qt::ItemIsDragEnabled);
}

TEST_F(ListModels, ItemsReadAgainOnlyForTheirBouquet)
{
    lists::RefListModel items(document, lists::RefListModel::Source::Bouquet);
    QAbstractItemModelTester tester(&items, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Position 2 is the bouquet that listSet overrides with ten items. Rows 4 and 5 hold services
    // 16 and 17 from the cable network.
    items.setBouquet(2);
    ASSERT_EQ(items.rowCount(), 10);
    EXPECT_EQ(cell(items, 4, lists::RefColumn::Service), QStringLiteral("Cable 0"));
    EXPECT_EQ(cell(items, 4, lists::RefColumn::Tuner), QStringLiteral("B"));
    QSignalSpy resets(&items, &QAbstractItemModel::modelReset);
    const auto sats = satNamesOf(set);
    // This edit only touches bouquet 0, so the model showing bouquet 2 must not reset.
    document.editChannels([&](ByteImage &image) { return lists::removeBouquetItems(image, 0, {0}, sats); });
    EXPECT_EQ(resets.count(), 0);
    // Removing item 0 of the shown bouquet resets the model once and leaves 9 of the 10 rows.
    document.editChannels([&](ByteImage &image) { return lists::removeBouquetItems(image, 2, {0}, sats); });
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(items.rowCount(), 9);
    // Every bouquet moved: read again.
    document.editChannels([](ByteImage &image) { return lists::moveBouquet(image, 2, 0); });
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(items.rowCount(), 4); // position 2 holds the former second bouquet
}

TEST_F(ListModels, AServiceEditUpdatesTheRowsInPlace)
{
    // The TV order shows service 4 in row 3 and again in row 12 once it is
    // listed twice; a service edit that renames it and rewrites its
    // references updates both rows without reading the list anew.
    document.editChannels([&](ByteImage &image) {
        // Entry 3 refers to service 4 (tvOrder is 0, 1, 2, 4, ...). Its 24 bytes are copied over
        // entry 11, and that copy's channel number at +2 becomes 12, so service 4 appears in rows
        // 3 and 11.
        auto entry = std::string(image.view(allch::kTvRefs.entry(3), 24));
        image.putBytes(allch::kTvRefs.entry(11), entry);
        image.put16(allch::kTvRefs.entry(11) + 2, 12);
        return EditResult::changed(Change(Change::TvOrder));
    });
    lists::RefListModel tv(document, lists::RefListModel::Source::TvOrder);
    QAbstractItemModelTester tester(&tv, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(tv.rowCount(), 12);
    EXPECT_EQ(cell(tv, 3, lists::RefColumn::Service), QStringLiteral("Sat 4"));
    // This is the byte offset of service 4's record, which both the rename and the Change below
    // name.
    const auto record = fx::services(set)[4].offset;
    QSignalSpy resets(&tv, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&tv, &QAbstractItemModel::dataChanged);
    document.editChannels([&](ByteImage &image) {
        // The new name is written with a trailing zero byte, and its length field is set to 7 to
        // match "Renamed".
        image.putBytes(record + allch::rec::name, std::string("Renamed\0", 8));
        image.put16(record + allch::rec::nameLength, 7);
        // In both entries, the frequency is rewritten as 32 bits at +8 and the SID as 16 bits at
        // +14, the offsets writtenEntry uses.
        for (std::size_t i : {3u, 11u}) {
            image.put32(allch::kTvRefs.entry(i) + 8, 12188);
            image.put16(allch::kTvRefs.entry(i) + 14, 4242);
        }
        // A Services change that lists the edited record lets the model update only the matching
        // rows with dataChanged, without a reset.
        Change c(Change::Services);
        c.records = {record};
        return EditResult::changed(c);
    });
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(changed.count(), 1);
    for (int row : {3, 11}) {
        EXPECT_EQ(cell(tv, row, lists::RefColumn::Service), QStringLiteral("Renamed"));
        EXPECT_EQ(cell(tv, row, lists::RefColumn::Frequency), QStringLiteral("12188"));
        EXPECT_EQ(cell(tv, row, lists::RefColumn::SID), QStringLiteral("4242"));
    }
    // Row 4 refers to another record, so it must keep its old name.
    EXPECT_EQ(cell(tv, 4, lists::RefColumn::Service), QStringLiteral("Sat 5"));
}
