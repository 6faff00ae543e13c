// The images the imports build and the transponder replacement, byte by
// byte against the record tables.
#include "core/antenna_format.h"
#include "core/dvbs_format.h"
#include "satellites/import_images.h"
#include "satellites/satellite_edits.h"
#include "tests/fixtures/fixture.h"

#include <gtest/gtest.h>

using namespace kestrovan;
using namespace kestrovan::satellites;
namespace fx = kestrovan::fixture;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies count bytes of the image, starting at offset from.
Bytes slice(const ByteImage &image, std::size_t from, std::size_t count)
{
    return Bytes(image.bytes().begin() + static_cast<std::ptrdiff_t>(from),
                 image.bytes().begin() + static_cast<std::ptrdiff_t>(from + count));
}

// Writes v at offset o with the lowest byte first; for example, 192 becomes the bytes 192, 0, 0,
// 0.
void le32(Bytes &b, std::size_t o, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[o + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

// Builds the 36-byte transponder record the import should write. The first 8 bytes are filled with
// 0x33, the position is stored as its two's-complement bits, and every byte not set here stays
// zero.
Bytes transponderRecord(const ImportTransponder &t, std::int32_t position)
{
    Bytes r(36, 0);
    std::fill_n(r.begin(), 8, 0x33);
    le32(r, 8, t.frequency);
    r[16] = 2;
    le32(r, 20, t.symbolRate);
    r[24] = t.fec;
    r[25] = t.pol;
    r[27] = t.pilot;
    le32(r, 28, static_cast<std::uint32_t>(position));
    r[33] = t.system;
    r[34] = t.modulation;
    return r;
}

TEST(ImportImages, BuildTheRecordsOfTheTablesInFileOrder)
{
    ImportTransponder a{11727000, 27500000, 3, 1, 1, 1, 2};
    ImportTransponder b{10714000, 22000000, 0, 0, 0, 0, 1};
    const std::vector<ImportSatellite> sats = {{"X", -50, {}}, {"Astra 19.2E", 192, {a, b}}};
    const auto built = buildImportImages(sats);

    // The image is a 128-byte header, a 124-byte record for each of the two satellites and a
    // 36-byte record for each of the two transponders: 128 + 248 + 72 = 448 bytes.
    ASSERT_EQ(built.dvbs.size(), 128u + 124 + 124 + 72);
    // The first two bytes hold the satellite count, 2.
    EXPECT_EQ(slice(built.dvbs, 0, 2), Bytes({2, 0}));
    // A satellite without transponders: its name, position -50 and the
    // template.
    Bytes x(124, 0);
    std::fill_n(x.begin(), 8, 0x11);
    x[9] = 'X';
    std::fill_n(x.begin() + 80, 8, 0x22);
    x[96] = 2;
    x[106] = 1;
    // The position -50 is stored at both offsets; as four little-endian bytes it is 206, 255, 255,
    // 255.
    for (std::size_t at : {108u, 116u}) {
        x[at] = 206;
        x[at + 1] = x[at + 2] = x[at + 3] = 255;
    }
    EXPECT_EQ(slice(built.dvbs, 128, 124), x);
    // The second satellite's record starts right after the first, which has no transponders.
    const std::size_t c1 = 128 + 124;
    EXPECT_EQ(built.dvbs.u8(c1 + 8), 1);
    // The 16-bit value at offset 76 of a satellite record is its transponder count.
    EXPECT_EQ(built.dvbs.u16(c1 + 76), 2);
    EXPECT_EQ(built.dvbs.view(c1 + 9, 11), "Astra 19.2E");
    // Its transponders follow its record directly, and each one carries the satellite's position,
    // 192.
    EXPECT_EQ(slice(built.dvbs, c1 + 124, 36), transponderRecord(a, 192));
    EXPECT_EQ(slice(built.dvbs, c1 + 160, 36), transponderRecord(b, 192));

    // antenna_list.dat in the older layout: 8200 bytes, the count at 4.
    ASSERT_EQ(built.ant.size(), 8200u);
    EXPECT_EQ(slice(built.ant, 0, 8), Bytes({0, 0, 0, 0, 2, 0, 0, 0}));
    // Each satellite gets one 32-byte record with its index in byte 0 and the same fixed values
    // after it.
    for (std::uint8_t n = 0; n < 2; ++n) {
        Bytes r(32, 0);
        r[0] = n;
        r[8] = 1;
        r[12] = 1;
        r[16] = 1;
        r[24] = 186;
        r[25] = 4;
        r[28] = 1;
        EXPECT_EQ(slice(built.ant, 8 + 32 * n, 32), r);
    }
    // Everything after the two records is zero.
    EXPECT_EQ(slice(built.ant, 8 + 64, 8200 - 72), Bytes(8200 - 72, 0));
}

TEST(ImportImages, ReplaceBothImagesAsTheyLoad)
{
    std::vector<ImportSatellite> sats(3);
    for (std::size_t i = 0; i < sats.size(); ++i) {
        sats[i].name = "S" + std::to_string(i);
        sats[i].position = static_cast<std::int32_t>(10 * i);
        // Satellite i gets i transponders and position 10 * i, so S2 has two transponders.
        sats[i].transponders.resize(i);
    }
    auto set = fx::small();
    ByteImage dvbs = fx::buildDvbs(set), ant = fx::buildAntenna(set);
    // Both images passed in are rewritten in place, as the size and parse checks on ant and dvbs
    // below show.
    const auto result = importSatellites({dvbs, ant}, sats);
    EXPECT_EQ(result.change.parts, unsigned(Change::Satellites | Change::Antenna));
    EXPECT_EQ(result.change.satellite, 2);
    // The antenna image in its current layout, with as many records.
    EXPECT_EQ(ant.size(), 32804u);
    const auto records = antenna::parse(ant);
    EXPECT_EQ(records.storedCount, 3);
    EXPECT_EQ(records.longitude, 0);
    const auto tables = dvbs::parse(dvbs);
    ASSERT_EQ(tables.satellites.size(), 3u);
    EXPECT_EQ(tables.satellites[2].transponders.size(), 2u);
    // The links are the pass's.
    ByteImage again = dvbs;
    dvbs::recomputeLinks(again);
    EXPECT_EQ(again, dvbs);
    // A freshly built satellite record has 0x11 filler in its first bytes, and this checks that
    // the first one no longer holds it.
    EXPECT_NE(dvbs.u32(128), 0x11111111u);
}

TEST(ImportImages, LeaveOutWhatTheCountsCannotHold)
{
    // There are 256 satellites, the first with 256 transponders, and its name has 70 characters.
    std::vector<ImportSatellite> sats(256);
    sats[0].transponders.resize(256);
    sats[0].name = std::string(70, 'n');
    const auto built = buildImportImages(sats);
    EXPECT_EQ(built.dvbs.u16(0), 255);
    EXPECT_EQ(built.dvbs.u16(128 + 76), 255);
    EXPECT_EQ(built.dvbs.view(128 + 9, 64), std::string(64, 'n'));
    // The name is cut to 64 bytes, and the byte after it stays zero.
    EXPECT_EQ(built.dvbs.u8(128 + 73), 0);
    EXPECT_EQ(built.ant.u16(4), 255);
    // 255 satellites with 124 bytes each and the first 255 transponders with 36 bytes each are
    // written; the rest is left out.
    EXPECT_EQ(built.dvbs.size(), 128u + 255 * 124 + 255 * 36);
}

TEST(ReplaceTransponders, PutsThePagesTranspondersInPlaceOfTheSatellites)
{
    struct Case {
        const char *what;
        int s;
        int before;
        int after;
    };
    // Each case gives the satellite to replace and its transponder count before and after.
    const Case cases[] = {{"10 become 12", 1, 10, 12}, {"none on the page", 1, 10, 0}, {"the first", 0, 2, 3},
                          {"the last", 2, 1, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fx::Set set;
        set.noiseSeed = 5;
        for (int s = 0; s < 3; ++s) {
            fx::Satellite sat;
            sat.name = "Sat " + std::to_string(s);
            sat.position = -300 + 100 * s;
            // The chosen satellite gets "before" transponders, and each other satellite s gets 2 +
            // s.
            sat.transponders.resize(static_cast<std::size_t>(s == c.s ? c.before : 2 + s));
            set.satellites.push_back(sat);
        }
        ByteImage dvbs = fx::buildDvbs(set), ant = fx::buildAntenna(set);
        const auto oldDvbs = dvbs;
        const auto oldAnt = ant;
        std::vector<ImportTransponder> tps(static_cast<std::size_t>(c.after));
        // The frequencies step by 1000 and the polarisation alternates, so the records differ from
        // one another.
        for (std::size_t t = 0; t < tps.size(); ++t)
            tps[t] = {10700000 + 1000 * static_cast<std::uint32_t>(t), 22000000, 4, static_cast<std::uint8_t>(t % 2),
                      0, 1, 2};
        const auto result = replaceTransponders({dvbs, ant}, c.s, tps);
        EXPECT_EQ(result.change.parts, unsigned(Change::Satellites));
        EXPECT_EQ(result.change.satellite, c.s);
        EXPECT_EQ(ant, oldAnt);

        const auto blocks = satelliteBlocks(oldDvbs);
        const auto &b = blocks[static_cast<std::size_t>(c.s)];
        // The image grows or shrinks by 36 bytes per transponder; for example, 10 becoming 12 adds
        // 72 bytes, and 10 becoming none removes 360.
        ASSERT_EQ(dvbs.size(), oldDvbs.size() + 36 * static_cast<std::size_t>(c.after - c.before));
        // Before the satellite, its own record (links and count aside) and
        // after its transponders: the old bytes, links aside.
        auto masked = [](Bytes bytes, std::size_t start, int tpCount) {
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), 8, 0);
            for (int t = 0; t < tpCount; ++t)
                std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(start + 124 + 36 * static_cast<std::size_t>(t)), 8, 0);
            return bytes;
        };
        Bytes expected = oldDvbs.bytes();
        // The expected image drops the satellite's old transponders and inserts the new ones in
        // the same place. Inserting them in reverse at the same offset leaves them in page order.
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(b.start + 124),
                       expected.begin() + static_cast<std::ptrdiff_t>(b.stop));
        // The new records take the satellite's position, read from offset 108 of its old record.
        const auto position = static_cast<std::int32_t>(oldDvbs.u32(b.start + 108));
        for (std::size_t t = tps.size(); t-- > 0;) {
            const auto r = transponderRecord(tps[t], position);
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(b.start + 124), r.begin(), r.end());
        }
        // The count in bytes 76 and 77 becomes the new count, little-endian.
        expected[b.start + 76] = static_cast<std::uint8_t>(c.after);
        expected[b.start + 77] = 0;
        Bytes got = dvbs.bytes();
        // The expected image already has the new layout, so its blocks begin at the same offsets
        // as the new image's; "at" follows them from the end of the header.
        std::size_t at = 128;
        for (const auto &block : satelliteBlocks(dvbs)) {
            got = masked(got, block.start, block.tpCount);
            expected = masked(expected, at, block.tpCount);
            at = block.stop;
        }
        EXPECT_EQ(got, expected);
        ByteImage again = dvbs;
        dvbs::recomputeLinks(again);
        EXPECT_EQ(again, dvbs);
        // Parsing shows the new count, and every transponder has the satellite's position with
        // nid, weFlag and pilot all zero.
        const auto parsed = dvbs::parse(dvbs).satellites.at(static_cast<std::size_t>(c.s));
        EXPECT_EQ(parsed.tpCount, c.after);
        for (const auto &t : parsed.transponders) {
            EXPECT_EQ(t.position, parsed.position);
            EXPECT_EQ(t.nid, 0);
            EXPECT_EQ(t.weFlag, 0);
            EXPECT_EQ(t.pilot, 0);
        }
    }
}

} // namespace
