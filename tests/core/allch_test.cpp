#include "core/allch_format.h"
#include "tests/fixtures/fixture.h"

#include <gtest/gtest.h>

using namespace kestrovan;
namespace fx = kestrovan::fixture;

namespace {

fx::Set noisy(fx::Set set)
{
    set.noiseSeed = 0xC0FFEE;
    return set;
}

// A set with one transponder of each size that matters for the keys.
fx::Set keySet()
{
    fx::Set set;
    fx::Satellite sat;
    sat.name = "Sat";
    for (int count : {1, 3, 0, 2}) {
        fx::Transponder tp;
        for (int j = 0; j < count; ++j) {
            fx::Service s;
            s.name = "S" + std::to_string(j);
            tp.services.push_back(s);
        }
        sat.transponders.push_back(tp);
    }
    set.satellites = {sat, fx::Satellite{}};
    return set;
}

} // namespace

TEST(AllChannel, WalkGivesEveryRecordWithItsOffsetAndKey)
{
    const auto set = keySet();
    const auto image = fx::buildAllChannel(set);
    const auto walk = allch::walkSatelliteStream(image);
    EXPECT_EQ(walk.problem, "");
    ASSERT_EQ(walk.satellites.size(), 2u);
    EXPECT_EQ(walk.satellites[0].name, "Sat");
    EXPECT_EQ(walk.satellites[0].offset, allch::kSatelliteStream);
    EXPECT_EQ(walk.satellites[0].transponderCount, 4u);
    ASSERT_EQ(walk.transponders.size(), 4u);
    EXPECT_EQ(walk.transponders[2].serviceCount, 0u);
    // The empty transponder takes its lead and header only.
    EXPECT_EQ(walk.transponders[3].offset, walk.transponders[2].offset + 216 + 8);
    // The satellite after the last service; an empty satellite is its header.
    EXPECT_EQ(walk.satellites[1].offset, image.size() - 304);

    const auto expected = fx::services(set);
    ASSERT_EQ(walk.services.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(walk.services[k].offset, expected[k].offset) << k;
        EXPECT_EQ(walk.services[k].flag, expected[k].flag) << k;
    }
}

TEST(AllChannel, KeysFollowTheTransponderRule)
{
    // Give every record a link that differs from the next service's address,
    // and the lone service's transponder a first address that differs from
    // its last, so each key shows where it was taken from.
    const auto set = keySet();
    auto image = fx::buildAllChannel(set);
    auto walk = allch::walkSatelliteStream(image);
    for (std::size_t k = 0; k < walk.services.size(); ++k)
        image.put32(walk.services[k].offset, 0x7000 + static_cast<std::uint32_t>(k));
    image.put32(walk.transponders[0].offset + 16, 0x6000);
    walk = allch::walkSatelliteStream(image);
    const auto &tps = walk.transponders;
    ASSERT_NE(tps[0].firstAddress, tps[0].lastAddress);
    std::vector<std::uint32_t> flags;
    for (const auto &s : walk.services)
        flags.push_back(s.flag);
    const std::vector<std::uint32_t> expected = {
        tps[0].lastAddress, // a lone service takes the last address
        tps[1].firstAddress, 0x7000 + 1, tps[1].lastAddress, // first, link of the first, last
        tps[3].firstAddress, tps[3].lastAddress,
    };
    EXPECT_EQ(flags, expected);
}

TEST(AllChannel, ServiceRecordFields)
{
    const auto set = fx::small();
    const auto image = fx::buildAllChannel(set);
    const auto walk = allch::walkSatelliteStream(image);
    ASSERT_EQ(walk.services.size(), 5u);
    const auto zdf = allch::readServiceRecord(image, walk.services[1].offset);
    EXPECT_EQ(zdf.name, "ZDF HD");
    EXPECT_EQ(zdf.nameLength, 6);
    EXPECT_EQ(zdf.providerId, 2);
    EXPECT_EQ(zdf.satellite, 0);
    EXPECT_EQ(zdf.frequency, 11836);
    EXPECT_EQ(zdf.typeWord, 0x0101);
    EXPECT_EQ(zdf.sid, 11110);
    EXPECT_EQ(zdf.vpid, 65535);
    EXPECT_EQ(zdf.flags, 69);
    EXPECT_EQ(zdf.genreId, 1);
    EXPECT_EQ(zdf.countryId, 0);
    const auto radio = allch::readServiceRecord(image, walk.services[2].offset);
    EXPECT_EQ(radio.typeWord & 0xFF, 2);
    EXPECT_EQ(radio.genreId, 65535);
    EXPECT_EQ(allch::readServiceRecord(image, walk.services[3].offset).name, "Canal\xE9 \x80uro");
}

TEST(AllChannel, NameRecordsSkipZerosAndKeepToTheirLength)
{
    auto image = fx::buildAllChannel(fx::small());
    const auto providers = allch::readNameTable(image, allch::kProviders);
    ASSERT_EQ(providers.size(), 4u);
    EXPECT_EQ(providers[2].name, "ZDFvision");
    EXPECT_EQ(providers[2].id, 2);
    EXPECT_EQ(providers[0].name, "");
    const auto bouquets = allch::readNameTable(image, allch::kBouquets);
    ASSERT_EQ(bouquets.size(), 2u);
    EXPECT_EQ(bouquets[1].name, "Radio");

    const auto rec = allch::kBouquetTable;
    image.put8(rec + 104 + 6 + 1, 0); // "R\0dio"
    image.put16(rec + 104 + 4, 3);
    EXPECT_EQ(allch::readNameRecord(image, rec + 104).name, "Rd");
    image.put16(rec + 104 + 4, 500); // beyond the field: the field is the limit
    EXPECT_EQ(allch::readNameRecord(image, rec + 104).name, "Rdio");
    image.put16(allch::kBouquetCount, 900);
    EXPECT_EQ(allch::nameCount(image, allch::kBouquets), 50u);
}

TEST(AllChannel, ServiceRefCodecAndTables)
{
    const auto set = fx::small();
    const auto image = fx::buildAllChannel(set);
    const auto infos = fx::services(set);
    EXPECT_EQ(allch::refCount(image, allch::kAllRefs), 5u);
    EXPECT_EQ(allch::refCount(image, allch::kTvRefs), 4u);
    EXPECT_EQ(allch::refCount(image, allch::kRadioRefs), 1u);
    const auto fav = allch::bouquetItems(0);
    EXPECT_EQ(fav.entries, 995644u);
    EXPECT_EQ(fav.countOffset, 1235644u);
    EXPECT_EQ(allch::refCount(image, fav), 2u);
    EXPECT_EQ(allch::refCount(image, allch::bouquetItems(49)), 0u);

    const auto first = allch::readServiceRef(image, fav.entry(0));
    EXPECT_EQ(first.flag, infos[4].flag); // "Rai 1"
    EXPECT_EQ(first.channel, 1);
    EXPECT_EQ(first.satellite, 1);
    EXPECT_EQ(first.frequency, 10992u);
    EXPECT_EQ(first.pol, 0);

    ByteImage scratch(30);
    scratch.fill(0, 30, 0xAB);
    allch::writeServiceRef(scratch, 3, first);
    EXPECT_EQ(allch::readServiceRef(scratch, 3), first);
    EXPECT_EQ(scratch.u8(2), 0xAB);
    EXPECT_EQ(scratch.u8(27), 0xAB);
    EXPECT_THROW(allch::writeServiceRef(scratch, 7, first), ImageRangeError);
}

TEST(AllChannel, RefusesShortAndOldFiles)
{
    auto set = fx::small();
    auto image = fx::buildAllChannel(set);
    EXPECT_EQ(allch::refusal(image), "");
    image.put8(0, 5);
    EXPECT_EQ(allch::refusal(image), "Version < 6 is not supported");
    image.put8(0, 6);
    EXPECT_EQ(allch::refusal(image), "");

    ByteImage shortImage(std::vector<std::uint8_t>(image.bytes().begin(), image.bytes().begin() + 1596295));
    EXPECT_NE(allch::refusal(shortImage).find("too short"), std::string::npos);
    EXPECT_NE(allch::refusal(ByteImage()).find("too short"), std::string::npos);
}

TEST(AllChannel, VersionIsRaisedToNineAndKeptWhenHigher)
{
    struct Case {
        int stored, written;
    } cases[] = {{6, 9}, {7, 9}, {8, 9}, {9, 9}, {12, 12}, {255, 255}};
    for (const auto &c : cases) {
        auto set = fx::small();
        set.version = c.stored;
        auto image = fx::buildAllChannel(set);
        EXPECT_EQ(allch::normalizeVersion(image), c.written) << c.stored;
        EXPECT_EQ(image.u8(0), c.written);
    }
}

TEST(AllChannel, ReferencePassRewritesOnlyTheSourceFlagOfOldFiles)
{
    auto set = noisy(fx::small());
    set.version = 7;
    const auto before = fx::buildAllChannel(set);
    auto image = before;

    // Satellite numbers 240 and 241 in the first two TV entries, a source
    // word of 0x0101 in the first, a bouquet beyond the bouquet count with
    // items of its own, and an all-services count far beyond its room.
    const auto tv0 = allch::kTvRefs.entry(0), tv1 = allch::kTvRefs.entry(1);
    image.put16(tv0, 0x0101);
    image.put16(tv0 + 6, 240);
    image.put16(tv1 + 6, 241);
    const auto extra = allch::bouquetItems(7);
    image.put16(extra.countOffset, 1);
    image.put16(extra.entry(0), 0x5555);
    image.put16(extra.entry(0) + 6, 250);
    image.put16(extra.entry(1), 0x5555); // beyond its count: untouched
    image.put32(allch::kAllRefCount, 20000);
    auto patched = image;

    EXPECT_EQ(allch::normalizeVersion(image), 9);
    EXPECT_EQ(image.u16(tv0), 0);
    EXPECT_EQ(image.u16(tv1), 1);
    EXPECT_EQ(image.u16(extra.entry(0)), 1);
    EXPECT_EQ(image.u16(extra.entry(1)), 0x5555);

    // Every other byte is as it was: only the source words of visited
    // entries and the version byte differ.
    std::vector<std::size_t> changed;
    for (std::size_t o = 0; o < image.size(); ++o)
        if (image.u8(o) != patched.u8(o))
            changed.push_back(o);
    auto isSourceWord = [](std::size_t o) {
        const allch::RefTable tables[] = {allch::kAllRefs, allch::kTvRefs, allch::kRadioRefs};
        for (const auto &t : tables)
            if (o >= t.entries && o < t.entry(t.room))
                return (o - t.entries) % 24 < 2;
        if (o >= allch::kBouquetItemBlocks && o < allch::kBouquetItemCounts)
            return (o - allch::kBouquetItemBlocks) % 24 < 2;
        return false;
    };
    for (auto o : changed)
        EXPECT_TRUE(o == 0 || isSourceWord(o)) << "byte " << o << " changed";
    // Only the first 15000 entries of AllRefList were visited: the count
    // word after the table is unchanged.
    EXPECT_EQ(image.u32(allch::kAllRefCount), 20000u);

    // A second pass changes nothing more.
    auto again = image;
    allch::recalcRefSourceFlags(again);
    EXPECT_EQ(again, image);
}

TEST(AllChannel, FilesOfVersionNineOrAboveKeepEveryByte)
{
    for (auto set : {noisy(fx::small()), noisy(fx::maximal())}) {
        set.streamTail = 150; // less than a satellite: carried through
        const auto original = fx::buildAllChannel(set);
        auto image = original;
        EXPECT_EQ(allch::refusal(image), "");
        allch::normalizeVersion(image);
        const auto walk = allch::walkSatelliteStream(image);
        EXPECT_EQ(walk.problem, "");
        EXPECT_EQ(walk.services.size(), fx::services(set).size());
        EXPECT_EQ(image, original);
    }
}

TEST(AllChannel, TruncatedStreamKeepsWhatFits)
{
    const auto set = fx::small();
    const auto full = fx::buildAllChannel(set);
    const auto walk = allch::walkSatelliteStream(full);
    struct Case {
        std::size_t cut;
        std::size_t services;
        bool problem;
    } cases[] = {
        {allch::kSatelliteStream, 0, false},        // no stream at all
        {allch::kSatelliteStream + 201, 0, false},  // too little to hold a satellite
        {allch::kSatelliteStream + 250, 0, true},   // a satellite header cut off
        {walk.services[1].offset + 199, 1, true},   // the second record cut off
        {walk.services[3].offset, 3, true},         // cut where a record would start
        {full.size() - 1, 5, true},                 // the last, empty satellite cut off
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cut);
        ByteImage image(std::vector<std::uint8_t>(full.bytes().begin(), full.bytes().begin() + c.cut));
        const auto w = allch::walkSatelliteStream(image);
        EXPECT_EQ(w.services.size(), c.services);
        EXPECT_EQ(!w.problem.empty(), c.problem) << w.problem;
    }
}

TEST(AllChannel, HugeCountsEndTheWalkAtTheEndOfTheFile)
{
    auto image = fx::buildAllChannel(fx::small());
    const auto walk = allch::walkSatelliteStream(image);
    image.put32(walk.satellites[0].offset + 76, 0xFFFFFFFF);
    auto w = allch::walkSatelliteStream(image);
    EXPECT_FALSE(w.problem.empty());
    EXPECT_LE(w.transponders.size(), image.size() / 224);

    image = fx::buildAllChannel(fx::small());
    image.put16(walk.transponders[0].offset + 10, 0xFFFF);
    w = allch::walkSatelliteStream(image);
    EXPECT_FALSE(w.problem.empty());
    EXPECT_LE(w.services.size(), image.size() / 200);
}
