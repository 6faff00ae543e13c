/*
 * Checks, upgrades and reads an all_channel.dat held in a ByteImage. refusal decides whether an
 * image can be loaded, and normalizeVersion lifts older files after rewriting their reference
 * source flags. Name and reference tables are read through descriptors that pair a table offset
 * with a count offset and a room, and each stored count is capped at that room.
 * walkSatelliteStream indexes the variable-length stream after the fixed part, giving each service
 * its file offset and FLAG key.
 */
#include "allch_format.h"

#include "names.h"

#include <algorithm>

namespace kestrovan::allch {

// The length test comes first, so the version byte is only read from an image long enough to hold
// it. For example, a 1000-byte image gets the text naming 1000 and 1596296.
std::string refusal(const ByteImage &image)
{
    if (image.size() < kSatelliteStream)
        return "The file is too short to be an all_channel.dat: it holds "
               + std::to_string(image.size()) + " bytes, and the fixed tables alone take "
               + std::to_string(kSatelliteStream) + ".";
    if (image.u8(kVersion) < kOldestVersion)
        return "Version < 6 is not supported";
    return {};
}

// Version 7 gets the reference pass and is stored as 9. Version 12 skips the pass and is stored as
// 12 again, so the version is never lowered.
int normalizeVersion(ByteImage &image)
{
    const int v = image.u8(kVersion);
    if (v < kCurrentVersion)
        recalcRefSourceFlags(image);
    const int written = std::max(v, kCurrentVersion);
    image.put8(kVersion, static_cast<std::uint8_t>(written));
    return written;
}

// Each bouquet has a 4800-byte block (200 entries of 24 bytes) and a 2-byte count. For bouquet 2
// the entries start at 1005244 and the count is at 1235648.
RefTable bouquetItems(std::size_t bouquet)
{
    return {kBouquetItemBlocks + kBouquetBlockSize * bouquet, kBouquetItemCounts + 2 * bouquet, 2,
            kBouquetItemRoom};
}

// A stored 20000 in the all-services list reads as its room of 15000, so callers never index past
// the table.
std::size_t refCount(const ByteImage &image, const RefTable &t)
{
    const std::size_t stored = t.countWidth == 4 ? image.u32(t.countOffset) : image.u16(t.countOffset);
    return std::min(stored, t.room);
}

// Byte 0 of an entry takes the flag and byte 1 is cleared, so the 16-bit source ends as exactly 0
// or 1. Satellite 241 gives 1 and satellite 240 gives 0. Slots past the capped count are left
// untouched.
void recalcRefSourceFlags(ByteImage &image)
{
    auto pass = [&image](const RefTable &t) {
        const auto n = refCount(image, t);
        for (std::size_t i = 0; i < n; ++i) {
            const auto e = t.entry(i);
            image.put8(e, image.u16(e + 6) > 240 ? 1 : 0);
            image.put8(e + 1, 0);
        }
    };
    pass(kAllRefs);
    pass(kTvRefs);
    pass(kRadioRefs);
    // All 50 bouquet slots are visited whatever the bouquet table's own count says. Each slot's
    // item count still limits its pass.
    for (std::size_t b = 0; b < kBouquetRoom; ++b)
        pass(bouquetItems(b));
}

// The 98-byte name field starts at 6 and fills the 104-byte record to its end.
NameRecord readNameRecord(const ByteImage &image, std::size_t offset)
{
    NameRecord r;
    r.field0 = image.u16(offset);
    r.id = image.u16(offset + 2);
    r.length = image.u16(offset + 4);
    r.name = nameFieldBytes(image, offset + 6, kNameFieldSize, r.length);
    return r;
}

std::size_t nameCount(const ByteImage &image, const NameTable &t)
{
    return std::min<std::size_t>(image.u16(t.countOffset), t.room);
}

// Names are placed by id rather than by record order, so the result always has 2001 slots. Ids
// above 2000 are skipped, and a later record with the same id overwrites the earlier name.
std::vector<std::string> providerNames(const ByteImage &image)
{
    std::vector<std::string> names(kMaxProviderId + 1);
    const auto n = nameCount(image, kProviders);
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = kProviderTable + kNameRecordSize * i;
        const auto id = image.u16(b + 2);
        if (id <= kMaxProviderId)
            names[id] = nameFieldBytes(image, b + 6, kNameFieldSize, image.u8(b + 4));
    }
    return names;
}

std::vector<NameRecord> readNameTable(const ByteImage &image, const NameTable &t)
{
    std::vector<NameRecord> out;
    const auto n = nameCount(image, t);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(readNameRecord(image, t.table + kNameRecordSize * i));
    return out;
}

ServiceRef readServiceRef(const ByteImage &image, std::size_t offset)
{
    // The lists read thousands of these: one check for the whole entry.
    if (!image.fits(offset, kServiceRefSize))
        throw ImageRangeError("service reference outside the image");
    const std::uint8_t *e = image.data() + offset;
    // This decodes little-endian like ByteImage::u16 and u32, relying on the single fits test
    // above.
    auto u16 = [e](std::size_t o) { return static_cast<std::uint16_t>(e[o] | (e[o + 1] << 8)); };
    auto u32 = [e](std::size_t o) {
        return static_cast<std::uint32_t>(e[o]) | (static_cast<std::uint32_t>(e[o + 1]) << 8)
             | (static_cast<std::uint32_t>(e[o + 2]) << 16) | (static_cast<std::uint32_t>(e[o + 3]) << 24);
    };
    ServiceRef r;
    r.source = u16(0);
    r.channel = u16(2);
    r.field4 = u16(4);
    r.satellite = u16(6);
    r.frequency = u32(8);
    r.pol = u16(12);
    r.sid = u16(14);
    r.nid = u16(16);
    r.tid = u16(18);
    r.flag = u32(20);
    return r;
}

void writeServiceRef(ByteImage &image, std::size_t offset, const ServiceRef &ref)
{
    // The whole entry is tested before the first put, so an entry that does not fit throws with no
    // byte changed. The offsets mirror readServiceRef, so writing back an entry that was read
    // leaves its 24 bytes as they were.
    if (!image.fits(offset, kServiceRefSize))
        throw ImageRangeError("service reference outside the image");
    image.put16(offset, ref.source);
    image.put16(offset + 2, ref.channel);
    image.put16(offset + 4, ref.field4);
    image.put16(offset + 6, ref.satellite);
    image.put32(offset + 8, ref.frequency);
    image.put16(offset + 12, ref.pol);
    image.put16(offset + 14, ref.sid);
    image.put16(offset + 16, ref.nid);
    image.put16(offset + 18, ref.tid);
    image.put32(offset + 20, ref.flag);
}

ServiceFields readServiceRecord(const ByteImage &image, std::size_t o)
{
    if (!image.fits(o, kServiceRecordSize))
        throw ImageRangeError("service record outside the image");
    // The record fits whole: its fields are read without a check each.
    const std::uint8_t *e = image.data() + o;
    auto u16 = [e](std::size_t at) { return static_cast<std::uint16_t>(e[at] | (e[at + 1] << 8)); };
    auto u32 = [e](std::size_t at) {
        return static_cast<std::uint32_t>(e[at]) | (static_cast<std::uint32_t>(e[at + 1]) << 8)
             | (static_cast<std::uint32_t>(e[at + 2]) << 16) | (static_cast<std::uint32_t>(e[at + 3]) << 24);
    };
    ServiceFields f;
    f.link = u32(rec::link);
    f.nameLength = u16(rec::nameLength);
    // Only the name is read through an image offset. Its length comes from the record's own
    // nameLength word.
    f.name = nameFieldBytes(image, o + rec::name, kServiceNameSize, f.nameLength);
    f.uninterpretedWord = u16(rec::uninterpretedWord);
    f.countryId = u16(rec::countryId);
    f.genreId = u16(rec::genreId);
    f.providerId = u16(rec::providerId);
    // A stored 4294967295 comes back as -1.
    f.satellite = static_cast<std::int32_t>(u32(rec::satellite));
    f.frequency = static_cast<std::int32_t>(u32(rec::frequency));
    f.typeWord = u16(rec::typeWord);
    f.tid = u16(rec::tid);
    f.nid = u16(rec::nid);
    f.sid = u16(rec::sid);
    f.pol = u16(rec::pol);
    f.pmt = u16(rec::pmt);
    f.pcr = u16(rec::pcr);
    f.videoTag = u16(rec::videoTag);
    f.vpid = u16(rec::vpid);
    f.audioTag = u16(rec::audioTag);
    f.apid = u16(rec::apid);
    f.txt = u16(rec::txt);
    f.flags = u16(rec::flags);
    return f;
}

// Each satellite has a 304-byte header, with its name at +12 and the transponder count at +76.
// Each transponder has an 8-byte lead, then a 216-byte header with the service count at +10 and
// the first and last addresses at +16 and +20. Its 200-byte service records follow in a row.
StreamWalk walkSatelliteStream(const ByteImage &image)
{
    StreamWalk walk;
    std::size_t c = kSatelliteStream;
    auto stop = [&walk](std::size_t at, const std::string &what) {
        walk.problem = what + " at offset " + std::to_string(at) + " runs past the end of the file";
    };
    // Keep walking while at least 202 bytes remain: less than that cannot
    // hold a satellite and is carried through as it is.
    while (image.size() >= c && image.size() - c >= 202) {
        // With 250 bytes left the loop is entered, but the 304-byte header does not fit, so the
        // walk ends with a problem.
        if (!image.fits(c, kSatelliteHeaderSize)) {
            stop(c, "satellite " + std::to_string(walk.satellites.size() + 1));
            return walk;
        }
        StreamSatellite sat;
        sat.offset = c;
        sat.name = nameFieldBytes(image, c + 12, kStreamSatelliteNameSize, kStreamSatelliteNameSize);
        sat.transponderCount = image.u32(c + 76);
        const auto satIndex = walk.satellites.size();
        walk.satellites.push_back(sat);
        c += kSatelliteHeaderSize;

        // The count is taken from the file as is. A count larger than the data stops at the first
        // transponder that does not fit.
        for (std::uint32_t t = 0; t < sat.transponderCount; ++t) {
            if (!image.fits(c, kTpLeadSize + kTransponderHeaderSize)) {
                stop(c, "transponder " + std::to_string(t + 1) + " of satellite "
                            + std::to_string(satIndex + 1));
                return walk;
            }
            c += kTpLeadSize;
            StreamTransponder tp;
            tp.offset = c;
            tp.satellite = satIndex;
            tp.serviceCount = image.u16(c + 10);
            tp.firstAddress = image.u32(c + 16);
            tp.lastAddress = image.u32(c + 20);
            const auto tpIndex = walk.transponders.size();
            walk.transponders.push_back(tp);
            c += kTransponderHeaderSize;

            std::uint32_t flag = 0;
            // With three services the keys are firstAddress, then record 0's link, then
            // lastAddress. A count of 0 adds no services.
            for (std::uint16_t j = 0; j < tp.serviceCount; ++j) {
                if (!image.fits(c, kServiceRecordSize)) {
                    stop(c, "service record " + std::to_string(walk.services.size() + 1));
                    return walk;
                }
                if (j == 0)
                    flag = tp.firstAddress;
                if (j == tp.serviceCount - 1)
                    flag = tp.lastAddress;
                walk.services.push_back({c, flag, tpIndex});
                // The link is read after the push, so it becomes the key of the following record.
                flag = image.u32(c + rec::link);
                c += kServiceRecordSize;
            }
        }
    }
    return walk;
}

} // namespace kestrovan::allch
