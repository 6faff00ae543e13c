// What each fuzz target runs on one input. The fuzzers and the tests that
// replay saved findings call the same code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace kestrovan::fuzz {

// A target's own check failed.
class Finding : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// all_channel.dat: the input describes the fixed part (its version, counts
// and a tile that fills every counted record) and holds the stream.
void runAllCh(const std::uint8_t *data, std::size_t size);
// DVBS.dat and antenna_list.dat: the input is the file.
void runDvbs(const std::uint8_t *data, std::size_t size);
void runAntenna(const std::uint8_t *data, std::size_t size);

} // namespace kestrovan::fuzz
