// What the imports build: a whole new DVBS.dat and antenna_list.dat from a
// list of satellites and their transponders, and a satellite's transponders
// replaced by new ones.
#pragma once

#include "core/document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrovan::satellites {

// One transponder as an import stores it, every value already in the
// receiver's codes (satellites.xml and the KingOfSat pages both come to
// this); it has no NID, TID or W/E flag.
struct ImportTransponder {
    std::uint32_t frequency = 0; // kHz
    std::uint32_t symbolRate = 0; // symbols per second
    std::uint8_t fec = 0;
    std::uint8_t pol = 0;
    std::uint8_t pilot = 0;
    std::uint8_t system = 0;
    std::uint8_t modulation = 1;
};

struct ImportSatellite {
    std::string name; // single-byte text
    std::int32_t position = 0; // tenths of a degree, west negative
    std::vector<ImportTransponder> transponders;
};

// The most satellites, and transponders of one satellite, an import takes:
// their counts were single bytes to the receiver.
inline constexpr std::size_t kMaxImportCount = 255;

// The refusal of an import whose satellites, with the `loaded` ones it
// adds to, would be more than 255.
std::string tooManyToImportText(std::size_t satellites, std::size_t loaded = 0);

// A satellite whose transponders after the 255th were left out.
struct LeftOut {
    std::string name; // single-byte text
    std::size_t transponders = 0; // how many were left out
};
// The lines of an import's message that name them; empty for none.
std::string leftOutText(const std::vector<LeftOut> &satellites);

struct BuiltImages {
    ByteImage dvbs;
    ByteImage ant;
};

// The two images as an import builds them: DVBS.dat with the links still
// holding their fill bytes, antenna_list.dat in the older layout of 8200
// bytes with one default record per satellite. Satellites and transponders
// beyond 255, and name bytes beyond 64, are left out.
BuiltImages buildImportImages(const std::vector<ImportSatellite> &satellites);

// Replaces both images by those of the satellites, as they load: the
// antenna image in its current layout, the links computed. More than 255
// satellites are refused whole.
EditResult importSatellites(SatelliteImages images, const std::vector<ImportSatellite> &satellites);

// Replaces the transponders of satellite s; its record and every other
// satellite keep their bytes.
EditResult replaceTransponders(SatelliteImages images, int s, const std::vector<ImportTransponder> &transponders);

} // namespace kestrovan::satellites
