/*
 * Tests the DVBS.dat code in dvbs_format. parse() turns an image into satellites with their
 * transponders plus a problem string, formatPosition() renders tenths of a degree, and
 * recomputeLinks() rewrites the first eight bytes of each record in place. The offsets used here
 * describe the file layout: a 128-byte header, then 124-byte satellite records, each followed by
 * its 36-byte transponder records. A damaged image must give a partial parse with a problem
 * reported and must never be read or written past its end.
 */
#include "core/dvbs_format.h"
#include "tests/fixtures/fixture.h"

#include <gtest/gtest.h>

using namespace kestrovan;
namespace fx = kestrovan::fixture;

namespace {

// Builds a fixture set with one satellite per count, each holding that many default transponders.
// An empty list gives no satellites.
fx::Set withTransponderCounts(std::initializer_list<int> counts)
{
    fx::Set set;
    for (int n : counts) {
        fx::Satellite s;
        s.transponders.resize(static_cast<std::size_t>(n));
        set.satellites.push_back(s);
    }
    return set;
}

// Copies bytes from up to but not including to, for comparing raw on-disk bytes.
std::vector<std::uint8_t> slice(const ByteImage &image, std::size_t from, std::size_t to)
{
    return {image.bytes().begin() + static_cast<std::ptrdiff_t>(from),
            image.bytes().begin() + static_cast<std::ptrdiff_t>(to)};
}

} // namespace

TEST(Dvbs, ParsesSatellitesAndTransponders)
{
    auto image = fx::buildDvbs(fx::small());
    const auto t = dvbs::parse(image);
    EXPECT_EQ(t.problem, "");
    ASSERT_EQ(t.satellites.size(), 3u);
    const auto &astra = t.satellites[0];
    EXPECT_EQ(astra.name, "Astra 19.2E");
    EXPECT_EQ(astra.tpCount, 3);
    EXPECT_EQ(astra.position, 192);
    EXPECT_EQ(t.satellites[2].position, -300);
    EXPECT_EQ(t.satellites[2].tpCount, 0);
    // The third satellite follows 3 and 1 transponders.
    EXPECT_EQ(t.satellites[2].offset, 128 + 124 * 2 + 36 * 4u);
    const auto &tp = astra.transponders[1];
    EXPECT_EQ(tp.frequency, 12603000);
    EXPECT_EQ(tp.tid, 40000); // bytes 40 9C: unsigned, not negative
    EXPECT_EQ(tp.nid, 0x9C40);
    EXPECT_EQ(tp.pol, 1);
    EXPECT_EQ(tp.system, 1);
    EXPECT_EQ(tp.modulation, 2);
    EXPECT_EQ(tp.position, 192);

    // A name with a zero byte inside is read whole.
    std::string field(64, '\0');
    // Zero bytes inside the name are dropped rather than ending it, so "AB\0C" reads as ABC.
    field.replace(0, 4, std::string("AB\0C", 4));
    image.putBytes(t.satellites[1].offset + dvbs::sat::name, field);
    EXPECT_EQ(dvbs::parse(image).satellites[1].name, "ABC");
}

TEST(Dvbs, EmptyImage)
{
    // A header-sized image of zero bytes: no satellites and no problem.
    const auto t = dvbs::parse(ByteImage(128));
    EXPECT_TRUE(t.satellites.empty());
    EXPECT_EQ(t.problem, "");
}

TEST(Dvbs, PositionText)
{
    struct Case {
        std::int32_t tenths;
        const char *text;
        bool west;
    } cases[] = {{-300, "30.0", true}, {192, "19.2", false}, {0, "0.0", false},
                 {-5, "0.5", true},    {1800, "180.0", false}, {INT32_MIN, "214748364.8", true}};
    for (const auto &c : cases) {
        const auto p = dvbs::formatPosition(c.tenths);
        EXPECT_EQ(p.degrees, c.text);
        EXPECT_EQ(p.west, c.west);
    }
}

TEST(Dvbs, BadCountsGiveAPartialParse)
{
    const auto good = fx::buildDvbs(fx::small());
    struct Case {
        const char *what;
        std::function<void(ByteImage &)> damage;
        std::size_t satellites;
    } cases[] = {
        {"transponder count 0x8000", [](ByteImage &i) { i.put16(128 + 124 + 36 * 3 + 76, 0x8000); }, 1},
        {"transponder count 0xFFFF", [](ByteImage &i) { i.put16(128 + 76, 0xFFFF); }, 0},
        {"satellite count 0x8000", [](ByteImage &i) { i.put16(0, 0x8000); }, 3},
        {"satellite count one too many", [](ByteImage &i) { i.put16(0, 4); }, 3},
        {"cut inside a transponder", [](ByteImage &i) { i.bytes().resize(i.size() - 124 - 10); }, 1},
        {"cut inside the header", [](ByteImage &i) { i.bytes().resize(100); }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto image = good;
        c.damage(image);
        const auto t = dvbs::parse(image);
        EXPECT_EQ(t.satellites.size(), c.satellites);
        EXPECT_FALSE(t.problem.empty());
        auto linked = image;
        dvbs::recomputeLinks(linked); // stays inside the image
        EXPECT_EQ(linked.size(), image.size());
    }
}

TEST(Dvbs, ExactlyTwoHundredFiftySixSatellites)
{
    auto set = withTransponderCounts({});
    // 256 satellites parse cleanly. A 257th is dropped, and the problem names the limit.
    set.satellites.resize(256);
    set.satellites[255].transponders.resize(2);
    auto image = fx::buildDvbs(set);
    auto t = dvbs::parse(image);
    EXPECT_EQ(t.problem, "");
    ASSERT_EQ(t.satellites.size(), 256u);
    EXPECT_EQ(t.satellites[255].transponders.size(), 2u);

    set.satellites.resize(257);
    image = fx::buildDvbs(set);
    t = dvbs::parse(image);
    EXPECT_EQ(t.satellites.size(), 256u);
    EXPECT_NE(t.problem.find("256"), std::string::npos);
}

// The worked examples of the receiver-memory links.
TEST(Dvbs, LinkFields)
{
    struct Tp {
        std::uint32_t next, prev;
    };
    struct Sat {
        std::uint32_t linkA, linkB;
        std::vector<Tp> tps;
    };
    struct Case {
        std::vector<int> counts;
        std::vector<Sat> expected;
    } cases[] = {
        {{0}, {{0x1053DD38, 0x102B34FC, {}}}},
        {{2, 1},
         {{0x1053DD88, 0x102B34FC, {{0x10337158, 0x10344500}, {0x10344500, 0x10337130}}},
          {0x1053DE30, 0x103444B0, {{0x1053DDD8, 0x1053DDD8}}}}},
        {{3, 0, 1},
         {{0x1053DDB0, 0x102B34FC,
           {{0x10337158, 0x10344500}, {0x1053DD88, 0x10337130}, {0x10344500, 0x10337158}}},
          {0x1053DE30, 0x103444B0, {}},
          {0x1053DED8, 0x1053DDB0, {{0x1053DE80, 0x1053DE80}}}}},
        {{1}, {{0x1053DD60, 0x102B34FC, {{0x10344500, 0x10344500}}}}},
    };
    for (const auto &c : cases) {
        auto set = withTransponderCounts({});
        for (int n : c.counts)
            set.satellites.push_back(withTransponderCounts({n}).satellites[0]);
        set.noiseSeed = 99;
        const auto before = fx::buildDvbs(set);
        auto image = before;
        dvbs::recomputeLinks(image);
        const auto t = dvbs::parse(image);
        ASSERT_EQ(t.satellites.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(t.satellites[i].linkA, c.expected[i].linkA);
            EXPECT_EQ(t.satellites[i].linkB, c.expected[i].linkB);
            ASSERT_EQ(t.satellites[i].transponders.size(), c.expected[i].tps.size());
            for (std::size_t k = 0; k < c.expected[i].tps.size(); ++k) {
                EXPECT_EQ(t.satellites[i].transponders[k].linkA, c.expected[i].tps[k].next) << k;
                EXPECT_EQ(t.satellites[i].transponders[k].linkB, c.expected[i].tps[k].prev) << k;
            }
        }
        // Nothing but bytes 0..7 of each record changes.
        auto masked = [&t](ByteImage img) {
            for (const auto &s : t.satellites) {
                img.fill(s.offset, 8, 0);
                for (const auto &tp : s.transponders)
                    img.fill(tp.offset, 8, 0);
            }
            return img;
        };
        EXPECT_EQ(masked(image), masked(before));
        // Running it again gives the same image.
        auto again = image;
        // Links that are already correct are rewritten unchanged.
        dvbs::recomputeLinks(again);
        EXPECT_EQ(again, image);
    }
    // Bytes on disk are little-endian.
    auto image = fx::buildDvbs(withTransponderCounts({0}));
    dvbs::recomputeLinks(image);
    // The first satellite record at offset 128 holds linkA and then linkB of the single-satellite
    // case, each stored least significant byte first.
    EXPECT_EQ(slice(image, 128, 136), (std::vector<std::uint8_t>{0x38, 0xDD, 0x53, 0x10, 0xFC, 0x34, 0x2B, 0x10}));
}

TEST(Dvbs, NoSatellitesLeavesTheImageAlone)
{
    auto set = withTransponderCounts({});
    set.noiseSeed = 7;
    const auto before = fx::buildDvbs(set);
    auto image = before;
    // With no satellites there are no records to link, so the image must come back byte for byte.
    dvbs::recomputeLinks(image);
    EXPECT_EQ(image, before);
}
