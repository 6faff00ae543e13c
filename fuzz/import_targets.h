// What the fuzz targets of the imported text files run on one input: the
// satellites.xml reader with both imports, the KingOfSat page reader and
// the lamedb reader. The fuzzers and the tests that replay saved findings
// call the same code. A target ends normally, or throws a Finding when a
// check of its own fails.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrovan::fuzz {

// The input is the file.
void runSatellitesXml(const std::uint8_t *data, std::size_t size);
// The input is the page as it arrived, read both as UTF-8 and as
// single-byte text.
void runKingOfSatPage(const std::uint8_t *data, std::size_t size);
// The input is the database, read as UTF-8.
void runLamedb(const std::uint8_t *data, std::size_t size);

} // namespace kestrovan::fuzz
