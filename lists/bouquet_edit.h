// The favourites lists ("bouquets") edited as functions over the
// all_channel.dat image.
//
// A bouquet is addressed by its position in the bouquet table (0..49), never
// by a row of the list that shows it: a bouquet with an empty name has no
// row. Bouquet p is three entries at the same position in three tables: its
// name record, its block of 200 item slots and its item count. The number
// of bouquets is the stored count, capped at 50. Names are raw single-byte
// text.
#pragma once

#include "core/document.h"
#include "lists/ref_edit.h"

#include <cstddef>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrovan::lists {

inline constexpr const char *kMaxBouquets = "MAX Bouquet (50) !!!";
inline constexpr const char *kMaxItems = "MAX Items in Bouquet (200) !!!";
inline constexpr const char *kNoBouquet = "You must create bouquet first !!!";
// Names added at the end are cut to this many characters.
inline constexpr std::size_t kAppendedNameLength = 50;

// The stored bouquet count, capped at 50.
std::size_t bouquetCount(const ByteImage &allCh);
// The name of the bouquet at a position (raw bytes).
std::string bouquetName(const ByteImage &allCh, std::size_t position);

// A new empty bouquet before the one at `before`, which moves down with
// every bouquet after it; at position 0 when there are none. The name is
// stored whole (up to its 98-byte field). Refused at 50 bouquets; nothing
// for an empty name or a position that holds no bouquet.
EditResult insertBouquet(ByteImage &allCh, int before, std::string_view name);
// A new empty bouquet at the end, its name cut to 50 characters. Refused at
// 50 bouquets; nothing for an empty name.
EditResult appendBouquet(ByteImage &allCh, std::string_view name);
// The bouquet takes a new name, stored whole up to its 98-byte field, the
// rest of the field zeroed (its last byte kept). Nothing for an empty name.
EditResult renameBouquet(ByteImage &allCh, int position, std::string_view name);
// Removes the bouquet; those after it move up one place.
EditResult removeBouquet(ByteImage &allCh, int position);
// Moves the bouquet at `from` so that it stands at position `to`, its name,
// items and item count together; the bouquets between move by one place.
EditResult moveBouquet(ByteImage &allCh, int from, int to);
// Exchanges two bouquets, names, items and item counts.
EditResult exchangeBouquets(ByteImage &allCh, int a, int b);
// The position a bouquet dragged from position `from` of `count` takes when
// it is dropped on the bouquet at position `onto` (-1: below the last row):
// directly before that bouquet, or last. A drop on the bouquet right after
// it is a move too, which puts it back where it was. Nothing (no move and no
// question) for a drop on itself, below the last row when it is the last,
// or from or onto no bouquet.
std::optional<int> bouquetDropPlace(int count, int from, int onto);

// A bouquet on the bouquet clipboard: its name and its items.
struct BouquetClip {
    std::string name;
    std::vector<RefItem> items;
    bool empty() const { return name.empty(); }
};
// The clipboards of the channel lists: plain data that lasts through every
// load.
struct ListClipboards {
    std::vector<RefItem> items; // the bouquet items the user cut or copied
    BouquetClip bouquet;
};

BouquetClip copyBouquet(const ByteImage &allCh, int position, const std::vector<std::string> &satNames);
// Inserts the clipboard's bouquet before the one at `before` (as
// insertBouquet) with its items.
EditResult pasteBouquet(ByteImage &allCh, int before, const BouquetClip &clip);

// The items of a bouquet as rows.
std::vector<RefItem> bouquetItemRows(const ByteImage &allCh, int position, const std::vector<std::string> &satNames);
// Inserts rows into a bouquet before its row `before` (-1 or past the end:
// at the end), as many as fit the 200 slots; `outcome.full` tells when not
// all did. `outcome.select` is the last row added, or the last row when
// they were added at the end. Nothing is written when nothing fits.
EditResult addToBouquet(ByteImage &allCh, int position, int before, const std::vector<RefItem> &rows,
                        const std::vector<std::string> &satNames, ListOutcome &outcome);
// Moves the selected items of a bouquet by dropping them on its row `hit`
// (see movedOrder).
EditResult moveBouquetItems(ByteImage &allCh, int position, const std::vector<int> &selected, int dragRow, int hit,
                            const std::vector<std::string> &satNames, ListOutcome &outcome);
// Removes these rows of a bouquet.
EditResult removeBouquetItems(ByteImage &allCh, int position, const std::vector<int> &rows,
                              const std::vector<std::string> &satNames);
// Writes a bouquet's items back as they are read: channel numbers 1..n and
// source flags from the satellite names.
EditResult rewriteBouquetItems(ByteImage &allCh, int position, const std::vector<std::string> &satNames);

} // namespace kestrovan::lists
