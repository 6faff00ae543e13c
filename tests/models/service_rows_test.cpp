// Rows of the visible service list that hold no record, and a list
// restricted to some of its rows: what the developer aids leave behind.
#include "core/document.h"
#include "services/service_model.h"
#include "services/service_texts.h"
#include "tests/fixtures/fixture.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

using namespace kestrovan;
namespace fx = kestrovan::fixture;

namespace {

// Each test starts with the small set loaded into the document and all five service rows shown,
// while a model tester watches every change.
class ServiceRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto r = loadSet(fx::buildAllChannel(fx::small()), fx::buildDvbs(fx::small()), fx::buildAntenna(fx::small()));
        document.replace(std::make_unique<SettingsSet>(std::move(*r.set)));
        model.setRows(all());
    }
    // Returns the index of every service row, with no satellite or type filter.
    std::vector<int> all() const { return document.set()->services.filter(std::nullopt, TypeFilter::Any); }
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.index(r, 0).data().toString();
        return out;
    }
    // Returns the bytes that a drag of these indexes would carry in the model's MIME type, or an
    // empty array when the model gives no MIME data.
    QByteArray dragOf(const QModelIndexList &indexes) const
    {
        std::unique_ptr<QMimeData> mime(model.mimeData(indexes));
        return mime ? mime->data(QString::fromLatin1(ServiceTableModel::kMimeType)) : QByteArray();
    }

    // The members are built in the order they are declared, so the document exists before the
    // model that is built on it, and the model exists before its tester.
    Document document;
    ServiceTableModel model{document};
    QAbstractItemModelTester tester{&model};
};

} // namespace

TEST_F(ServiceRows, ARowWithoutARecordShowsItsNameAndIsNeverDragged)
{
    // The rows are emptied first, so the row without a record is the only one.
    model.setRows({});
    model.appendRowWithoutRecord("Hotbird 13.0E");
    ASSERT_EQ(model.rowCount(), 1);
    const auto *row = model.rowAt(0);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->hasRecord());
    EXPECT_EQ(names(), QStringList({QStringLiteral("Hotbird 13.0E")}));
    for (int c = 1; c < kServiceColumnCount; ++c)
        EXPECT_EQ(model.index(0, c).data().toString(), QStringLiteral(""))
            << serviceColumnHeader(static_cast<ServiceColumn>(c)).toStdString();
    // The row has no key, so a drag has nothing to carry for it.
    EXPECT_FALSE(model.index(0, 0).data(ServiceTableModel::KeyRole).isValid());
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
    EXPECT_EQ(dragOf({model.index(0, 0)}), "");

    // Beside rows with records, only theirs are carried.
    model.setRows({1, 3});
    model.appendRowWithoutRecord("Westsat");
    EXPECT_EQ(
        names(),
        QStringList({QStringLiteral("ZDF HD"), QString::fromUtf8("Canal\u00e9 \u20acuro"), QStringLiteral("Westsat")}));
    // Rows 0 and 2 are dragged, plus row 1 by another column; only the two rows with records
    // count, and services 1 and 3 come out as "2" and "4", one per line, while Westsat adds
    // nothing.
    EXPECT_EQ(dragOf({model.index(0, 0), model.index(2, 0), model.index(1, 3)}), "2\n4\n");
}

TEST_F(ServiceRows, ARefillDropsTheRowsWithoutRecordAndASortKeepsThemLast)
{
    model.appendRowWithoutRecord("Aaa");
    QItemSelectionModel selection(&model);
    // Rows 0 to 4 hold the five services, so row 5 is the row without a record.
    selection.select(model.index(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(model.toggleSort(0), Qt::DescendingOrder);
    EXPECT_EQ(names().last(), QStringLiteral("Aaa"));
    EXPECT_EQ(names().first(), QStringLiteral("ZDF HD"));
    ASSERT_EQ(selection.selectedRows().size(), 1);
    // After the sort the selection is still on row 5.
    EXPECT_EQ(selection.selectedRows()[0].row(), 5);

    model.setRows(all());
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_FALSE(names().contains(QStringLiteral("Aaa")));
    // The refill removes "Aaa", and the selection on it goes with it.
    EXPECT_TRUE(selection.selectedRows().isEmpty());

    model.appendRowWithoutRecord("Bbb");
    // When the set is taken away, the model empties, including the row without a record.
    document.replace(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ServiceRows, ARestrictionHoldsForEveryLaterRefillUntilTheNextSet)
{
    // Services 4 and 0 are kept; the rows already shown stay until the next setRows.
    model.restrictTo({4, 0});
    // What shows now stays until the next refill.
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_TRUE(model.isRestricted());
    model.setRows(all());
    // The rows follow the refill's order and not the order given to restrictTo: service 0, Das
    // Erste HD, comes before service 4, Rai 1.
    EXPECT_EQ(names(), QStringList({QStringLiteral("Das Erste HD"), QStringLiteral("Rai 1")}));
    model.setRows(document.set()->services.filterHd());
    // The HD filter and the restriction both apply, and only service 0 passes both.
    EXPECT_EQ(names(), QStringList({QStringLiteral("Das Erste HD")}));
    // Each row still holds its record.
    const auto infos = fx::services(fx::small());
    EXPECT_EQ(model.rowAt(0)->recordOffset, infos[0].offset);
    EXPECT_EQ(model.index(0, int(ServiceColumn::RecordOffset)).data().toString(), QString::number(infos[0].offset));

    // An empty restriction shows no rows at all, not every row.
    model.restrictTo({});
    model.setRows(all());
    EXPECT_EQ(model.rowCount(), 0);

    auto r = loadSet(fx::buildAllChannel(fx::small()), fx::buildDvbs(fx::small()), fx::buildAntenna(fx::small()));
    // Loading a new set lifts the restriction.
    document.replace(std::make_unique<SettingsSet>(std::move(*r.set)));
    EXPECT_FALSE(model.isRestricted());
    model.setRows(all());
    EXPECT_EQ(model.rowCount(), 5);
}
