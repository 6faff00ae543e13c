/*
 * Reads a count-first name file: the 16-bit count at offset 0 decides how many name records
 * follow, capped at kRoom, and any shortfall or overflow is reported in problem while the records
 * read before it are kept.
 */
#include "name_file.h"

namespace kestrovan::lists {

namespace {

// Offset of the first record, right after the 2-byte count.
constexpr std::size_t kRecords = 2;
constexpr std::size_t kRoom = 300;

} // namespace

NameFile readNameFile(const ByteImage &file)
{
    NameFile out;
    if (!file.fits(0, 2)) {
        out.problem = "the file holds no record count";
        return out;
    }
    const std::size_t count = file.u16(0);
    const std::size_t n = std::min(count, kRoom);
    for (std::size_t i = 0; i < n; ++i) {
        const auto at = kRecords + allch::kNameRecordSize * i;
        if (!file.fits(at, allch::kNameRecordSize)) {
            out.problem = "record " + std::to_string(i + 1) + " of " + std::to_string(count) + " at offset "
                        + std::to_string(at) + " runs past the end of the file";
            return out;
        }
        out.records.push_back(allch::readNameRecord(file, at));
    }
    // E.g. a count of 305 keeps 300 records and still sets problem.
    if (count > kRoom)
        out.problem = "the record count is " + std::to_string(count) + "; the first " + std::to_string(kRoom)
                    + " are read";
    return out;
}

} // namespace kestrovan::lists
