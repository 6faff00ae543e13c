// The reorder of the all-TV and all-radio order over whole images, and the
// rows a dropped service becomes.
#include "list_fixture.h"

#include "lists/ref_list.h"

#include <gtest/gtest.h>

using namespace kestrovan;
using namespace kestrovan::test;
using lists::OrderList;
using lists::RefItem;

namespace {

// Slot i keeps its old bytes, so the kept fields (+5, +13) stay in place while the rest is
// rewritten from rows[i]. The channel number is whole because this is an order list. Entries past
// rows.size() are copied unchanged.
ByteImage withOrder(const ByteImage &original, const allch::RefTable &table, const std::vector<RefItem> &rows)
{
    ByteImage e = original;
    for (std::size_t i = 0; i < rows.size(); ++i)
        e.putBytes(table.entry(i), writtenEntry(bytesAt(original, table.entry(i), 24), rows[i], i, true));
    return e;
}

// Each test starts from the all-channel image of listSet(5), along with the satellite names that
// the readers and writers need.
class OrderEdit : public ::testing::Test {
protected:
    fx::Set set = listSet(5);
    ByteImage original = fx::buildAllChannel(set);
    std::vector<std::string> sats = satNamesOf(set);
};

} // namespace

TEST_F(OrderEdit, ReorderMovesTheSelectedRowsBeforeTheDropRow)
{
    // Ten of the twelve TV entries carry kept bytes at +5 and +13; the
    // count is 12.
    ByteImage base = original;
    // Slot i gets 0x50 + i at +5. Because these values differ between slots, the byte comparison
    // catches a writer that carries +5 along with its row instead of leaving it in the slot.
    for (std::size_t i = 0; i < 12; ++i) {
        base.put8(allch::kTvRefs.entry(i) + 5, static_cast<std::uint8_t>(0x50 + i));
        base.put8(allch::kTvRefs.entry(i) + 13, 0xEE);
    }
    const auto rows = lists::orderRows(base, OrderList::Tv, sats);
    ASSERT_EQ(rows.size(), 12u);
    // This helper turns one-based row numbers into the expected sequence of rows read from base.
    auto order = [&](std::initializer_list<int> oneBased) {
        std::vector<RefItem> out;
        for (int k : oneBased)
            out.push_back(rows[static_cast<std::size_t>(k - 1)]);
        return out;
    };
    // selected and dragRow are zero-based; hit is the row under the drop, or -1 below the last
    // row. When something is written, select is the new index of the last moved row: in the first
    // case, row 5 ends at index 6.
    struct Case {
        const char *what;
        std::vector<int> selected;
        int dragRow, hit;
        std::vector<RefItem> expected; // empty: nothing is written
        int select;
    };
    // When the drop lands on a selected row or on the drag row, nothing is written and select is
    // untouched. A drop below the last row also writes nothing, but select becomes 11, the last
    // row.
    const Case cases[] = {
        {"rows 2 and 5 dropped on row 8", {1, 4}, 1, 7, order({1, 3, 4, 6, 7, 2, 5, 8, 9, 10, 11, 12}), 6},
        {"rows 2 and 5 dropped on row 1", {1, 4}, 4, 0, order({2, 5, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12}), 1},
        {"row 12 dropped on row 2", {11}, 11, 1, order({1, 12, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 1},
        {"dropped on one of its own rows", {1, 4}, 1, 4, {}, -5},
        {"dropped on the row the drag started from", {3}, 3, 3, {}, -5},
        {"dropped below the last row", {1, 4}, 1, -1, {}, 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ByteImage image = base;
        lists::ListOutcome outcome;
        // The -5 preset makes a call that leaves select alone visible, because cases expect -5
        // exactly then.
        outcome.select = -5;
        const auto result =
            lists::reorderOrderList(image, OrderList::Tv, c.selected, c.dragRow, c.hit, sats, outcome);
        EXPECT_EQ(outcome.select, c.select);
        if (c.expected.empty()) {
            EXPECT_TRUE(result.change.empty());
            // A no-op must leave every byte of the image equal to base.
            EXPECT_EQ(firstDifference(image, base), -1);
            continue;
        }
        EXPECT_TRUE(result.change.has(Change::TvOrder));
        EXPECT_FALSE(result.change.has(Change::RadioOrder));
        EXPECT_EQ(firstDifference(image, withOrder(base, allch::kTvRefs, c.expected)), -1);
    }

    // The radio order moves the same way in its own table.
    ByteImage image = original;
    lists::ListOutcome outcome;
    // Radio row 4 is dropped on row 1, so it becomes the first row, and select becomes 0.
    ASSERT_FALSE(lists::reorderOrderList(image, OrderList::Radio, {3}, 3, 0, sats, outcome).change.empty());
    const auto radio = lists::orderRows(original, OrderList::Radio, sats);
    EXPECT_EQ(firstDifference(image, withOrder(original, allch::kRadioRefs, {radio[3], radio[0], radio[1], radio[2]})),
              -1);
    EXPECT_EQ(outcome.select, 0);
}

TEST_F(OrderEdit, AListThatEndsBeforeItsCountWritesOnlyItsRows)
{
    // Entry 10 has channel number 0: the list shows ten rows of a stored
    // count of 12, and a reorder touches nothing from entry 10 on.
    ByteImage base = original;
    // A channel number of 0 at entry 10 ends the shown list there, while the stored count stays
    // 12.
    base.put16(allch::kTvRefs.entry(10) + 2, 0);
    const auto rows = lists::orderRows(base, OrderList::Tv, sats);
    ASSERT_EQ(rows.size(), 10u);
    ByteImage image = base;
    lists::ListOutcome outcome;
    // Row 0 is dropped on row 9 and lands before it, giving rows 1–8, then 0, then 9 in the ten
    // written slots.
    ASSERT_FALSE(lists::reorderOrderList(image, OrderList::Tv, {0}, 0, 9, sats, outcome).change.empty());
    std::vector<RefItem> moved(rows.begin() + 1, rows.end() - 1);
    moved.push_back(rows[0]);
    moved.push_back(rows[9]);
    EXPECT_EQ(firstDifference(image, withOrder(base, allch::kTvRefs, moved)), -1);
    // The 48 bytes compared are entries 10 and 11, 24 bytes each, which lie past the shown rows.
    EXPECT_EQ(bytesAt(image, allch::kTvRefs.entry(10), 48), bytesAt(base, allch::kTvRefs.entry(10), 48));
    EXPECT_EQ(image.u32(allch::kTvRefCount), 12u);
}

TEST(RefItems, ADroppedServiceBecomesAReferenceToIt)
{
    auto set = listSet();
    set.satellites[0].transponders[1].services[2].frequency = 12345;
    set.satellites[0].transponders[1].services[2].satellite = 1; // a record naming the cable network
    const auto image = fx::buildAllChannel(set);
    const auto list = serviceListOf(image, set);
    // Row 10 is satellite 0, transponder 1, service 2. That gives SID 1000 + 8 + 2 = 1010, TID
    // 101, polarisation 1 and NID 7.
    const auto &row = list.rows().at(10);
    const auto item = lists::refItemOf(row, list.satelliteName(row));
    // The record's satellite index 1 is resolved to the cable network's name, so source becomes 1.
    EXPECT_EQ(item.satellite, "DVB-Cable German");
    EXPECT_EQ(item.ref.source, 1);
    EXPECT_EQ(item.ref.satellite, 1);
    EXPECT_EQ(item.ref.frequency, 12345u);
    EXPECT_EQ(item.ref.pol, 1); // V
    EXPECT_EQ(item.ref.sid, 1010);
    EXPECT_EQ(item.ref.nid, 7);
    EXPECT_EQ(item.ref.tid, 101);
    EXPECT_EQ(item.ref.flag, row.flag);
    EXPECT_EQ(item.ref.field4, 0);
    // A polarisation other than H and V is written as V.
    auto other = row;
    other.pol = 3;
    EXPECT_EQ(lists::refItemOf(other, "").ref.pol, 1);
    // Only the exact names count as cable, so a lower-case "dvb-cable" gives source 0.
    EXPECT_EQ(lists::refItemOf(other, "dvb-cable").ref.source, 0);
}
