// The fixed part of all_channel.dat is 1.6 MB, too large for a fuzzer to
// grow: the input's first 64 bytes patch the version and every count of the
// fixed part, the rest is the satellite stream.
#include "core/allch_format.h"
#include "core/service_list.h"

#include <cstdint>
#include <cstring>

using namespace kestrovan;

// Builds an image whose fixed part is zero-filled and whose satellite stream is the input after
// its patch bytes. It sets the version and counts, then drives every reader the loader uses.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    constexpr std::size_t kPatch = 64;
    // For example, a 10-byte input is all patch: the stream is empty and p[10] onward stays 0.
    const std::size_t patch = size < kPatch ? size : kPatch;
    ByteImage image(allch::kSatelliteStream + (size - patch));
    std::memcpy(image.bytes().data() + allch::kSatelliteStream, data + patch, size - patch);

    std::uint8_t p[kPatch] = {};
    std::memcpy(p, data, patch);
    image.put8(allch::kVersion, p[0]);
    // Each 16-bit count is taken from two patch bytes, low byte first.
    image.put16(allch::kProviderCount, static_cast<std::uint16_t>(p[1] | p[2] << 8));
    image.put16(allch::kGenreCount, static_cast<std::uint16_t>(p[3] | p[4] << 8));
    image.put16(allch::kCountryCount, static_cast<std::uint16_t>(p[5] | p[6] << 8));
    image.put16(allch::kBouquetCount, static_cast<std::uint16_t>(p[7] | p[8] << 8));
    // The 32-bit counts are copied as four raw bytes.
    image.putBytes(allch::kAllRefCount, {reinterpret_cast<const char *>(p + 9), 4});
    image.putBytes(allch::kTvRefCount, {reinterpret_cast<const char *>(p + 13), 4});
    image.putBytes(allch::kRadioRefCount, {reinterpret_cast<const char *>(p + 17), 4});
    for (std::size_t b = 0; b < 21; ++b)
        image.put16(allch::kBouquetItemCounts + 2 * b, static_cast<std::uint16_t>(p[21 + b] | p[42 - b] << 8));

    // A refused image is dropped here, as loadSet would drop it.
    if (!allch::refusal(image).empty())
        return 0;
    allch::normalizeVersion(image);
    for (const auto &t : {allch::kProviders, allch::kGenres, allch::kCountries, allch::kBouquets})
        allch::readNameTable(image, t);
    for (const auto &t : {allch::kAllRefs, allch::kTvRefs, allch::kRadioRefs, allch::bouquetItems(0),
                          allch::bouquetItems(49)})
        for (std::size_t i = 0, n = allch::refCount(image, t); i < n; ++i)
            allch::readServiceRef(image, t.entry(i));
    const auto list = ServiceList::build(image, allch::providerNames(image), {"Sat"});
    for (const auto &row : list.rows())
        for (int c = 0; c < kServiceColumnCount; ++c)
            list.columnText(row, static_cast<ServiceColumn>(c));
    return 0;
}
