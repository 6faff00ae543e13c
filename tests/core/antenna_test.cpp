/*
 * Tests the antenna settings code. It covers upgrading the older layout to the current one,
 * parsing when the record count fits, falls short of or exceeds the image, turning a record's
 * codes into display-table indices, and reading a blank record from its defaults. The upgrade
 * tests pin down where each byte lands, so any change to the layout offsets must be matched here.
 */
#include "core/antenna_format.h"
#include "core/code_tables.h"
#include "tests/fixtures/fixture.h"

#include <gtest/gtest.h>

using namespace kestrovan;
namespace fx = kestrovan::fixture;

TEST(Antenna, UpgradesTheOlderLayout)
{
    auto set = fx::small();
    set.oldAntennaLayout = true;
    const auto old = fx::buildAntenna(set);
    ASSERT_EQ(old.size(), 8200u);
    ASSERT_EQ(old.u16(4), 3);
    auto image = old;
    // The older image holds 8200 bytes with its count at +4, and the upgrade grows it to 32804
    // bytes.
    EXPECT_TRUE(antenna::upgradeLayout(image));
    ASSERT_EQ(image.size(), 32804u);
    EXPECT_EQ(image.view(0, 4), old.view(0, 4));
    // Bytes 4 to 15 are cleared, bytes 16, 20, 24 and 30 are set to 1, the count moves to +28 and
    // old byte 7 moves to 31.
    for (std::size_t o = 4; o < 16; ++o)
        EXPECT_EQ(image.u8(o), 0) << o;
    for (std::size_t o : {16u, 20u, 24u, 30u})
        EXPECT_EQ(image.u8(o), 1) << o;
    EXPECT_EQ(image.u16(28), 3);
    EXPECT_EQ(image.u8(31), old.u8(7)); // carried over
    EXPECT_EQ(image.view(32, 4), std::string_view("\0\0\0\0", 4));
    // Records now start at 36 instead of 8, a shift of 28 bytes. The 8192 bytes are 256 records of
    // 32 bytes, the whole older record area.
    EXPECT_EQ(image.view(36, 32), old.view(8, 32));
    EXPECT_EQ(image.view(68, 32), old.view(40, 32));
    EXPECT_EQ(image.view(36, 8192), old.view(8, 8192));

    const auto s = antenna::parse(image);
    EXPECT_EQ(s.problem, "");
    EXPECT_EQ(s.longitude, 209);
    EXPECT_EQ(s.latitude, 420);
    ASSERT_EQ(s.records.size(), 3u);
    EXPECT_EQ(s.records[1].motor, 33);

    // Upgrading again does nothing.
    auto again = image;
    // The upgraded image no longer counts as old, so the call returns false and leaves the image
    // as it was.
    EXPECT_FALSE(antenna::upgradeLayout(again));
    EXPECT_EQ(again, image);
}

TEST(Antenna, OlderLayoutIsKnownByItsSixteenBitCount)
{
    // A count of 256 has a zero low byte; the 16-bit value still marks it.
    ByteImage image(8200);
    // 256 as a u16 is stored as bytes 00 01, so a check of the low byte alone would see zero.
    image.put16(4, 256);
    EXPECT_TRUE(antenna::isOldLayout(image));
    EXPECT_TRUE(antenna::upgradeLayout(image));
    EXPECT_EQ(image.size(), 32804u);
    EXPECT_EQ(antenna::parse(image).records.size(), 256u);

    // Tiny or odd-sized older images upgrade without reading past them.
    for (std::size_t size : {6u, 7u, 9u, 40000u}) {
        ByteImage small(size);
        small.put16(4, 1);
        EXPECT_TRUE(antenna::upgradeLayout(small));
        EXPECT_EQ(small.size(), 32804u);
        EXPECT_EQ(small.u16(28), 1);
    }
}

TEST(Antenna, CurrentLayoutIsReadUnchanged)
{
    const auto image = fx::buildAntenna(fx::small());
    auto copy = image;
    EXPECT_FALSE(antenna::upgradeLayout(copy));
    EXPECT_EQ(copy, image);
    // A 100-byte image with its count at +28 is in the current layout, so it is neither upgraded
    // nor grown. Its two records take 36 + 2 × 32 = 100 bytes, which fits exactly, so no problem
    // is reported.
    ByteImage shortCurrent(100);
    shortCurrent.put16(28, 2);
    auto copy2 = shortCurrent;
    EXPECT_FALSE(antenna::upgradeLayout(copy2));
    EXPECT_EQ(copy2.size(), 100u);
    const auto s = antenna::parse(shortCurrent);
    EXPECT_EQ(s.records.size(), 2u);
    EXPECT_EQ(s.problem, "");
}

TEST(Antenna, BadCountsGiveAPartialParse)
{
    // There is room for 3 records plus 10 spare bytes, so a count of 5 reads the three that fit
    // and reports a problem.
    ByteImage image(36 + 32 * 3 + 10);
    image.put16(28, 5);
    auto s = antenna::parse(image);
    EXPECT_EQ(s.records.size(), 3u);
    EXPECT_FALSE(s.problem.empty());

    // 32804 = 36 + 256 × 32, so a count of 1024 stops at 256 records.
    ByteImage big(32804);
    big.put16(28, 1024);
    s = antenna::parse(big);
    EXPECT_EQ(s.records.size(), 256u);
    EXPECT_FALSE(s.problem.empty());

    // A 20-byte image ends before the count at +28, so no record is read.
    s = antenna::parse(ByteImage(20));
    EXPECT_TRUE(s.records.empty());
    EXPECT_FALSE(s.problem.empty());
}

// The receiver holds 256 antenna records: a file of exactly that many reads
// whole, and one that announces more is read up to them.
TEST(Antenna, ExactlyTwoHundredFiftySixRecords)
{
    struct Case {
        std::size_t announced;
        std::size_t read;
        bool whole;
    };
    for (const Case c : {Case{255, 255, true}, Case{256, 256, true}, Case{257, 256, false}}) {
        SCOPED_TRACE(c.announced);
        fx::Set set;
        set.satellites.resize(c.announced);
        const auto s = antenna::parse(fx::buildAntenna(set));
        EXPECT_EQ(s.problem.empty(), c.whole) << s.problem;
        EXPECT_EQ(s.storedCount, c.announced);
        ASSERT_EQ(s.records.size(), c.read);
        // The builder numbers each record in its first field.
        for (std::size_t i = 0; i < c.read; ++i)
            EXPECT_EQ(s.records[i].netIndex, i) << i;
    }
}

TEST(Antenna, DisplayOfRecords)
{
    using codes::text;
    antenna::Record r;
    r.lnbType = 1;
    r.motor = 33;
    r.diseqc = 0x25;
    // With motor 33 and diseqc 0x25 the switch entries are enabled and the order reads
    // "Uncomm/Commit". Motor 17, used below, keeps DiSEqC 1.2 but reverses the order.
    auto d = antenna::display(r);
    EXPECT_TRUE(d.switchesEnabled);
    EXPECT_EQ(text(codes::kDiseqc, d.diseqc), "Combination");
    EXPECT_EQ(text(codes::kCombinationOrder, d.order), "Uncomm/Commit");
    EXPECT_EQ(text(codes::kMotor, d.motor), "DiSEqC 1.2");
    EXPECT_EQ(text(codes::kCommittedSwitch, d.committed), "Switch C");
    EXPECT_EQ(text(codes::kUncommittedSwitch, d.uncommitted), "Switch 6");
    EXPECT_EQ(text(codes::kLnbType, d.lnbType), "Universal");

    r.motor = 17;
    d = antenna::display(r);
    EXPECT_EQ(text(codes::kCombinationOrder, d.order), "Commit/Uncomm");
    EXPECT_EQ(text(codes::kMotor, d.motor), "DiSEqC 1.2");

    r.motor = 2;
    r.diseqc = 25;
    r.lnbType = 9;
    // With motor 2, diseqc 25 and lnbType 9 the switch entries are disabled.
    d = antenna::display(r);
    EXPECT_FALSE(d.switchesEnabled);
    EXPECT_EQ(text(codes::kMotor, d.motor), "USALS");
    EXPECT_EQ(text(codes::kDiseqc, d.diseqc), "SW42-DISH1");
    EXPECT_EQ(text(codes::kLnbType, d.lnbType), "USER DEF.");

    // Codes outside their tables select nothing.
    r.lnbType = 0;
    r.motor = 7;
    r.diseqc = 0xF0;
    // Each out-of-table code gives -1, except the uncommitted switch, which gives 0 here.
    d = antenna::display(r);
    EXPECT_EQ(d.lnbType, -1);
    EXPECT_EQ(d.motor, -1);
    EXPECT_EQ(d.order, -1);
    EXPECT_EQ(d.committed, -1);
    EXPECT_EQ(d.uncommitted, 0);
}

TEST(Antenna, BlankRecord)
{
    ByteImage image(32);
    // kAntRecDefaults is 32 bytes, exactly one record, so readRecord at offset 0 reads the
    // defaults back field by field.
    image.putBytes(0, std::string_view(reinterpret_cast<const char *>(antenna::kAntRecDefaults), 32));
    const auto r = antenna::readRecord(image, 0);
    EXPECT_EQ(r.netIndex, 65535);
    EXPECT_EQ(r.tsel, 255);
    EXPECT_EQ(r.lnbType, 1);
    EXPECT_EQ(r.lnbFreq, 1);
    EXPECT_EQ(r.power, 1);
    EXPECT_EQ(r.paramA, 1210);
    EXPECT_EQ(r.paramB, 1);
    EXPECT_EQ(r.motor, 0);
}
