// Reading files whole, for the tests that run without Qt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kestrovan::test {

// The file's bytes; empty when it cannot be read.
std::vector<std::uint8_t> readBytes(const std::filesystem::path &path);

} // namespace kestrovan::test
