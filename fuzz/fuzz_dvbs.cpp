#include "core/dvbs_format.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kestrovan::ByteImage image(data, size);
    const auto tables = kestrovan::dvbs::parse(image);
    kestrovan::dvbs::recomputeLinks(image);
    const auto again = kestrovan::dvbs::parse(image);
    // The links pass writes nothing but links: the shape stays.
    if (again.satellites.size() != tables.satellites.size() || image.size() != size)
        __builtin_trap();
    return 0;
}
