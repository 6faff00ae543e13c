/*
 * Reads a whole file as bytes; a file that cannot be opened yields an empty vector.
 */
#include "files.h"

#include <fstream>
#include <iterator>

namespace kestrovan::test {

std::vector<std::uint8_t> readBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace kestrovan::test
