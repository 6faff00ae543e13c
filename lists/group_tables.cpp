/*
 * Turns the bouquet, genre and country name tables into list rows, each keeping its record's table
 * position. Only bouquets drop records whose name length is zero, so bouquet row numbers and
 * positions can differ.
 */
#include "group_tables.h"

namespace kestrovan::lists {

namespace {

std::vector<NameRow> nameRows(const ByteImage &allCh, const allch::NameTable &table, bool skipEmpty)
{
    std::vector<NameRow> out;
    const auto records = allch::readNameTable(allCh, table);
    out.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        if (!skipEmpty || records[i].length > 0)
            out.push_back({i, records[i].name});
    return out;
}

} // namespace

std::vector<NameRow> bouquetRows(const ByteImage &allCh)
{
    return nameRows(allCh, allch::kBouquets, true);
}

std::vector<NameRow> genreRows(const ByteImage &allCh)
{
    return nameRows(allCh, allch::kGenres, false);
}

std::vector<NameRow> countryRows(const ByteImage &allCh)
{
    return nameRows(allCh, allch::kCountries, false);
}

} // namespace kestrovan::lists
