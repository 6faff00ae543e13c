// The list models and the texts of the satellite page, without a window:
// each model is watched by Qt's model tester while the document changes.
#include "core/document.h"
#include "core/names.h"
#include "lists/list_models.h"
#include "satellites/satellite_models.h"
#include "satellites/satellite_texts.h"
#include "services/service_model.h"
#include "tests/fixtures/fixture.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

#include <memory>

using namespace kestrovan;
namespace fx = kestrovan::fixture;

namespace {

// Builds the three images from one fixture set, loads them together and moves the loaded set into
// a heap object that Document::replace can take over; the fixture's images must load, since the
// result is used without a check.
std::unique_ptr<SettingsSet> loaded(const fx::Set &set)
{
    auto r = loadSet(fx::buildAllChannel(set), fx::buildDvbs(set), fx::buildAntenna(set));
    return std::make_unique<SettingsSet>(std::move(*r.set));
}

// Gathers the display text of column c for every row, so a test can compare a whole column in one
// expectation; a model with no rows gives an empty list.
QStringList column(const QAbstractItemModel &model, int c = 0)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.index(r, c).data().toString();
    return out;
}

} // namespace

TEST(ListModels, ShowTheTablesOfTheLoadedSetAndFollowItsChanges)
{
    Document document;
    lists::NameListModel bouquets(document, lists::NameListModel::Table::Bouquets);
    lists::RefListModel items(document, lists::RefListModel::Source::Bouquet);
    lists::RefListModel tv(document, lists::RefListModel::Source::TvOrder);
    lists::RefListModel radio(document, lists::RefListModel::Source::RadioOrder);
    // The testers are attached before anything is loaded, so they check the reset from the replace
    // and every change the later edits cause.
    QAbstractItemModelTester t1(&bouquets), t2(&items), t3(&tv), t4(&radio);
    EXPECT_EQ(bouquets.rowCount(), 0);

    auto set = fx::small();
    // The nameless bouquet goes in at index 1, so "Favourites" stays at bouquet 0 and "Radio"
    // moves to bouquet 2.
    set.bouquets.insert(set.bouquets.begin() + 1, {"", {1}}); // a bouquet without a name shows no row
    document.replace(loaded(set));
    EXPECT_EQ(column(bouquets), QStringList({QStringLiteral("Favourites"), QStringLiteral("Radio")}));
    // Row 1 shows "Radio", whose bouquet is 2 because the nameless bouquet before it has no row.
    EXPECT_EQ(bouquets.positionOf(1), 2);
    // Row 0 is "Favourites", which is bouquet 0, and its items are Rai 1 and Das Erste HD.
    items.setBouquet(bouquets.positionOf(0));
    EXPECT_EQ(column(items), QStringList({QStringLiteral("Rai 1"), QStringLiteral("Das Erste HD")}));
    EXPECT_EQ(column(items, 1), QStringList({QStringLiteral("A"), QStringLiteral("A")}));
    EXPECT_EQ(column(items, 2), QStringList({QStringLiteral("Hotbird 13.0E"), QStringLiteral("Astra 19.2E")}));
    EXPECT_EQ(column(tv).size(), 4);
    EXPECT_EQ(column(radio), QStringList({QStringLiteral("Bayern 3")}));
    EXPECT_EQ(tv.headerData(7, Qt::Horizontal).toString(), QStringLiteral("H/V"));
    // The same column 7 reads "H/V" in the TV order and is empty in the radio order.
    EXPECT_EQ(radio.headerData(7, Qt::Horizontal).toString(), QStringLiteral(""));

    // A renamed service shows its new name in every list that points at it.
    const auto rai = fx::services(set)[4].offset;
    document.editChannels([&](ByteImage &allCh) {
        putNameField(allCh, rai + allch::rec::name, allch::kServiceNameSize, "Rai Uno");
        // The stored length is 7, the length of "Rai Uno".
        allCh.put16(rai + allch::rec::nameLength, 7);
        Change change(Change::Services);
        // The change names the Services part and the one edited record, which is how the models
        // learn what to redraw.
        change.records = {rai};
        return EditResult::changed(change);
    });
    EXPECT_EQ(column(items).first(), QStringLiteral("Rai Uno"));
    EXPECT_TRUE(column(tv).contains(QStringLiteral("Rai Uno")));

    // An edit of another bouquet's items leaves this one alone.
    int resets = 0;
    // Resets are counted only from here on, after the rename; the items model still shows bouquet
    // 0.
    QObject::connect(&items, &QAbstractItemModel::modelReset, [&] { ++resets; });
    // The edit writes no bytes and reports a change to the items of bouquet 2 only.
    document.editChannels([](ByteImage &) {
        Change change(Change::BouquetItems);
        change.bouquet = 2;
        return EditResult::changed(change);
    });
    EXPECT_EQ(resets, 0);
}

TEST(ServiceModel, RedrawsOnlyTheEditedRowsAndKeepsTheSelectionThroughASort)
{
    Document document;
    ServiceTableModel model(document);
    QAbstractItemModelTester tester(&model);
    document.replace(loaded(fx::small()));
    // With no satellite and any type, the filter passes all five services of the small set.
    model.setRows(document.set()->services.filter(std::nullopt, TypeFilter::Any));
    ASSERT_EQ(model.rowCount(), 5);

    QItemSelectionModel selection(&model);
    // Row 1 is ZDF HD, and the check after the sort shows that the selection follows it to its
    // sorted place.
    selection.select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    model.toggleSort(0); // by name, ascending
    ASSERT_EQ(selection.selectedRows().size(), 1);
    EXPECT_EQ(selection.selectedRows()[0].data().toString(), QStringLiteral("ZDF HD"));

    std::vector<int> redrawn;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from, const QModelIndex &to) {
                         for (int r = from.row(); r <= to.row(); ++r)
                             redrawn.push_back(r);
                     });
    // The fixture is built again from the same set, so this offset is that of ZDF HD's record in
    // the loaded image.
    const auto zdf = fx::services(fx::small())[1].offset;
    document.editChannels([&](ByteImage &allCh) {
        allCh.put16(zdf + allch::rec::flags, 3);
        Change change(Change::Services);
        change.records = {zdf};
        return EditResult::changed(change);
    });
    // Exactly one row gets dataChanged, and it is the one where ZDF HD sits after the sort.
    EXPECT_EQ(redrawn, std::vector<int>({selection.selectedRows()[0].row()}));
    EXPECT_EQ(model.text(redrawn[0], ServiceColumn::Flags), QStringLiteral("3"));
}

TEST(SatelliteTexts, ShowTheFieldsAsThePageDoes)
{
    const auto set = loaded(fx::small());
    const auto &sats = set->satellites.satellites;
    EXPECT_EQ(satellites::satelliteListTexts(set->satellites),
              std::vector<std::string>({"Astra 19.2E", "Hotbird 13.0E", "Hispasat 30.0W"}));
    // Entry 2 is Hispasat 30.0W; its position is shown without a sign and its side as "W".
    const auto west = satellites::satelliteFields(sats[2]);
    EXPECT_EQ(west.position, "30.0");
    EXPECT_EQ(west.eastWest.text, "W");

    dvbs::Transponder tp;
    tp.frequency = 11727000;
    tp.fec = 9;
    tp.pol = 1;
    tp.system = 1;
    tp.modulation = 2;
    // A position of -8 shows as "0.8" with "W", as the expectations below check.
    tp.position = -8;
    auto f = satellites::transponderFields(tp);
    EXPECT_EQ(f.fec.text, "9/10");
    EXPECT_EQ(f.pol.text, "V");
    EXPECT_EQ(f.system.text, "DVB-S2");
    EXPECT_EQ(f.modulation.text, "8PSK");
    EXPECT_EQ(f.position, "0.8");
    EXPECT_EQ(f.eastWest.text, "W");
    // A code outside its list chooses nothing.
    tp.fec = 10;
    tp.modulation = 0;
    f = satellites::transponderFields(tp);
    EXPECT_EQ(f.fec.index, -1);
    EXPECT_EQ(f.modulation.index, -1);

    antenna::Record combination;
    combination.lnbType = 9;
    combination.diseqc = 2 * 16 + 5;
    combination.motor = 32 + 1;
    // The expectations below give the page's texts for these three codes.
    const auto a = satellites::antennaFields(combination);
    EXPECT_EQ(a.lnbType.text, "USER DEF.");
    EXPECT_EQ(a.diseqc.text, "Combination");
    EXPECT_TRUE(a.switchesEnabled);
    EXPECT_EQ(a.committed.text, "Switch C");
    EXPECT_EQ(a.uncommitted.text, "Switch 6");
    EXPECT_EQ(a.order.text, "Uncomm/Commit");
    EXPECT_EQ(a.motor.text, "DiSEqC 1.2");
}

TEST(SatelliteModels, ListTheTranspondersOfTheChosenSatellite)
{
    Document document;
    satellites::SatelliteListModel sats(document);
    satellites::TransponderListModel tps(document);
    QAbstractItemModelTester t1(&sats), t2(&tps);
    document.replace(loaded(fx::small()));
    EXPECT_EQ(column(sats),
              QStringList(
                  {QStringLiteral("Astra 19.2E"), QStringLiteral("Hotbird 13.0E"), QStringLiteral("Hispasat 30.0W")}));
    // Satellite 0 is Astra 19.2E, and its three transponders are listed by frequency text.
    tps.setSatellite(0);
    EXPECT_EQ(column(tps),
              QStringList({QStringLiteral("11836000"), QStringLiteral("12603000"), QStringLiteral("10714000")}));
    // There are only three satellites, so index 7 shows no rows and does not fail.
    tps.setSatellite(7);
    EXPECT_EQ(tps.rowCount(), 0);
}

int main(int argc, char **argv)
{
    // The application object comes first, before any test creates its Qt objects.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
