// The bodies of the fuzz targets, shared with the tests that replay what
// the fuzzers once found. A target ends normally, or throws: a Finding when
// a check of its own fails, an ImageRangeError when a parser reached
// outside its image.
#include "fuzz_targets.h"

#include "core/allch_format.h"
#include "core/antenna_format.h"
#include "core/dvbs_format.h"
#include "core/service_list.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace kestrovan::fuzz {

namespace {

// The fixed part of all_channel.dat is 1.6 MB, too large for a fuzzer to
// grow, so an input describes it instead:
//   bytes 0..70    the version, the four name counts (u16), the three order
//                  list counts (u32) and one item count per bouquet (50 bytes);
//   bytes 71..310  a tile that fills every counted record of every fixed
//                  table, repeated from each table's start;
//   the rest       the satellite stream.
// A short input reads as if padded with zeros. The image is kept from run to
// run and only what the input describes is rewritten.

constexpr std::size_t kHeader = 71;
constexpr std::size_t kTile = 240;
constexpr std::size_t kBouquetCountsAt = 21;

constexpr std::array kNameTables{allch::kProviders, allch::kGenres, allch::kCountries, allch::kBouquets};

// The three order lists and the items of every bouquet.
constexpr std::size_t kRefTableCount = 3 + allch::kBouquetRoom;
std::array<allch::RefTable, kRefTableCount> refTables()
{
    std::array<allch::RefTable, kRefTableCount> t{allch::kAllRefs, allch::kTvRefs, allch::kRadioRefs};
    for (std::size_t b = 0; b < allch::kBouquetRoom; ++b)
        t[3 + b] = allch::bouquetItems(b);
    return t;
}

// Fills the first `bytes` of a table with the tile and clears what an
// earlier input filled beyond them, so that each run sees the fixed part
// exactly as its own input describes it.
void fill(std::uint8_t *at, std::size_t bytes, std::size_t &filledBefore, const std::uint8_t *tile)
{
    for (std::size_t done = 0; done < bytes;) {
        const std::size_t n = std::min(kTile, bytes - done);
        std::memcpy(at + done, tile, n);
        done += n;
    }
    if (filledBefore > bytes)
        std::memset(at + bytes, 0, filledBefore - bytes);
    filledBefore = bytes;
}

} // namespace


void runAllCh(const std::uint8_t *data, std::size_t size)
{
    static const auto kRefTables = refTables();
    static ByteImage image(allch::kSatelliteStream);
    // Bytes of each table filled by the run before, names then references.
    static std::array<std::size_t, kNameTables.size() + kRefTableCount> filled{};

    std::uint8_t head[kHeader + kTile] = {};
    const std::size_t described = std::min(size, sizeof head);
    std::memcpy(head, data, described);
    const std::uint8_t *tile = head + kHeader;

    image.bytes().resize(allch::kSatelliteStream + (size - described));
    std::memcpy(image.bytes().data() + allch::kSatelliteStream, data + described, size - described);

    auto raw = [&head](std::size_t at, std::size_t n) { return std::string_view(reinterpret_cast<const char *>(head + at), n); };
    image.put8(allch::kVersion, head[0]);
    for (std::size_t i = 0; i < kNameTables.size(); ++i)
        image.putBytes(kNameTables[i].countOffset, raw(1 + 2 * i, 2));
    for (std::size_t i = 0; i < 3; ++i)
        image.putBytes(kRefTables[i].countOffset, raw(9 + 4 * i, 4));
    for (std::size_t b = 0; b < allch::kBouquetRoom; ++b)
        image.put16(kRefTables[3 + b].countOffset, head[kBouquetCountsAt + b]);

    std::uint8_t *bytes = image.bytes().data();
    std::size_t *before = filled.data();
    for (const auto &t : kNameTables)
        fill(bytes + t.table, allch::kNameRecordSize * allch::nameCount(image, t), *before++, tile);
    for (const auto &t : kRefTables)
        fill(bytes + t.entries, allch::kServiceRefSize * allch::refCount(image, t), *before++, tile);

    if (!allch::refusal(image).empty())
        return;
    // The reference pass of versions 6 to 8 rewrites bytes in place only.
    const std::size_t sizeBefore = image.size();
    allch::normalizeVersion(image);
    if (image.size() != sizeBefore || image.u8(allch::kVersion) < allch::kCurrentVersion)
        throw Finding("the reference pass changed the image's size or left its version below 9");
    for (const auto &t : kNameTables)
        allch::readNameTable(image, t);
    for (const auto &t : kRefTables)
        for (std::size_t i = 0, n = allch::refCount(image, t); i < n; ++i)
            allch::readServiceRef(image, t.entry(i));
    const auto list = ServiceList::build(image, allch::providerNames(image), {"Sat"});
    for (const auto &row : list.rows())
        for (int c = 0; c < kServiceColumnCount; ++c)
            list.columnText(row, static_cast<ServiceColumn>(c));
}

void runDvbs(const std::uint8_t *data, std::size_t size)
{
    ByteImage image(data, size);
    const auto tables = dvbs::parse(image);
    dvbs::recomputeLinks(image);
    const auto again = dvbs::parse(image);
    // The links pass writes nothing but links: the shape stays.
    if (again.satellites.size() != tables.satellites.size() || image.size() != size)
        throw Finding("the link pass changed the shape of DVBS.dat");
}

void runAntenna(const std::uint8_t *data, std::size_t size)
{
    ByteImage image(data, size);
    if (antenna::upgradeLayout(image) && image.size() != antenna::kUpgradedSize)
        throw Finding("the upgraded antenna_list.dat is not 32804 bytes");
    const auto settings = antenna::parse(image);
    for (const auto &r : settings.records)
        antenna::display(r);
}

} // namespace kestrovan::fuzz
