// genre.dat and country.dat: a 16-bit record count at offset 0, then that
// many 104-byte name records (the count first, unlike the name tables of
// all_channel.dat). The editor does not load them with a set; this reader
// gives what such a file holds.
#pragma once

#include "core/allch_format.h"

#include <string>
#include <vector>

namespace kestrovan::lists {

struct NameFile {
    // The names in file order (raw single-byte text), one per record read.
    std::vector<allch::NameRecord> records;
    // Empty when every counted record was read; otherwise why reading
    // stopped (the records before are kept).
    std::string problem;
};

// Reads the counted records, at most 300, each name being its stored length
// of bytes (up to the 98-byte field). Reading stops at the first record the
// file does not hold whole; bytes after the counted records are not read.
NameFile readNameFile(const ByteImage &file);

} // namespace kestrovan::lists
