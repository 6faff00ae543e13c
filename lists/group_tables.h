// The bouquet, genre and country tables of all_channel.dat as their lists
// show them.
#pragma once

#include "core/allch_format.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kestrovan::lists {

// One row of a name list: the record's position in its table and its name.
struct NameRow {
    std::size_t position = 0; // 0-based record position in the table
    std::string name; // raw single-byte text
};

// The bouquets: one row for each record of the stored count (capped at 50)
// whose name is not empty, in table order. A row's position, not its row
// number, is the bouquet an edit addresses.
std::vector<NameRow> bouquetRows(const ByteImage &allCh);
// The genres or countries: one row for every record of the stored count
// (capped at 300), empty names included; a row's number + 1 is the id
// services carry.
std::vector<NameRow> genreRows(const ByteImage &allCh);
std::vector<NameRow> countryRows(const ByteImage &allCh);

} // namespace kestrovan::lists
