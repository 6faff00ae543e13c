/*
 * Turns reference-list entries into editable rows and writes rows back into the all_channel.dat
 * image. refItems and orderRows read stored entries into rows, refItemOf makes a row from a
 * service, and encodeRow is the one writer behind writeBouquetItems and writeOrderList. movedOrder
 * works out a drag-and-drop permutation without touching the image; reorderOrderList reads the
 * current order, applies it and writes it back, reporting a Change only when rows moved.
 */
#include "ref_edit.h"

#include "core/service_list.h"
#include "lists/ref_list.h"

#include <algorithm>

namespace kestrovan::lists {

std::vector<RefItem> refItems(const std::vector<allch::ServiceRef> &refs, const std::vector<std::string> &satNames)
{
    std::vector<RefItem> out;
    out.reserve(refs.size());
    for (const auto &ref : refs)
        out.push_back({ref, ref.satellite < satNames.size() ? satNames[ref.satellite] : std::string()});
    return out;
}

RefItem refItemOf(const ServiceRow &s, const std::string &satelliteName)
{
    RefItem item;
    item.ref.source = sourceFlagOf(satelliteName);
    item.ref.satellite = static_cast<std::uint16_t>(s.satellite);
    item.ref.frequency = static_cast<std::uint32_t>(s.frequency);
    // Any non-zero polarisation becomes 1.
    item.ref.pol = s.pol == 0 ? 0 : 1;
    item.ref.sid = s.sid;
    item.ref.nid = s.nid;
    item.ref.tid = s.tid;
    item.ref.flag = s.flag;
    item.satellite = satelliteName;
    return item;
}

std::uint16_t sourceFlagOf(const std::string &satelliteName)
{
    return tunerOf(satelliteName) == "B" ? 1 : 0;
}

namespace {

// Writes one row into the entry at `at` as the writers of the lists do:
// +0 from the satellite name, the channel number (one byte for a bouquet,
// two for an order list), the low bytes of +4 and +12, and the other fields
// whole; +5 and +13 (and +3 of a bouquet item) keep the slot's bytes.
void encodeRow(ByteImage &image, std::size_t at, const RefItem &row, std::size_t position, bool wideChannel)
{
    // Checked before any byte is written, so a slot outside the image leaves it unchanged.
    if (!image.fits(at, allch::kServiceRefSize))
        throw ImageRangeError("reference entry outside the image");
    const auto &r = row.ref;
    image.put16(at, sourceFlagOf(row.satellite));
    // The channel number comes from the row position, not from the stored ref.channel, so writing
    // renumbers the list from 1.
    if (wideChannel)
        image.put16(at + 2, static_cast<std::uint16_t>(position + 1));
    else
        image.put8(at + 2, static_cast<std::uint8_t>(position + 1));
    image.put8(at + 4, static_cast<std::uint8_t>(r.field4));
    image.put16(at + 6, r.satellite);
    image.put32(at + 8, r.frequency);
    image.put8(at + 12, static_cast<std::uint8_t>(r.pol));
    image.put16(at + 14, r.sid);
    image.put16(at + 16, r.nid);
    image.put16(at + 18, r.tid);
    image.put32(at + 20, r.flag);
}

} // namespace

void writeBouquetItems(ByteImage &allCh, std::size_t bouquet, const std::vector<RefItem> &rows)
{
    const auto table = allch::bouquetItems(bouquet);
    // Rows past the room are dropped; the stored count becomes the number actually written.
    const auto n = std::min(rows.size(), table.room);
    for (std::size_t i = 0; i < n; ++i)
        encodeRow(allCh, table.entry(i), rows[i], i, false);
    // Zeroed slots have channel 0, which readRefList treats as the end of the list.
    allCh.fill(table.entry(n), allch::kServiceRefSize * (table.room - n), 0);
    allCh.put16(table.countOffset, static_cast<std::uint16_t>(n));
}

void writeOrderList(ByteImage &allCh, const allch::RefTable &table, const std::vector<RefItem> &rows)
{
    // The list never grows here: with a stored count of 10 and 12 rows only 10 are written, and
    // with 8 rows entries 8 onwards keep their old bytes.
    const auto n = std::min(allch::refCount(allCh, table), rows.size());
    for (std::size_t i = 0; i < n; ++i)
        encodeRow(allCh, table.entry(i), rows[i], i, true);
}

std::vector<int> movedOrder(int count, const std::vector<int> &selected, int dragRow, int hit, int &select)
{
    // A drop off the list selects the last row (-1 for an empty list) and moves nothing.
    if (hit < 0 || hit >= count) {
        select = count - 1;
        return {};
    }
    if (hit == dragRow)
        return {};
    std::vector<bool> chosen(static_cast<std::size_t>(count), false);
    for (int r : selected)
        if (r >= 0 && r < count)
            chosen[static_cast<std::size_t>(r)] = true;
    if (chosen[static_cast<std::size_t>(hit)])
        return {};
    std::vector<int> moving;
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r)
        (chosen[static_cast<std::size_t>(r)] ? moving : order).push_back(r);
    if (moving.empty())
        return {};
    // E.g. count 5, selected {1,3}, hit 4: moving [1,3], order [0,2,4], at 2, giving the new order
    // [0,2,1,3,4] and select 3, old row 3 in its new place.
    const auto at = std::find(order.begin(), order.end(), hit) - order.begin();
    order.insert(order.begin() + at, moving.begin(), moving.end());
    select = static_cast<int>(at + static_cast<std::ptrdiff_t>(moving.size())) - 1;
    // Rows that already stand there move nowhere.
    for (int r = 0; r < count; ++r)
        if (order[static_cast<std::size_t>(r)] != r)
            return order;
    // select was set above, so it holds the last moved row even when the order came out unchanged.
    return {};
}

const allch::RefTable &orderTable(OrderList list)
{
    return list == OrderList::Tv ? allch::kTvRefs : allch::kRadioRefs;
}

std::vector<RefItem> orderRows(const ByteImage &allCh, OrderList list, const std::vector<std::string> &satNames)
{
    return refItems(list == OrderList::Tv ? readTvOrder(allCh) : readRadioOrder(allCh), satNames);
}

EditResult reorderOrderList(ByteImage &allCh, OrderList list, const std::vector<int> &selected, int dragRow, int hit,
                            const std::vector<std::string> &satNames, ListOutcome &outcome)
{
    // The rows are read from the image on every call, so selected, dragRow and hit must index the
    // list as it is stored now.
    const auto rows = orderRows(allCh, list, satNames);
    const auto order = movedOrder(static_cast<int>(rows.size()), selected, dragRow, hit, outcome.select);
    if (order.empty())
        return {};
    std::vector<RefItem> moved;
    moved.reserve(rows.size());
    // order[i] is the old row that becomes row i.
    for (int r : order)
        moved.push_back(rows[static_cast<std::size_t>(r)]);
    writeOrderList(allCh, orderTable(list), moved);
    return EditResult::changed(Change(list == OrderList::Tv ? Change::TvOrder : Change::RadioOrder));
}

} // namespace kestrovan::lists
