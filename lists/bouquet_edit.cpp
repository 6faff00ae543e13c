/*
 * Edits the bouquet tables of the all_channel.dat image in place. Each bouquet position p owns
 * three entries in parallel tables: a name record, an item block and a two-byte item count, and
 * every reorder moves all three together through readEntry and writeEntry. Table edits (insert,
 * append, remove, move, exchange) shift entries, store the new count and renumber the records so
 * that each number field equals its position. They report a Change covering the bouquets and all
 * their items. Item edits read one bouquet's items as RefItem rows, change that vector and write
 * it back with writeBouquetItems, reporting only that bouquet; an edit that does not apply writes
 * nothing and returns an empty result.
 */
#include "bouquet_edit.h"

#include "lists/ref_list.h"

#include <algorithm>
#include <set>

namespace kestrovan::lists {

namespace {

using allch::kBouquetBlockSize;
using allch::kBouquetItemBlocks;
using allch::kBouquetItemCounts;
using allch::kBouquetRoom;
using allch::kBouquetTable;
using allch::kNameFieldSize;
using allch::kNameRecordSize;

// Byte offsets of bouquet p's three entries; for example, the count of bouquet 3 sits at
// kBouquetItemCounts + 6. The position is not checked against anything here, so each caller bounds
// p itself.
std::size_t recordAt(std::size_t p) { return kBouquetTable + kNameRecordSize * p; }
std::size_t blockAt(std::size_t p) { return kBouquetItemBlocks + kBouquetBlockSize * p; }
std::size_t countAt(std::size_t p) { return kBouquetItemCounts + 2 * p; }

// The three entries of one bouquet, as bytes.
struct Entry {
    // Owned copies of the bytes rather than views, so an entry read before a shift still holds its
    // old bytes after the shift has overwritten its place.
    std::string record, block, count;
};

Entry readEntry(const ByteImage &image, std::size_t p)
{
    return {std::string(image.view(recordAt(p), kNameRecordSize)),
            std::string(image.view(blockAt(p), kBouquetBlockSize)), std::string(image.view(countAt(p), 2))};
}

void writeEntry(ByteImage &image, std::size_t p, const Entry &e)
{
    image.putBytes(recordAt(p), e.record);
    image.putBytes(blockAt(p), e.block);
    image.putBytes(countAt(p), e.count);
}

// The source entry is read whole into an Entry before anything is written at the destination.
void copyEntry(ByteImage &image, std::size_t from, std::size_t to)
{
    writeEntry(image, to, readEntry(image, from));
}

// The count is a 16-bit field at allch::kBouquetCount.
void storeCount(ByteImage &image, std::size_t n)
{
    image.put16(allch::kBouquetCount, static_cast<std::uint16_t>(n));
}

// The number field of every bouquet in use holds its position.
void renumber(ByteImage &image, std::size_t n)
{
    // Offset +2 of a name record is its number; records from position n on are left as they are.
    for (std::size_t p = 0; p < n; ++p)
        image.put16(recordAt(p) + 2, static_cast<std::uint16_t>(p));
}

// Stores a name's length and its bytes, cut to the field; the bytes after
// the name keep what they held.
std::size_t storeName(ByteImage &image, std::size_t p, std::string_view name)
{
    // A name longer than kNameFieldSize stores kNameFieldSize as its length at +4 and only that
    // many bytes from +6. The returned length lets renameBouquet clear what follows the name.
    const auto n = std::min(name.size(), kNameFieldSize);
    image.put16(recordAt(p) + 4, static_cast<std::uint16_t>(n));
    image.putBytes(recordAt(p) + 6, name.substr(0, n));
    return n;
}

// A new bouquet starts with a zeroed item block and a count of 0, whatever the reused position
// held before.
void clearItems(ByteImage &image, std::size_t p)
{
    image.fill(blockAt(p), kBouquetBlockSize, 0);
    image.put16(countAt(p), 0);
}

// A bouquet of -1 marks every bouquet's items as changed, because a table edit can shift which
// items sit at which position; RefListModel reloads on it.
Change tableChange()
{
    Change c(Change::Bouquets | Change::BouquetItems);
    c.bouquet = -1;
    return c;
}

// Names only the one bouquet whose items changed, so other bouquet views need not reload.
Change itemsChange(int position)
{
    Change c(Change::BouquetItems);
    c.bouquet = position;
    return c;
}

// Negative positions and positions at or past the stored count are not bouquets.
bool inUse(const ByteImage &image, int position)
{
    return position >= 0 && static_cast<std::size_t>(position) < bouquetCount(image);
}

// The position a new bouquet inserted before `before` takes, or -1 when
// there is no such bouquet.
int insertPosition(const ByteImage &image, int before)
{
    // An empty table accepts any `before` and inserts at 0. Otherwise `before` must name a bouquet
    // in use: with 3 bouquets, a `before` of 3 gives -1 and nothing is inserted.
    if (bouquetCount(image) == 0)
        return 0;
    return inUse(image, before) ? before : -1;
}

} // namespace

std::size_t bouquetCount(const ByteImage &allCh)
{
    return allch::nameCount(allCh, allch::kBouquets);
}

// The position is not checked against the stored count.
std::string bouquetName(const ByteImage &allCh, std::size_t position)
{
    return allch::readNameRecord(allCh, recordAt(position)).name;
}

EditResult insertBouquet(ByteImage &allCh, int before, std::string_view name)
{
    if (name.empty())
        return {};
    const auto n = bouquetCount(allCh);
    // The room check comes before the position check, so a full table is refused even for a
    // `before` that holds no bouquet.
    if (n >= kBouquetRoom)
        return EditResult::refuse(kMaxBouquets);
    const int at = insertPosition(allCh, before);
    if (at < 0)
        return {};
    const auto p = static_cast<std::size_t>(at);
    // Shifts from the end downward so that no entry is overwritten before it has been copied. For
    // example, with n = 3 and p = 1 it copies 2→3 and then 1→2, leaving position 1 free for the
    // new bouquet.
    for (std::size_t k = n; k > p; --k)
        copyEntry(allCh, k - 1, k);
    storeCount(allCh, n + 1);
    storeName(allCh, p, name);
    clearItems(allCh, p);
    // Renumbers all n+1 records, because each shifted record still carries its old number.
    renumber(allCh, n + 1);
    return EditResult::changed(tableChange());
}

EditResult appendBouquet(ByteImage &allCh, std::string_view name)
{
    if (name.empty())
        return {};
    const auto n = bouquetCount(allCh);
    if (n >= kBouquetRoom)
        return EditResult::refuse(kMaxBouquets);
    storeCount(allCh, n + 1);
    // Only the new record's number is written; the records before it keep what they hold.
    allCh.put16(recordAt(n) + 2, static_cast<std::uint16_t>(n));
    // The name is cut to kAppendedNameLength first, then storeName cuts it again to the field.
    storeName(allCh, n, name.substr(0, kAppendedNameLength));
    clearItems(allCh, n);
    // Bouquets and BouquetItems stay set; only the bouquet field narrows to the new position.
    Change c = tableChange();
    c.bouquet = static_cast<int>(n);
    return EditResult::changed(c);
}

EditResult renameBouquet(ByteImage &allCh, int position, std::string_view name)
{
    if (name.empty() || !inUse(allCh, position))
        return {};
    const auto p = static_cast<std::size_t>(position);
    // The record's number and its items are untouched; only the length and the name bytes change.
    // A stored length s zeroes field bytes s through kNameFieldSize-2, and a name of
    // kNameFieldSize-1 bytes or more clears nothing.
    const auto stored = storeName(allCh, p, name);
    // The rest of the field is cleared up to, not including, its last byte.
    if (stored < kNameFieldSize - 1)
        allCh.fill(recordAt(p) + 6 + stored, kNameFieldSize - 1 - stored, 0);
    // Only Bouquets is reported, since no position or item moved.
    return EditResult::changed(Change(Change::Bouquets));
}

EditResult removeBouquet(ByteImage &allCh, int position)
{
    if (!inUse(allCh, position))
        return {};
    const auto n = bouquetCount(allCh);
    // Each later bouquet moves up one place. For example, with n = 4, removing position 1 copies
    // 2→1 and 3→2, leaving the old last place 3 to the step below.
    for (auto k = static_cast<std::size_t>(position); k + 1 < n; ++k)
        copyEntry(allCh, k + 1, k);
    // The last bouquet's place takes the first unused one's bytes, when
    // there is an unused one.
    if (n < kBouquetRoom)
        copyEntry(allCh, n, n - 1);
    // The count drops before renumbering, so only the bouquets still in use are renumbered.
    storeCount(allCh, n - 1);
    renumber(allCh, n - 1);
    return EditResult::changed(tableChange());
}

EditResult moveBouquet(ByteImage &allCh, int from, int to)
{
    if (!inUse(allCh, from) || !inUse(allCh, to) || from == to)
        return {};
    // The moving entry is saved first because the shifting loop overwrites its place. For example,
    // from 1 to 3 copies 2→1 and 3→2, and the saved entry then goes to 3.
    const auto moving = readEntry(allCh, static_cast<std::size_t>(from));
    if (from < to)
        for (int k = from; k < to; ++k)
            copyEntry(allCh, static_cast<std::size_t>(k + 1), static_cast<std::size_t>(k));
    else
        for (int k = from; k > to; --k)
            copyEntry(allCh, static_cast<std::size_t>(k - 1), static_cast<std::size_t>(k));
    writeEntry(allCh, static_cast<std::size_t>(to), moving);
    renumber(allCh, bouquetCount(allCh));
    return EditResult::changed(tableChange());
}

EditResult exchangeBouquets(ByteImage &allCh, int a, int b)
{
    if (!inUse(allCh, a) || !inUse(allCh, b) || a == b)
        return {};
    // Bouquet a's bytes are held in `first` because copying b onto a overwrites them.
    const auto first = readEntry(allCh, static_cast<std::size_t>(a));
    copyEntry(allCh, static_cast<std::size_t>(b), static_cast<std::size_t>(a));
    writeEntry(allCh, static_cast<std::size_t>(b), first);
    renumber(allCh, bouquetCount(allCh));
    return EditResult::changed(tableChange());
}

// Worked cases with count 5: from 1 onto 3 gives 2; from 3 onto 1 gives 1; from 1 onto 2 gives 1,
// its own place; from 2 onto -1 gives 4; from 4 onto -1 gives nothing.
std::optional<int> bouquetDropPlace(int count, int from, int onto)
{
    if (from < 0 || from >= count || onto == from || onto >= count)
        return std::nullopt;
    // onto < 0 is a drop below the last row: the last bouquet stays where it is, and any other
    // bouquet goes to count-1.
    if (onto < 0)
        return from == count - 1 ? std::nullopt : std::optional<int>(count - 1);
    // Taken out first, a bouquet moving down finds its drop row one higher.
    return from < onto ? onto - 1 : onto;
}

// An unused position gives an empty clip, whose empty() is true because its name is empty.
BouquetClip copyBouquet(const ByteImage &allCh, int position, const std::vector<std::string> &satNames)
{
    if (!inUse(allCh, position))
        return {};
    return {bouquetName(allCh, static_cast<std::size_t>(position)), bouquetItemRows(allCh, position, satNames)};
}

EditResult pasteBouquet(ByteImage &allCh, int before, const BouquetClip &clip)
{
    if (clip.empty())
        return {};
    // Worked out before insertBouquet changes the count, in the same way insertBouquet does, so
    // `at` is where the new bouquet lands.
    const int at = insertPosition(allCh, before);
    auto result = insertBouquet(allCh, before, clip.name);
    // A refusal or an empty change means nothing was inserted, so no items are written.
    if (result.refused() || result.change.empty())
        return result;
    // The result keeps the table change, whose bouquet of -1 already covers these items.
    writeBouquetItems(allCh, static_cast<std::size_t>(at), clip.items);
    return result;
}

std::vector<RefItem> bouquetItemRows(const ByteImage &allCh, int position, const std::vector<std::string> &satNames)
{
    // Bounded by the table room rather than the stored count, so a position past the count can
    // still be read.
    if (position < 0 || static_cast<std::size_t>(position) >= kBouquetRoom)
        return {};
    return refItems(readBouquetItems(allCh, static_cast<std::size_t>(position)), satNames);
}

EditResult addToBouquet(ByteImage &allCh, int position, int before, const std::vector<RefItem> &rows,
                        const std::vector<std::string> &satNames, ListOutcome &outcome)
{
    if (!inUse(allCh, position) || rows.empty())
        return {};
    auto items = bouquetItemRows(allCh, position, satNames);
    const auto size = items.size();
    // Free slots, clamped at zero even if more than kBouquetItemRoom items are read back.
    const auto room = allch::kBouquetItemRoom - std::min(size, allch::kBouquetItemRoom);
    // For example, with room for 5 more and 10 rows offered, take is 5 and full is set.
    const auto take = std::min(rows.size(), room);
    outcome.full = take < rows.size();
    // A `before` outside the rows, including -1, appends at the end.
    const bool atHit = before >= 0 && static_cast<std::size_t>(before) < size;
    const auto at = atHit ? static_cast<std::size_t>(before) : size;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), rows.begin(),
                 rows.begin() + static_cast<std::ptrdiff_t>(take));
    // The last row placed before the hit row, or the last row.
    outcome.select = atHit ? static_cast<int>(at + take) - 1 : static_cast<int>(items.size()) - 1;
    // The outcome is filled even when nothing fits, so the caller still learns full and a row to
    // select.
    if (take == 0)
        return {};
    writeBouquetItems(allCh, static_cast<std::size_t>(position), items);
    return EditResult::changed(itemsChange(position));
}

EditResult moveBouquetItems(ByteImage &allCh, int position, const std::vector<int> &selected, int dragRow, int hit,
                            const std::vector<std::string> &satNames, ListOutcome &outcome)
{
    if (!inUse(allCh, position))
        return {};
    const auto items = bouquetItemRows(allCh, position, satNames);
    // The order lists old row indices in their new sequence; an empty order means the drop moves
    // nothing.
    const auto order = movedOrder(static_cast<int>(items.size()), selected, dragRow, hit, outcome.select);
    if (order.empty())
        return {};
    std::vector<RefItem> moved;
    moved.reserve(items.size());
    for (int r : order)
        moved.push_back(items[static_cast<std::size_t>(r)]);
    writeBouquetItems(allCh, static_cast<std::size_t>(position), moved);
    return EditResult::changed(itemsChange(position));
}

EditResult removeBouquetItems(ByteImage &allCh, int position, const std::vector<int> &rows,
                              const std::vector<std::string> &satNames)
{
    if (!inUse(allCh, position))
        return {};
    const auto items = bouquetItemRows(allCh, position, satNames);
    // A set, so duplicate rows count once and rows outside the list match no item.
    const std::set<int> gone(rows.begin(), rows.end());
    std::vector<RefItem> kept;
    kept.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!gone.count(static_cast<int>(i)))
            kept.push_back(items[i]);
    // No row matched, so nothing is written and the result is empty.
    if (kept.size() == items.size())
        return {};
    writeBouquetItems(allCh, static_cast<std::size_t>(position), kept);
    return EditResult::changed(itemsChange(position));
}

EditResult rewriteBouquetItems(ByteImage &allCh, int position, const std::vector<std::string> &satNames)
{
    if (!inUse(allCh, position))
        return {};
    const auto p = static_cast<std::size_t>(position);
    // The block and count are saved so that a change is reported only when the rewrite altered
    // bytes; items already written in the form they are read give an empty result.
    const std::string before(allCh.view(blockAt(p), kBouquetBlockSize));
    const std::string count(allCh.view(countAt(p), 2));
    writeBouquetItems(allCh, p, bouquetItemRows(allCh, position, satNames));
    if (allCh.view(blockAt(p), kBouquetBlockSize) == before && allCh.view(countAt(p), 2) == count)
        return {};
    return EditResult::changed(itemsChange(position));
}

} // namespace kestrovan::lists
