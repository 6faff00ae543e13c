// Edits of the reference lists (a bouquet's items, the all-TV and the
// all-radio order) as functions over the all_channel.dat image.
//
// A list is edited as rows: each row is one reference with the satellite
// name it shows. Writing a list back renumbers the channel numbers 1, 2, 3,
// ... in row order and sets each entry's source flag from its satellite
// name; the bytes +5 and +13 of every entry (and +3 of a bouquet item) keep
// what the slot held.
#pragma once

#include "core/allch_format.h"
#include "core/document.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kestrovan {
struct ServiceRow;
}

namespace kestrovan::lists {

// One row of a reference list.
struct RefItem {
    allch::ServiceRef ref;
    std::string satellite; // the satellite name the row shows (raw single-byte text)

    bool operator==(const RefItem &) const = default;
};

// The rows of stored references, each with the name of its satellite number.
std::vector<RefItem> refItems(const std::vector<allch::ServiceRef> &refs, const std::vector<std::string> &satNames);
// The row a service dropped from the service list becomes: its satellite
// number, frequency, polarisation (0 for H, else 1), SID, NID, TID and key,
// with 0 at +4.
RefItem refItemOf(const ServiceRow &service, const std::string &satelliteName);

// 1 for the cable and terrestrial satellites, else 0.
std::uint16_t sourceFlagOf(const std::string &satelliteName);

// Writes rows as the items of bouquet b (0..49): row i into slot i with the
// channel number i + 1, slots after the last row zeroed, the item count
// stored. Rows beyond the 200 slots are not written.
void writeBouquetItems(ByteImage &allCh, std::size_t bouquet, const std::vector<RefItem> &rows);
// Writes rows over the first entries of the TV or radio order, as many as
// the stored count (capped at the table's room) holds and the rows give;
// the count and every entry after are left as they are.
void writeOrderList(ByteImage &allCh, const allch::RefTable &table, const std::vector<RefItem> &rows);

// The row to select after an edit of a list and whether the 200-item limit
// stopped it.
struct ListOutcome {
    int select = -1; // 0-based row; -1: none
    bool full = false; // "MAX Items in Bouquet (200) !!!" is to be shown
};

// Moves the selected rows (0-based, any order) of a list of `count` rows so
// that they stand directly before row `hit`, keeping their order. Gives the
// new order of the old row numbers, or an empty vector when nothing moves:
// no hit row (-1), the hit row is the row the drag started from
// (`dragRow`), the hit row is itself selected, or the rows already stand
// there. `select` becomes the row
// to select afterwards: the last moved row; with no hit row the last row;
// unchanged when the drop does nothing at all.
std::vector<int> movedOrder(int count, const std::vector<int> &selected, int dragRow, int hit, int &select);

// Which order list.
enum class OrderList { Tv, Radio };
const allch::RefTable &orderTable(OrderList list);
std::vector<RefItem> orderRows(const ByteImage &allCh, OrderList list, const std::vector<std::string> &satNames);

// Moves rows of the TV or radio order by dropping them on row `hit` of the
// same list. Nothing is written when nothing moves.
EditResult reorderOrderList(ByteImage &allCh, OrderList list, const std::vector<int> &selected, int dragRow, int hit,
                            const std::vector<std::string> &satNames, ListOutcome &outcome);

} // namespace kestrovan::lists
