// The lists of service references as the channel lists show them: the items
// of a bouquet and the all-TV and all-radio order, each entry one row of 14
// columns.
#pragma once

#include "core/allch_format.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestrovan::lists {

// The columns of a reference row, in order. The first three are shown; the
// others carry the reference's fields.
enum class RefColumn {
    Service, Tuner, Satellite, Source, Channel, Field4, SatNumber, Frequency, Pol, SID, NID, TID, Flag,
    FlagBytes,
};
inline constexpr int kRefColumnCount = 14;
inline constexpr int kRefVisibleColumns = 3;

// The column headers of the bouquet items and the radio order; the TV order
// heads the frequency column "H/V".
std::string refColumnHeader(RefColumn column, bool tvOrder);

// The entries of a table in stored order: up to its stored count (capped at
// its room), ending at the first entry whose channel number is 0, and never
// past the image.
std::vector<allch::ServiceRef> readRefList(const ByteImage &image, const allch::RefTable &table);
std::vector<allch::ServiceRef> readTvOrder(const ByteImage &image);
std::vector<allch::ServiceRef> readRadioOrder(const ByteImage &image);
std::vector<allch::ServiceRef> readBouquetItems(const ByteImage &image, std::size_t bouquet);

// What a reference row shows besides the reference itself.
struct RefNames {
    // The name of the service with a key's low 24 bits (empty: none).
    std::function<std::string(std::uint32_t flag)> service;
    // The satellite names by satellite number.
    const std::vector<std::string> *satellites = nullptr;
};

// "B" for a service of the cable and terrestrial satellites, else "A".
std::string tunerOf(const std::string &satelliteName);
// The text of one column, raw single-byte text.
std::string refColumnText(const allch::ServiceRef &ref, RefColumn column, const RefNames &names);
// The "User Bouquet details" tip of a row; lines joined by CR LF.
std::string bouquetItemTip(const allch::ServiceRef &ref, const RefNames &names);

} // namespace kestrovan::lists
