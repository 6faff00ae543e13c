// The satellite page's hand edits, checked on whole images: the bytes each
// edit owns, built here from the record tables, and every other byte as it
// was (the link bytes aside, which the link pass owns and which are checked
// against it).
#include "core/antenna_format.h"
#include "core/dvbs_format.h"
#include "satellites/satellite_edits.h"
#include "satellites/satellite_texts.h"
#include "tests/fixtures/fixture.h"
#include "text/refusal_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace kestrovan;
using namespace kestrovan::satellites;
namespace fx = kestrovan::fixture;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The two images an edit works on. refs() hands them to the edit functions, and each test judges
// an edit only by the bytes it leaves in these members. Copying an Images, as the tests do with
// before, keeps the state from before an edit for the comparison.
struct Images {
    ByteImage dvbs;
    ByteImage ant;
    SatelliteImages refs() { return {dvbs, ant}; }
};

// Satellites with the given transponder counts; noise in the bytes the
// editor does not interpret, so that passing them through shows.
fx::Set shaped(const std::vector<int> &tpCounts)
{
    fx::Set set;
    // The seed is a fixed value rather than one drawn at run time.
    set.noiseSeed = 0xC0FFEE;
    for (std::size_t s = 0; s < tpCounts.size(); ++s) {
        fx::Satellite sat;
        sat.name = "Sat " + std::to_string(s);
        // Positions alternate in sign with the index: satellite 0 is 100, 1 is -101, 2 is 102, and
        // so on.
        sat.position = (s % 2 ? -1 : 1) * static_cast<int>(100 + s);
        // Each satellite's DiSEqC byte is its index plus one. This is how the delete tests tell
        // whose antenna record sits in a slot after records move.
        sat.antenna.diseqc = static_cast<std::uint8_t>(s + 1);
        for (int t = 0; t < tpCounts[s]; ++t) {
            fx::Transponder tp;
            // The frequency grows by 1000 per step of s * 10 + t, so satellite 1's transponder 2
            // gets 10700000 + 12000 = 10712000. Polarization alternates 0, 1 along a satellite.
            tp.frequency = 10700000 + 1000 * static_cast<int>(s * 10 + t);
            tp.pol = static_cast<std::uint8_t>(t % 2);
            sat.transponders.push_back(tp);
        }
        set.satellites.push_back(sat);
    }
    return set;
}

Images imagesOf(const fx::Set &set)
{
    // Both files come from the same set, so satellite n in DVBS.dat and antenna record n belong
    // together.
    return {fx::buildDvbs(set), fx::buildAntenna(set)};
}

// Writes the low 16 bits of v little-endian at offset o. at() throws when an offset lies past the
// end, so a wrong offset in an expectation fails the test instead of growing or corrupting the
// vector.
void le16(Bytes &b, std::size_t o, std::uint32_t v)
{
    b.at(o) = static_cast<std::uint8_t>(v);
    b.at(o + 1) = static_cast<std::uint8_t>(v >> 8);
}

// Writes v as four little-endian bytes: 192 becomes C0 00 00 00, and -300 cast to unsigned becomes
// D4 FE FF FF.
void le32(Bytes &b, std::size_t o, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b.at(o + static_cast<std::size_t>(k)) = static_cast<std::uint8_t>(v >> (8 * k));
}

// Copies count bytes starting at from. There is no bounds check here, so from + count must not
// pass the end.
Bytes slice(const Bytes &b, std::size_t from, std::size_t count)
{
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// Inserts the bytes of what before offset at; an offset equal to the size appends them.
void insert(Bytes &b, std::size_t at, const Bytes &what)
{
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), what.begin(), what.end());
}

// Removes count bytes starting at at; the caller keeps at + count within the vector.
void erase(Bytes &b, std::size_t at, std::size_t count)
{
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + count));
}

// DVBS.dat with bytes 0..7 of every record cleared: what is left is what
// the edits own besides the links.
Bytes withoutLinks(const Bytes &bytes)
{
    Bytes b = bytes;
    const ByteImage image(b);
    // A satellite record starts at block.start, and its transponder records follow at 124 + 36 *
    // t. For a block starting at 128, transponder 1 therefore sits at 128 + 124 + 36 = 288.
    for (const auto &block : satelliteBlocks(image)) {
        std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(block.start), 8, 0);
        for (int t = 0; t < block.tpCount; ++t)
            std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(block.start + 124 + 36 * static_cast<std::size_t>(t)), 8,
                        0);
    }
    return b;
}

// Every link is the pass's, and no record keeps its fill bytes.
void expectLinked(const ByteImage &dvbs)
{
    // Running the link pass on a copy must give back the same image. Any link byte written some
    // other way would show up here as a difference.
    ByteImage again = dvbs;
    dvbs::recomputeLinks(again);
    EXPECT_EQ(again, dvbs) << "the links are not those of the pass";
    // satelliteRecord puts 0x11 and sampleRecord puts 0x33 into the first eight bytes of a new
    // record. Finding either value after an edit means a record's links were left unwritten, even
    // if the pass agreed.
    for (const auto &block : satelliteBlocks(dvbs)) {
        EXPECT_NE(dvbs.u32(block.start), 0x11111111u);
        EXPECT_NE(dvbs.u32(block.start + 4), 0x11111111u);
        for (int t = 0; t < block.tpCount; ++t) {
            const auto p = block.start + 124 + 36 * static_cast<std::size_t>(t);
            EXPECT_NE(dvbs.u32(p), 0x33333333u);
            EXPECT_NE(dvbs.u32(p + 4), 0x33333333u);
        }
    }
}

void expectDvbs(const ByteImage &got, const Bytes &expected)
{
    // The sizes are compared first so that images of different layout never reach withoutLinks.
    // This ASSERT returns only from this helper, and the calling test goes on.
    ASSERT_EQ(got.size(), expected.size());
    // Everything but the link bytes must equal the expected image. The links are then checked
    // against the pass itself, so expectations never have to spell them out.
    EXPECT_EQ(withoutLinks(got.bytes()), withoutLinks(expected));
    expectLinked(got);
}

// A new satellite record as the record table gives it.
Bytes satelliteRecord(std::uint8_t index, const std::string &name, std::int32_t position)
{
    // A satellite record is 124 bytes, and its transponder records follow it directly.
    Bytes r(124, 0);
    std::fill_n(r.begin(), 8, 0x11);
    // The byte at 8 holds the satellite's number, counted from 0.
    r[8] = index;
    // Callers pass the name as stored, at most 64 bytes, so it stays within the field from byte 9
    // to byte 72.
    std::copy(name.begin(), name.end(), r.begin() + 9);
    // Bytes 80..87 0x22, 96 = 2, 106 = 1, the rest of the template zero.
    std::fill_n(r.begin() + 80, 8, 0x22);
    r[96] = 2;
    r[106] = 1;
    // The position is in signed tenths of a degree and is written twice, at 108 and at 116. For
    // example, 19.2 E is 192 and 30 W is -300.
    le32(r, 108, static_cast<std::uint32_t>(position));
    le32(r, 116, static_cast<std::uint32_t>(position));
    return r;
}

// The fields of a 32-byte antenna record that the edits set. The defaults are what an add writes
// when every setting of the edit is left at its default; each test sets netIndex to the slot's
// number itself.
struct AntennaBytes {
    std::uint16_t netIndex = 0;
    std::uint8_t nitSearch = 0;
    std::uint8_t tsel = 0;
    // A stored LNB type is the edit's list index plus one. For any type but "USER DEF.", the
    // frequency field holds that same code, so both default to 1.
    std::uint8_t lnbType = 1;
    std::uint32_t lnbFreq = 1;
    std::uint8_t power = 1;
    std::uint8_t tone22k = 0;
    std::uint8_t switch12v = 0;
    std::uint8_t diseqc = 0;
    std::uint8_t motor = 0;
    std::uint16_t motorPos = 0;
};

// Lays the fields out at the offsets the edits use: number 0, NIT search 2, tsel 4, LNB type 8,
// LNB frequency 12, power 16, 22 kHz 17, 12 V 18, DiSEqC 19, motor 20, motor position 22.
Bytes antennaRecord(const AntennaBytes &a)
{
    Bytes r(32, 0);
    le16(r, 0, a.netIndex);
    r[2] = a.nitSearch;
    r[4] = a.tsel;
    r[8] = a.lnbType;
    le32(r, 12, a.lnbFreq);
    r[16] = a.power;
    r[17] = a.tone22k;
    r[18] = a.switch12v;
    r[19] = a.diseqc;
    r[20] = a.motor;
    le16(r, 22, a.motorPos);
    // Bytes 24..27 and byte 28 get the same constants in every record an add writes; no test
    // varies them.
    le32(r, 24, 1210);
    r[28] = 1;
    return r;
}

// The record an edit writes into a slot that has no satellite's record. Tests copy it in where an
// add fills slots below the new one, or where a delete empties the last slot.
const Bytes kBlankAntenna = {255, 255, 0, 0, 255, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                             1,   0,   0, 0, 0,   0, 0, 0, 186, 4, 0, 0, 1, 0, 0, 0};

std::size_t satStart(const ByteImage &dvbs, int s)
{
    // Start of satellite s's block. at() throws when s is past the last satellite.
    return satelliteBlocks(dvbs).at(static_cast<std::size_t>(s)).start;
}

// --- Add Sat ---------------------------------------------------------------

TEST(AddSatellite, AppendsTheRecordOfTheTableAndTheAntennaRecordInTheNextSlot)
{
    // Each case gives an edit, the name and the position in tenths it must store, and the antenna
    // record expected in the new slot.
    struct Case {
        const char *what;
        SatelliteEdit edit;
        std::string storedName;
        std::int32_t position;
        AntennaBytes antenna;
    };
    SatelliteEdit base;
    base.name = "X";
    base.position = "19.2";
    std::vector<Case> cases;
    // "19.2" east is stored as 192 tenths.
    cases.push_back({"19.2 E", base, "X", 192, {}});
    {
        auto e = base;
        e.position = "30";
        e.west = true;
        cases.push_back({"30 W", e, "X", -300, {}});
    }
    // "0.04" is 0.4 tenths and rounds to 0. An empty text and "abc" give 0 as well, so the west
    // flag has no sign to apply.
    for (const char *tiny : {"0.04", "", "abc"}) {
        auto e = base;
        e.position = tiny;
        e.west = true;
        cases.push_back({"rounds to 0", e, "X", 0, {}});
    }
    {
        auto e = base;
        e.lnbType = 8; // "USER DEF."
        e.lnbFreq = "10600";
        AntennaBytes a;
        // The list index 8 is stored as code 9, and with this type the typed frequency 10600 is
        // kept.
        a.lnbType = 9;
        a.lnbFreq = 10600;
        cases.push_back({"user-defined LNB", e, "X", 192, a});
    }
    {
        auto e = base;
        e.lnbType = 12; // "10600": its frequency field is not read
        e.lnbFreq = "-5";
        AntennaBytes a;
        // Code 13 goes into both the type field and the frequency field, so the "-5" typed in the
        // frequency field is neither checked nor stored.
        a.lnbType = 13;
        a.lnbFreq = 13;
        cases.push_back({"LNB 10600", e, "X", 192, a});
    }
    {
        auto e = base;
        e.combination = true;
        e.diseqc = 32;
        e.committed = 1; // "Switch B"
        e.uncommitted = 2; // "Switch 3"
        e.order = 1; // "Uncomm/Commit"
        e.motor = 0;
        // With a combination, the DiSEqC byte is committed * 16 + uncommitted: 1 and 2 give 18,
        // and 3 and 15 give 0x3F below. The motor byte is (order + 1) * 16 + motor: order 1 with
        // motor 0 gives 32, and order 0 with motor 1 gives 17. The typed DiSEqC 32 is not stored.
        AntennaBytes a;
        a.diseqc = 18;
        a.motor = 32;
        cases.push_back({"combination B 3 uncommitted first", e, "X", 192, a});
    }
    {
        auto e = base;
        e.combination = true;
        e.committed = 3;
        e.uncommitted = 15;
        e.order = 0;
        e.motor = 1;
        e.motorPosition = "42";
        e.nitSearch = 1;
        e.tsel = "7";
        e.power = 0;
        e.tone22k = 1;
        e.switch12v = 1;
        AntennaBytes a;
        // With a motor of code 1, the typed motor position 42 is stored. NIT search, tsel, power,
        // 22 kHz and 12 V go into their own bytes as typed.
        a.diseqc = 0x3F;
        a.motor = 17;
        a.motorPos = 42;
        a.nitSearch = 1;
        a.tsel = 7;
        a.power = 0;
        a.tone22k = 1;
        a.switch12v = 1;
        cases.push_back({"combination D 16 committed first with a motor", e, "X", 192, a});
    }
    {
        auto e = base;
        e.diseqc = 25; // "SW42-DISH1", no combination: the switch fields do not count
        e.committed = 3;
        e.motor = 2;
        // Without a combination, DiSEqC code 25 and motor code 2 are stored as they were typed,
        // and the committed switch is ignored.
        AntennaBytes a;
        a.diseqc = 25;
        a.motor = 2;
        cases.push_back({"SW42 with USALS", e, "X", 192, a});
    }
    {
        auto e = base;
        e.name = std::string(64, 'N');
        // 64 bytes fill the name field from 9 to 72 exactly, and 70 bytes are cut to their first
        // 64.
        cases.push_back({"a name of 64 bytes fills its field", e, std::string(64, 'N'), 192, {}});
        e.name = std::string(70, 'L');
        cases.push_back({"a longer name is cut to it", e, std::string(64, 'L'), 192, {}});
    }

    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from three satellites holding 2, 1 and 0 transponders, so the new
        // satellite becomes number 3.
        auto images = imagesOf(shaped({2, 1, 0}));
        const auto before = images;
        const auto result = addSatellite(images.refs(), c.edit);
        ASSERT_FALSE(result.refused()) << result.refusal;
        EXPECT_EQ(result.change.parts, unsigned(Change::Satellites | Change::Antenna));
        EXPECT_EQ(result.change.satellite, 3);

        // Expected DVBS.dat: the old bytes with the 16-bit count at offset 0 raised to 4, and the
        // new record appended at the end.
        Bytes dvbs = before.dvbs.bytes();
        le16(dvbs, 0, 4);
        insert(dvbs, dvbs.size(), satelliteRecord(3, c.storedName, c.position));
        expectDvbs(images.dvbs, dvbs);
        auto a = c.antenna;
        a.netIndex = 3;
        // Expected antenna file: the count at 28 raised to 4, and the record written into slot 3
        // at 36 + 32 * 3 = 132 over the bytes already there. The size stays as it was.
        Bytes ant = before.ant.bytes();
        le16(ant, 28, 4);
        const auto record = antennaRecord(a);
        std::copy(record.begin(), record.end(), ant.begin() + 36 + 32 * 3);
        EXPECT_EQ(images.ant.bytes(), ant);
    }
}

TEST(AddSatellite, StoresThePositionBytesOfTheWorkedExamples)
{
    struct Case {
        const char *text;
        bool west;
        Bytes bytes;
    };
    // "19.2" gives 192 = C0 00 00 00, "30" west gives -300 = D4 FE FF FF, and "0.04" and an empty
    // west text give 0.
    const Case cases[] = {{"19.2", false, {0xC0, 0, 0, 0}},
                          {"30", true, {0xD4, 0xFE, 0xFF, 0xFF}},
                          {"0.04", false, {0, 0, 0, 0}},
                          {"", true, {0, 0, 0, 0}}};
    for (const auto &c : cases) {
        auto images = imagesOf(shaped({1}));
        SatelliteEdit e;
        e.position = c.text;
        e.west = c.west;
        ASSERT_FALSE(addSatellite(images.refs(), e).change.empty());
        // The new satellite is number 1, after the one from shaped({1}). Both copies of its
        // position must hold the same four bytes.
        const auto c1 = satStart(images.dvbs, 1);
        EXPECT_EQ(slice(images.dvbs.bytes(), c1 + 108, 4), c.bytes) << c.text;
        EXPECT_EQ(slice(images.dvbs.bytes(), c1 + 116, 4), c.bytes) << c.text;
    }
}

TEST(AddSatellite, KeepsBytesAfterTheLastRecordAfterTheNewOne)
{
    auto images = imagesOf(shaped({1, 2}));
    // These five bytes lie after the last transponder record, outside every block.
    const Bytes tail = {9, 8, 7, 6, 5};
    images.dvbs.bytes().insert(images.dvbs.bytes().end(), tail.begin(), tail.end());
    const auto before = images;
    SatelliteEdit e;
    e.name = "New";
    ASSERT_FALSE(addSatellite(images.refs(), e).change.empty());

    Bytes dvbs = before.dvbs.bytes();
    le16(dvbs, 0, 3);
    // The new record goes before the tail, at size - 5, so the tail still ends the image.
    insert(dvbs, dvbs.size() - tail.size(), satelliteRecord(2, "New", 0));
    expectDvbs(images.dvbs, dvbs);
    // Parsing back shows that the block walk finds the new record where it was inserted.
    EXPECT_EQ(dvbs::parse(images.dvbs).satellites.at(2).name, "New");
}

TEST(AddSatellite, WithoutAntennaFileStartsOneWhoseRecordsStayMatchedByPosition)
{
    auto images = imagesOf(shaped({1, 0, 2}));
    // An empty image stands for a missing antenna_list.dat.
    images.ant = ByteImage();
    SatelliteEdit e;
    e.name = "Fourth";
    ASSERT_FALSE(addSatellite(images.refs(), e).change.empty());

    // 8200 bytes in the current layout: the three satellites before get the
    // blank record, the new one its own in slot 3.
    Bytes ant(8200, 0);
    le16(ant, 28, 4);
    for (int k = 0; k < 3; ++k)
        std::copy(kBlankAntenna.begin(), kBlankAntenna.end(), ant.begin() + 36 + 32 * k);
    AntennaBytes a;
    a.netIndex = 3;
    const auto record = antennaRecord(a);
    std::copy(record.begin(), record.end(), ant.begin() + 36 + 32 * 3);
    EXPECT_EQ(images.ant.bytes(), ant);
    // The parse finds four records, one per satellite, so records and satellites still match by
    // place.
    EXPECT_EQ(antenna::parse(images.ant).records.size(), 4u);
}

// Satellite n's antenna record goes into slot n, however many records the
// file holds: slots before it without a record get the blank one, a record
// already there gives way, and the count is at least n + 1.
TEST(AddSatellite, WritesTheAntennaRecordIntoTheSlotOfItsNumber)
{
    struct Case {
        const char *what;
        std::size_t records; // in antenna_list.dat, beside three satellites
        std::uint16_t count; // after the add
    };
    const Case cases[] = {
        {"one record for three satellites", 1, 4},
        {"five records for three satellites", 5, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto images = imagesOf(shaped({1, 0, 2}));
        // The antenna file comes from a set of c.records empty satellites, unrelated to the three
        // satellites in DVBS.dat, only to get a file holding exactly that many records.
        images.ant = fx::buildAntenna(shaped(std::vector<int>(c.records, 0)));
        const auto before = images;
        SatelliteEdit e;
        e.name = "X";
        e.position = "19.2";
        ASSERT_FALSE(addSatellite(images.refs(), e).change.empty());

        Bytes ant = before.ant.bytes();
        // With 1 record, slots 1 and 2 get the blank record and the count becomes 4. With 5
        // records, slot 3's existing record is replaced and the count stays 5, since 5 already
        // reaches 3 + 1.
        le16(ant, 28, c.count);
        // This loop runs from c.records up to 2, so for five records it writes nothing.
        for (std::size_t k = c.records; k < 3; ++k)
            std::copy(kBlankAntenna.begin(), kBlankAntenna.end(), ant.begin() + static_cast<std::ptrdiff_t>(36 + 32 * k));
        AntennaBytes a;
        a.netIndex = 3;
        const auto record = antennaRecord(a);
        std::copy(record.begin(), record.end(), ant.begin() + 36 + 32 * 3);
        EXPECT_EQ(images.ant.bytes(), ant);
        EXPECT_EQ(antenna::parse(images.ant).records.size(), c.count);
    }
}

TEST(AddSatellite, DoesNothingWithoutSatellitesAndRefusesThe256th)
{
    {
        // With no satellite at all, the add returns an empty change without a refusal, and neither
        // image moves.
        fx::Set none;
        auto images = imagesOf(none);
        const auto before = images;
        const auto result = addSatellite(images.refs(), SatelliteEdit{});
        EXPECT_TRUE(result.change.empty());
        EXPECT_FALSE(result.refused());
        EXPECT_EQ(images.dvbs, before.dvbs);
        EXPECT_EQ(images.ant, before.ant);
    }
    {
        // 255 satellites is the most. The add is refused with the page's message under the
        // program's title, and both images stay as they were.
        auto images = imagesOf(shaped(std::vector<int>(255, 0)));
        const auto before = images;
        const auto result = addSatellite(images.refs(), SatelliteEdit{});
        EXPECT_EQ(result.refusal, "MAX Satellites (255) !!!");
        EXPECT_EQ(refusalTitle(result), QStringLiteral("Kestrovan"));
        EXPECT_EQ(images.dvbs, before.dvbs);
        EXPECT_EQ(images.ant, before.ant);
    }
    {
        // 254 make 255: the count byte still holds it.
        auto images = imagesOf(shaped(std::vector<int>(254, 0)));
        ASSERT_FALSE(addSatellite(images.refs(), SatelliteEdit{}).change.empty());
        // Both count fields, at offset 0 of DVBS.dat and at offset 28 of antenna_list.dat, read
        // 255 after the add.
        EXPECT_EQ(images.dvbs.u16(0), 255);
        EXPECT_EQ(images.ant.u16(28), 255);
    }
}

TEST(AddSatellite, RefusesAnAntennaImageWithoutRoomForTheRecord)
{
    auto images = imagesOf(shaped({0, 0}));
    // 36 + 64 + 31 = 131 bytes, one short of the 132 that a record in slot 2 needs (36 + 32 * 2 +
    // 32).
    images.ant.bytes().resize(36 + 32 * 2 + 31);
    const auto before = images;
    const auto result = addSatellite(images.refs(), SatelliteEdit{});
    EXPECT_EQ(result.refusal, "antenna_list.dat has no room for another antenna record. Nothing was changed.");
    // The refusal comes before DVBS.dat is touched as well, so neither image differs.
    EXPECT_EQ(images.dvbs, before.dvbs);
    EXPECT_EQ(images.ant, before.ant);
}

// --- Numbers that do not fit ------------------------------------------------

TEST(SatelliteEditNumbers, ANumberOutsideItsFieldIsRefusedByNameAndNothingIsWritten)
{
    struct Case {
        const char *caption;
        const char *range;
        std::function<void(SatelliteEdit &, TransponderEdit &)> set;
        // Case.edit selects which of the four edits runs, so one table covers fields of both
        // satellites and transponders.
        int edit; // 0 Add Sat, 1 Update SAT, 2 Add TP, 3 Update TP
    };
    // These are the range texts the refusal quotes: a signed 32-bit value for positions, and
    // unsigned byte, word and dword ranges, the last only up to 2147483647.
    const char *position = "-2147483648 and 2147483647";
    const char *byte = "0 and 255";
    const char *word = "0 and 65535";
    const char *dword = "0 and 2147483647";
    // "1000000000" degrees is 10000000000 tenths, far past the top of the position range.
    const Case cases[] = {
        {"Position :", position, [](SatelliteEdit &s, TransponderEdit &) { s.position = "1000000000"; }, 0},
        {"Position :", position,
         [](SatelliteEdit &s, TransponderEdit &) {
             // In tenths this is -2147483648.5, and the test expects it refused as below the
             // range.
             s.position = "214748364.85";
             s.west = true;
         },
         1},
        {"tsel:", byte, [](SatelliteEdit &s, TransponderEdit &) { s.tsel = "256"; }, 0},
        {"tsel:", byte, [](SatelliteEdit &s, TransponderEdit &) { s.tsel = "-1"; }, 1},
        {"tsel:", byte, [](SatelliteEdit &s, TransponderEdit &) { s.tsel = "255.5"; }, 1}, // rounds to 256
        {"LNB freq.:", dword,
         [](SatelliteEdit &s, TransponderEdit &) {
             // With "USER DEF." the typed frequency is stored, so "-5" is checked against the
             // dword range; compare the LNB 10600 case, where it is not read.
             s.lnbType = 8;
             s.lnbFreq = "-5";
         },
         0},
        {"LNB freq.:", dword,
         [](SatelliteEdit &s, TransponderEdit &) {
             s.lnbType = 8;
             s.lnbFreq = "4294967296";
         },
         1},
        {"DiSEqC 1.2 P :", word, [](SatelliteEdit &s, TransponderEdit &) { s.motorPosition = "65536"; }, 0},
        {"DiSEqC 1.2 P :", word,
         [](SatelliteEdit &s, TransponderEdit &) {
             s.motor = 1;
             s.motorPosition = "-1";
         },
         1},
        {"Longitude:", word, [](SatelliteEdit &s, TransponderEdit &) { s.longitude = "65536"; }, 1},
        {"Latitude:", word, [](SatelliteEdit &s, TransponderEdit &) { s.latitude = "-2"; }, 1},
        {"Freq :", dword, [](SatelliteEdit &, TransponderEdit &t) { t.frequency = "-0.5"; }, 2},
        {"Freq :", dword, [](SatelliteEdit &, TransponderEdit &t) { t.frequency = "2147483648"; }, 3},
        {"NID :", word, [](SatelliteEdit &, TransponderEdit &t) { t.nid = "65536"; }, 2},
        {"TID :", word, [](SatelliteEdit &, TransponderEdit &t) { t.tid = "-1"; }, 3},
        {"SR :", dword, [](SatelliteEdit &, TransponderEdit &t) { t.symbolRate = "3000000000"; }, 2},
        {"we flag :", byte, [](SatelliteEdit &, TransponderEdit &t) { t.weFlag = "256"; }, 3},
        {"Position :", position, [](SatelliteEdit &, TransponderEdit &t) { t.satellitePosition = "99999999999"; }, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        // Two satellites holding 2 and 1 transponders. The updates use satellite 1, or transponder
        // 1 of satellite 0.
        auto images = imagesOf(shaped({2, 1}));
        const auto before = images;
        SatelliteEdit sat;
        TransponderEdit tp;
        // A valid frequency and symbol rate are set first, so the only number out of range is the
        // one the case sets.
        tp.frequency = "11000000";
        tp.symbolRate = "27500000";
        c.set(sat, tp);
        EditResult result;
        switch (c.edit) {
        case 0: result = addSatellite(images.refs(), sat); break;
        case 1: result = updateSatellite(images.refs(), 1, sat, nullptr); break;
        case 2: result = addTransponder(images.refs(), 0, tp); break;
        default: result = updateTransponder(images.refs(), 0, 1, tp); break;
        }
        // The refusal names the field by its caption and quotes its range; a refused edit also
        // reports an empty change and leaves both images untouched.
        EXPECT_EQ(result.refusal, std::string("The number in \"") + c.caption
                                      + "\" does not fit its field: it must lie between " + c.range
                                      + ". Nothing was changed.");
        EXPECT_EQ(refusalTitle(result), QStringLiteral("Kestrovan"));
        EXPECT_TRUE(result.change.empty());
        EXPECT_EQ(images.dvbs, before.dvbs);
        EXPECT_EQ(images.ant, before.ant);
    }
}

// A typed number is its leading number: an exponent, a second point or
// letters after it are not read.
TEST(SatelliteEditNumbers, WhatFollowsTheLeadingNumberIsNotRead)
{
    struct Case {
        const char *what;
        std::function<void(SatelliteEdit &, TransponderEdit &)> set;
        std::function<std::int64_t(const dvbs::Satellite &)> stored;
        std::int64_t expected;
    };
    const auto tp0 = [](const dvbs::Satellite &s) { return s.transponders.at(0); };
    // "1e7" reads as 1, "2.75e7" as 2.75 and is stored as 3, "1e3" as 1, "12.5.7" gives 12, "0x1F"
    // reads as 0, and "1e2" is 1 degree, stored as 10 tenths.
    const Case cases[] = {
        {"frequency 1e7", [](SatelliteEdit &, TransponderEdit &t) { t.frequency = "1e7"; },
         [&](const dvbs::Satellite &s) { return tp0(s).frequency; }, 1},
        {"symbol rate 2.75e7", [](SatelliteEdit &, TransponderEdit &t) { t.symbolRate = "2.75e7"; },
         [&](const dvbs::Satellite &s) { return tp0(s).symbolRate; }, 3},
        {"NID 1e3", [](SatelliteEdit &, TransponderEdit &t) { t.nid = "1e3"; },
         [&](const dvbs::Satellite &s) { return tp0(s).nid; }, 1},
        {"TID 12.5.7", [](SatelliteEdit &, TransponderEdit &t) { t.tid = "12.5.7"; },
         [&](const dvbs::Satellite &s) { return tp0(s).tid; }, 12},
        {"we flag 0x1F", [](SatelliteEdit &, TransponderEdit &t) { t.weFlag = "0x1F"; },
         [&](const dvbs::Satellite &s) { return tp0(s).weFlag; }, 0},
        {"position 1e2", [](SatelliteEdit &s, TransponderEdit &) { s.position = "1e2"; },
         [](const dvbs::Satellite &s) { return s.position; }, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // One satellite without transponders. The case's satellite is added as number 1, and its
        // transponder is added to that satellite, so the readings of both edits are tested.
        auto images = imagesOf(shaped({0}));
        SatelliteEdit sat;
        sat.position = "19.2";
        TransponderEdit tp;
        tp.frequency = "11000000";
        tp.symbolRate = "27500000";
        tp.satellitePosition = "19.2";
        c.set(sat, tp);
        ASSERT_FALSE(addSatellite(images.refs(), sat).change.empty());
        ASSERT_FALSE(addTransponder(images.refs(), 1, tp).change.empty());
        EXPECT_EQ(c.stored(dvbs::parse(images.dvbs).satellites.at(1)), c.expected);
    }
}

// --- Update SAT --------------------------------------------------------------

TEST(UpdateSatellite, RewritesTheOwnedBytesInPlaceAndKeepsTheRest)
{
    struct Case {
        const char *what;
        int motor;
        const char *motorText;
        std::uint16_t storedMotorPos;
    };
    // With motor code 1 the typed position 77 is stored; with any other motor code the position
    // bytes become 0.
    const Case cases[] = {{"DiSEqC 1.2 keeps the typed position", 1, "77", 77},
                          {"any other motor setting zeroes it", 2, "77", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto images = imagesOf(shaped({2, 1, 3}));
        // Bytes of the record the update keeps.
        const std::size_t r = 36 + 32 * 1;
        // Marks nine bytes of record 1 with 0xA0 plus their offset, so the comparison shows which
        // of them the update keeps.
        for (std::size_t k : {1u, 3u, 5u, 6u, 7u, 25u, 29u, 30u, 31u})
            images.ant.put8(r + k, static_cast<std::uint8_t>(0xA0 + k));
        const auto before = images;
        SatelliteEdit e;
        e.name = "Renamed";
        e.position = "30";
        e.west = true;
        e.longitude = "1234";
        e.latitude = "4321";
        e.nitSearch = 1;
        e.tsel = "12";
        e.lnbType = 8;
        e.lnbFreq = "9750";
        e.power = 0;
        e.tone22k = 1;
        e.switch12v = 1;
        e.diseqc = 5;
        e.motor = c.motor;
        e.motorPosition = c.motorText;
        std::string notice;
        // A notice string is passed so that one could be reported. It stays empty because
        // satellite 1 has an antenna record.
        const auto result = updateSatellite(images.refs(), 1, e, &notice);
        ASSERT_FALSE(result.refused()) << result.refusal;
        EXPECT_EQ(result.change.parts, unsigned(Change::Satellites | Change::Antenna));
        EXPECT_EQ(result.change.satellite, 1);
        EXPECT_TRUE(notice.empty());

        // DVBS.dat: the name field, the positions and the zeros after them;
        // no link changes, so the whole image compares.
        Bytes dvbs = before.dvbs.bytes();
        const auto c1 = satStart(before.dvbs, 1);
        // The whole 64-byte name field is zeroed before the 7 bytes of "Renamed" are written, so
        // no byte of the old name is left after it.
        std::fill_n(dvbs.begin() + static_cast<std::ptrdiff_t>(c1 + 9), 64, 0);
        std::copy_n("Renamed", 7, dvbs.begin() + static_cast<std::ptrdiff_t>(c1 + 9));
        // 16 bytes go over 108..123: -300 at 108 and at 116, and zeros at 112..115 and 120..123.
        Bytes pos(16, 0);
        le32(pos, 0, static_cast<std::uint32_t>(-300));
        le32(pos, 8, static_cast<std::uint32_t>(-300));
        std::copy(pos.begin(), pos.end(), dvbs.begin() + static_cast<std::ptrdiff_t>(c1 + 108));
        EXPECT_EQ(images.dvbs.bytes(), dvbs);

        Bytes ant = before.ant.bytes();
        // Longitude and latitude go into the file header, not into the record.
        le16(ant, 0, 1234);
        le16(ant, 2, 4321);
        ant[r + 2] = 1;
        ant[r + 4] = 12;
        // The LNB type 8 is stored as 9, written over the four bytes 8..11.
        le32(ant, r + 8, 9);
        le32(ant, r + 12, 9750);
        ant[r + 16] = 0;
        ant[r + 17] = 1;
        ant[r + 18] = 1;
        ant[r + 19] = 5;
        // le16 puts the motor code at 20 and a zero at 21.
        le16(ant, r + 20, static_cast<std::uint32_t>(c.motor));
        le16(ant, r + 22, c.storedMotorPos);
        // Of the marked bytes, 30 and 31 are expected back as zero; the others keep their marks.
        le16(ant, r + 30, 0);
        EXPECT_EQ(images.ant.bytes(), ant);
    }
}

TEST(UpdateSatellite, WithoutItsAntennaRecordWritesDvbsOnlyAndSaysSo)
{
    struct Case {
        const char *what;
        bool antennaFile;
        const char *notice;
    };
    const Case cases[] = {
        {"no antenna_list.dat", false,
         "The satellite was updated. Its antenna settings were not stored: no antenna_list.dat is loaded."},
        {"fewer records than satellites", true,
         "The satellite was updated. Its antenna settings were not stored: antenna_list.dat holds no antenna "
         "record for it."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto three = shaped({1, 1, 1});
        auto images = imagesOf(three);
        // The antenna file is built from the first two satellites only, so satellite 2 has no
        // record in it.
        if (c.antennaFile) {
            three.satellites.resize(2);
            images.ant = fx::buildAntenna(three);
        } else {
            images.ant = ByteImage();
        }
        const auto before = images;
        SatelliteEdit e;
        e.name = "Third";
        e.tsel = "999"; // not stored, so not refused
        std::string notice;
        const auto result = updateSatellite(images.refs(), 2, e, &notice);
        ASSERT_FALSE(result.refused()) << result.refusal;
        // Only DVBS.dat is reported changed. The notice names the cause, and the antenna image
        // stays byte for byte as it was.
        EXPECT_EQ(result.change.parts, unsigned(Change::Satellites));
        EXPECT_EQ(notice, c.notice);
        EXPECT_EQ(images.ant, before.ant);
        EXPECT_EQ(dvbs::parse(images.dvbs).satellites.at(2).name, "Third");
    }
}

TEST(UpdateSatellite, WithoutASelectionChangesNothing)
{
    auto images = imagesOf(shaped({1, 1}));
    const auto before = images;
    // -1 and 2, which is past the last of two satellites, both count as no selection.
    for (int s : {-1, 2}) {
        EXPECT_TRUE(updateSatellite(images.refs(), s, SatelliteEdit{}, nullptr).change.empty());
        EXPECT_TRUE(deleteSatellite(images.refs(), s).change.empty());
        EXPECT_TRUE(addTransponder(images.refs(), s, TransponderEdit{}).change.empty());
    }
    EXPECT_TRUE(updateTransponder(images.refs(), 0, -1, TransponderEdit{}).change.empty());
    // Satellite 0 holds one transponder, so index 1 selects none, and satellite 1's second
    // transponder does not exist either.
    EXPECT_TRUE(updateTransponder(images.refs(), 0, 1, TransponderEdit{}).change.empty());
    EXPECT_TRUE(deleteTransponder(images.refs(), 1, 1).change.empty());
    EXPECT_EQ(images.dvbs, before.dvbs);
    EXPECT_EQ(images.ant, before.ant);
}

// --- Del Sat -----------------------------------------------------------------

// The DVBS.dat and antenna_list.dat a delete of satellite s leaves, built
// from the blocks before it.
Images expectedAfterDelete(const Images &before, int s)
{
    // Built from the blocks before the delete, not from the edit's own output.
    const auto blocks = satelliteBlocks(before.dvbs);
    Bytes dvbs = before.dvbs.bytes();
    const auto &gone = blocks.at(static_cast<std::size_t>(s));
    erase(dvbs, gone.start, gone.stop - gone.start);
    le16(dvbs, 0, static_cast<std::uint32_t>(blocks.size() - 1));
    // The first block starts at 128. Each remaining block gets its new place as its index byte,
    // and the walk steps by the size of the block now standing there: old block i before s, old
    // block i + 1 from s on. For tps {2, 1, 0}, deleting 0 puts index 0 at 128 and index 1 at 128
    // + 124 + 36 = 288.
    std::size_t c = 128;
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        dvbs.at(c + 8) = static_cast<std::uint8_t>(i);
        c += 124 + 36 * static_cast<std::size_t>(blocks[i < static_cast<std::size_t>(s) ? i : i + 1].tpCount);
    }
    // Record s is cut and 32 zero bytes are appended, so the size stays. The count drops by one,
    // the freed last slot gets the blank record, and every remaining slot is numbered by its place
    // as a whole 16-bit value. This expects satellite s to have a record.
    Bytes ant = before.ant.bytes();
    const std::size_t count = before.ant.u16(28);
    erase(ant, 36 + 32 * static_cast<std::size_t>(s), 32);
    ant.insert(ant.end(), 32, 0);
    le16(ant, 28, static_cast<std::uint32_t>(count - 1));
    std::copy(kBlankAntenna.begin(), kBlankAntenna.end(), ant.begin() + static_cast<std::ptrdiff_t>(36 + 32 * (count - 1)));
    for (std::size_t k = 0; k + 1 < count; ++k)
        le16(ant, 36 + 32 * k, static_cast<std::uint32_t>(k));
    return {ByteImage(dvbs), ByteImage(ant)};
}

TEST(DeleteSatellite, CutsTheBlockAndItsAntennaRecordAndNumbersTheRestByPlace)
{
    // shrink is what DVBS.dat loses: 124 plus 36 per transponder of the deleted satellite.
    // selected is the satellite reported afterwards: deleting the last of three selects 1, and any
    // other delete keeps the same number.
    struct Case {
        std::vector<int> tps;
        int s;
        int selected;
        std::size_t shrink;
    };
    const Case cases[] = {
        {{2, 1, 0}, 0, 0, 124 + 72}, // the worked example
        {{2, 1, 0}, 2, 1, 124}, // the last: only its own block goes
        {{2, 1, 0}, 1, 1, 124 + 36},
        {{3, 0, 4, 1}, 2, 2, 124 + 144},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "delete " << c.s << " of " << c.tps.size());
        auto images = imagesOf(shaped(c.tps));
        const auto before = images;
        const auto result = deleteSatellite(images.refs(), c.s);
        ASSERT_FALSE(result.refused());
        EXPECT_EQ(result.change.parts, unsigned(Change::Satellites | Change::Antenna));
        EXPECT_EQ(result.change.satellite, c.selected);
        EXPECT_EQ(images.dvbs.size(), before.dvbs.size() - c.shrink);
        const auto expected = expectedAfterDelete(before, c.s);
        expectDvbs(images.dvbs, expected.dvbs.bytes());
        EXPECT_EQ(images.ant, expected.ant);
        // The antenna image keeps its size, since a blank record fills the slot that was freed.
        EXPECT_EQ(images.ant.size(), before.ant.size());

        const auto sats = dvbs::parse(images.dvbs).satellites;
        const auto records = antenna::parse(images.ant).records;
        ASSERT_EQ(records.size(), sats.size());
        for (std::size_t i = 0; i < sats.size(); ++i) {
            EXPECT_EQ(sats[i].index, i);
            EXPECT_EQ(records[i].netIndex, i);
            // Still each satellite's own settings.
            const std::size_t was = i < static_cast<std::size_t>(c.s) ? i : i + 1;
            EXPECT_EQ(sats[i].name, "Sat " + std::to_string(was));
            EXPECT_EQ(records[i].diseqc, was + 1);
        }
    }
}

// Every record within the count is numbered by its place as a whole 16-bit
// value, the blank ones that Add Sat put between too.
TEST(DeleteSatellite, NumbersEveryRecordWholeTheBlankOnesToo)
{
    // Five satellites give five antenna records. DVBS.dat is then rebuilt from the first three, so
    // the antenna file holds two records more than there are satellites.
    auto five = shaped({1, 2, 1, 0, 0});
    auto images = imagesOf(five);
    five.satellites.resize(3);
    images.dvbs = fx::buildDvbs(five);
    Bytes ant = images.ant.bytes();
    for (std::size_t slot : {3u, 4u})
        std::copy(kBlankAntenna.begin(), kBlankAntenna.end(), ant.begin() + static_cast<std::ptrdiff_t>(36 + 32 * slot));
    le16(ant, 36 + 32 * 2, 0x0302); // a number with a high byte
    images.ant = ByteImage(ant);
    // Deleting either 0 or 2 must renumber all four remaining slots as whole values, including the
    // one that held 0x0302 and the blank ones.
    for (int s : {0, 2}) {
        SCOPED_TRACE(s);
        auto edited = images;
        ASSERT_FALSE(deleteSatellite(edited.refs(), s).change.empty());
        const auto expected = expectedAfterDelete(images, s);
        EXPECT_EQ(edited.ant, expected.ant);
        EXPECT_EQ(edited.ant.u16(28), 4);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(edited.ant.u16(36 + 32 * k), k);
        EXPECT_EQ(edited.ant.u16(36 + 32 * 4), 0xFFFF); // the blank record after them
    }
}

TEST(DeleteSatellite, KeepsTheLastSatelliteAndOtherSatellitesAntennaRecords)
{
    {
        auto images = imagesOf(shaped({3}));
        const auto before = images;
        // The only satellite cannot be deleted: the change is empty, and no byte moves in either
        // image.
        EXPECT_TRUE(deleteSatellite(images.refs(), 0).change.empty());
        EXPECT_EQ(images.dvbs, before.dvbs);
        EXPECT_EQ(images.ant, before.ant);
    }
    {
        // Satellite 2 has no antenna record: records 0 and 1 stay.
        auto three = shaped({1, 2, 1});
        auto images = imagesOf(three);
        three.satellites.resize(2);
        images.ant = fx::buildAntenna(three);
        const auto before = images;
        const auto result = deleteSatellite(images.refs(), 2);
        EXPECT_EQ(result.change.parts, unsigned(Change::Satellites));
        EXPECT_EQ(images.ant, before.ant);
        EXPECT_EQ(dvbs::parse(images.dvbs).satellites.size(), 2u);
    }
}

// The numbers of the records that stay are whole 16-bit values by place,
// blank records too; a satellite without a record leaves antenna_list.dat
// as it was, since no later satellite has a record to move.
TEST(DeleteSatellite, NumbersEveryRemainingRecordWholeAndPassesOverSatellitesWithoutOne)
{
    {
        // Four satellites and four records. Record 2 is made blank, and records 1 and 3 get
        // numbers with a high byte, so that renumbering has to write both bytes.
        auto images = imagesOf(shaped({1, 1, 1, 0}));
        auto &ant = images.ant.bytes();
        std::copy(kBlankAntenna.begin(), kBlankAntenna.end(), ant.begin() + 36 + 32 * 2); // 0xFFFF
        images.ant.put16(36 + 32 * 1, 0x0301);
        images.ant.put16(36 + 32 * 3, 0x0102);
        const auto before = images;
        ASSERT_FALSE(deleteSatellite(images.refs(), 0).change.empty());
        EXPECT_EQ(images.ant, expectedAfterDelete(before, 0).ant);
        const auto records = antenna::parse(images.ant).records;
        ASSERT_EQ(records.size(), 3u);
        for (std::size_t k = 0; k < records.size(); ++k)
            EXPECT_EQ(records[k].netIndex, k);
    }
    // With only record 0 present, deleting satellite 1 or 2 leaves antenna_list.dat as it was, and
    // only DVBS.dat is reported changed.
    for (int s : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "satellite " << s << " of three, one antenna record");
        auto three = shaped({1, 2, 1});
        auto images = imagesOf(three);
        three.satellites.resize(1);
        images.ant = fx::buildAntenna(three);
        const auto before = images;
        const auto result = deleteSatellite(images.refs(), s);
        EXPECT_EQ(result.change.parts, unsigned(Change::Satellites));
        EXPECT_EQ(images.ant, before.ant);
        expectDvbs(images.dvbs, expectedAfterDelete(before, s).dvbs.bytes());
    }
}

// --- Transponders ------------------------------------------------------------

TransponderEdit sampleTransponder()
{
    TransponderEdit t;
    // The fraction ".9" is dropped, so this is stored as 12603000.
    t.frequency = "12603000.9";
    t.nid = "40000";
    t.tid = "1101";
    t.symbolRate = "27500000";
    t.fec = 9;
    t.pol = 1;
    t.weFlag = "3";
    t.pilot = 1;
    t.system = 1;
    t.modulation = 1; // "8PSK", stored as 2
    t.satellitePosition = "19.2";
    return t;
}

// The record the table gives for sampleTransponder().
Bytes sampleRecord()
{
    Bytes r(36, 0);
    // 0x33 fills the link bytes, which expectLinked requires the edit to overwrite.
    std::fill_n(r.begin(), 8, 0x33);
    // Offsets: frequency 8, NID 12, TID 14, symbol rate 20, FEC 24, polarization 25, we flag 26,
    // pilot 27, position 28, system 33, modulation 34.
    le32(r, 8, 12603000);
    le16(r, 12, 40000);
    le16(r, 14, 1101);
    r[16] = 2;
    le32(r, 20, 27500000);
    r[24] = 9;
    r[25] = 1;
    r[26] = 3;
    r[27] = 1;
    le32(r, 28, 192); // C0 00 00 00: the satellite's fields
    r[33] = 1;
    r[34] = 2;
    return r;
}

TEST(Transponders, AddInsertsAfterTheSatellitesLastAndMovesTheRest)
{
    struct Case {
        std::vector<int> tps;
        int s;
    };
    // The three cases put the new record right after the satellite record, after an existing last
    // transponder, and at the very end of the image.
    const Case cases[] = {
        {{2, 0, 1}, 1}, // none yet: right after the satellite record
        {{2, 0, 1}, 0},
        {{2, 0, 1}, 2}, // the last satellite: at the end of the image
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.s);
        auto images = imagesOf(shaped(c.tps));
        const auto before = images;
        const auto result = addTransponder(images.refs(), c.s, sampleTransponder());
        ASSERT_FALSE(result.refused()) << result.refusal;
        EXPECT_EQ(result.change.parts, unsigned(Change::Satellites));
        EXPECT_EQ(result.change.satellite, c.s);

        // Expected: the record inserted at the block's stop and the 16-bit count at start + 76
        // raised by one. The antenna file is untouched, and only Satellites is reported.
        const auto block = satelliteBlocks(before.dvbs).at(static_cast<std::size_t>(c.s));
        Bytes dvbs = before.dvbs.bytes();
        insert(dvbs, block.stop, sampleRecord());
        le16(dvbs, block.start + 76, static_cast<std::uint32_t>(block.tpCount + 1));
        expectDvbs(images.dvbs, dvbs);
        EXPECT_EQ(images.ant, before.ant);
    }
}

TEST(Transponders, TheFrequencyFractionIsDroppedAndThePositionIsTheSatellites)
{
    // "9.9" is stored as 9, "30.0" west as -300 tenths, and modulation index 0 as code 1.
    auto images = imagesOf(shaped({0}));
    auto t = sampleTransponder();
    t.frequency = "9.9";
    t.satellitePosition = "30.0";
    t.west = true;
    t.modulation = 0;
    ASSERT_FALSE(addTransponder(images.refs(), 0, t).change.empty());
    const auto tp = dvbs::parse(images.dvbs).satellites.at(0).transponders.at(0);
    EXPECT_EQ(tp.frequency, 9);
    EXPECT_EQ(tp.position, -300);
    EXPECT_EQ(tp.modulation, 1);
}

TEST(Transponders, UpdateRewritesInPlaceAndDeleteCloses)
{
    auto images = imagesOf(shaped({2, 3, 1}));
    const auto before = images;
    const auto block = satelliteBlocks(before.dvbs).at(1);
    // Transponder 1 of satellite 1, the second of its three records.
    const auto p = block.start + 124 + 36;

    // An update overwrites the 36 bytes in place; the image keeps its size.
    ASSERT_FALSE(updateTransponder(images.refs(), 1, 1, sampleTransponder()).change.empty());
    Bytes updated = before.dvbs.bytes();
    const auto record = sampleRecord();
    std::copy(record.begin(), record.end(), updated.begin() + static_cast<std::ptrdiff_t>(p));
    expectDvbs(images.dvbs, updated);

    // The expected bytes are the original image with record p cut, so the updated bytes leave with
    // it; the count goes from 3 to 2.
    const auto result = deleteTransponder(images.refs(), 1, 1);
    ASSERT_FALSE(result.change.empty());
    EXPECT_EQ(result.change.satellite, 1);
    Bytes deleted = before.dvbs.bytes();
    erase(deleted, p, 36);
    le16(deleted, block.start + 76, 2);
    expectDvbs(images.dvbs, deleted);
    EXPECT_EQ(images.ant, before.ant);

    // The only transponder of a satellite: the count goes to 0.
    ASSERT_FALSE(deleteTransponder(images.refs(), 2, 0).change.empty());
    EXPECT_EQ(dvbs::parse(images.dvbs).satellites.at(2).tpCount, 0);
}

TEST(Transponders, The256thOfASatelliteIsRefused)
{
    // Satellite 0 already holds 255 transponders, the most a satellite takes, while satellite 1
    // holds one and accepts another.
    auto images = imagesOf(shaped({255, 1}));
    const auto before = images;
    const auto result = addTransponder(images.refs(), 0, sampleTransponder());
    EXPECT_EQ(result.refusal, "MAX Transponders of one Satellite (255) !!!");
    EXPECT_EQ(images.dvbs, before.dvbs);
    ASSERT_FALSE(addTransponder(images.refs(), 1, sampleTransponder()).change.empty());
    // A count is written whole.
    ASSERT_FALSE(deleteTransponder(images.refs(), 0, 254).change.empty());
    // Satellite 0's block starts at 128, so its count sits at 204, and 255 - 1 is 254.
    EXPECT_EQ(images.dvbs.u16(128 + 76), 254);
}

// --- Round trip --------------------------------------------------------------

TEST(SatelliteEdits, WhatIsAddedReadsBackAsItWasTyped)
{
    auto images = imagesOf(shaped({1}));
    SatelliteEdit s;
    s.name = "Eutelsat 7\xB0" "E"; // single-byte text above 0x7F
    s.position = "7.0";
    s.nitSearch = 1;
    s.tsel = "3";
    s.lnbType = 8;
    s.lnbFreq = "10750";
    s.power = 0;
    s.tone22k = 1;
    s.switch12v = 1;
    s.combination = true;
    s.diseqc = 32;
    s.committed = 2;
    s.uncommitted = 5;
    s.order = 1;
    s.motor = 1;
    s.motorPosition = "12";
    ASSERT_FALSE(addSatellite(images.refs(), s).change.empty());
    auto t1 = sampleTransponder();
    // The transponders take the satellite's position, so both read back as "7.0".
    t1.satellitePosition = s.position;
    auto t2 = t1;
    t2.frequency = "10714000";
    t2.fec = 0;
    t2.pol = 0;
    t2.system = 0;
    t2.modulation = 0;
    t2.pilot = 0;
    ASSERT_FALSE(addTransponder(images.refs(), 1, t1).change.empty());
    ASSERT_FALSE(addTransponder(images.refs(), 1, t2).change.empty());

    const auto tables = dvbs::parse(images.dvbs);
    ASSERT_TRUE(tables.problem.empty());
    const auto &sat = tables.satellites.at(1);
    // The 70 tenths are formatted back as "7.0", with east as index 0.
    const auto f = satelliteFields(sat);
    EXPECT_EQ(f.name, s.name);
    EXPECT_EQ(f.position, "7.0");
    EXPECT_EQ(f.eastWest.index, 0);
    // Record 1 belongs to the new satellite. Committed 2 reads back as "Switch C", uncommitted 5
    // as "Switch 6", and order 1 as "Uncomm/Commit".
    const auto a = antennaFields(antenna::parse(images.ant).records.at(1));
    EXPECT_EQ(a.netIndex, "1");
    EXPECT_EQ(a.nitSearch.index, 1);
    EXPECT_EQ(a.tsel, "3");
    EXPECT_EQ(a.lnbType.text, "USER DEF.");
    EXPECT_EQ(a.lnbFreq, "10750");
    EXPECT_EQ(a.power.index, 0);
    EXPECT_EQ(a.tone22k.index, 1);
    EXPECT_EQ(a.switch12v.index, 1);
    EXPECT_EQ(a.diseqc.text, "Combination");
    EXPECT_TRUE(a.switchesEnabled);
    EXPECT_EQ(a.committed.text, "Switch C");
    EXPECT_EQ(a.uncommitted.text, "Switch 6");
    EXPECT_EQ(a.order.text, "Uncomm/Commit");
    EXPECT_EQ(a.motor.text, "DiSEqC 1.2");
    EXPECT_EQ(a.motorPosition, "12");

    ASSERT_EQ(sat.transponders.size(), 2u);
    // FEC 9 reads back as "9/10", polarization 1 as "V", system 1 as "DVB-S2", and modulation 1,
    // stored as 2, as "8PSK".
    const auto x = transponderFields(sat.transponders[0]);
    EXPECT_EQ(x.frequency, "12603000");
    EXPECT_EQ(x.nid, "40000");
    EXPECT_EQ(x.tid, "1101");
    EXPECT_EQ(x.symbolRate, "27500000");
    EXPECT_EQ(x.fec.text, "9/10");
    EXPECT_EQ(x.pol.text, "V");
    EXPECT_EQ(x.weFlag, "3");
    EXPECT_EQ(x.pilot.text, "1");
    EXPECT_EQ(x.system.text, "DVB-S2");
    EXPECT_EQ(x.modulation.text, "8PSK");
    EXPECT_EQ(x.position, "7.0");
    const auto y = transponderFields(sat.transponders[1]);
    EXPECT_EQ(y.frequency, "10714000");
    EXPECT_EQ(y.fec.text, "Auto");
    EXPECT_EQ(y.system.text, "DVB-S");
    EXPECT_EQ(y.modulation.text, "QPSK");
}

TEST(SatelliteEdits, CodesOutsideTheListsGoBackAsTheyWere)
{
    // A record with codes no list holds: what the page shows of them, typed
    // back unchanged, stores the same bytes.
    fx::Set set = shaped({1});
    auto &a = set.satellites[0].antenna;
    a.lnbType = 0;
    a.nitSearch = 7;
    a.motor = 5; // a combination without an order
    a.diseqc = 0x41; // no fifth committed switch
    auto &t = set.satellites[0].transponders[0];
    t.fec = 12;
    t.modulation = 4;
    t.system = 3;
    auto images = imagesOf(set);
    const auto before = images;
    const auto sat = dvbs::parse(images.dvbs).satellites.at(0);
    const auto af = antennaFields(antenna::parse(images.ant).records.at(0));
    // Index -1 marks a code no list holds; the field then shows the bare number.
    EXPECT_EQ(af.lnbType.index, -1);
    EXPECT_EQ(af.lnbType.text, "0");
    EXPECT_EQ(af.order.text, "0");
    EXPECT_EQ(af.motor.text, "5");
    EXPECT_EQ(af.committed.text, "4");

    SatelliteEdit s;
    s.name = sat.name;
    s.position = satelliteFields(sat).position;
    // The expected image changes only the LNB frequency, so these two values must equal what the
    // fixture's header already holds.
    s.longitude = "209";
    s.latitude = "420";
    s.nitSearch = af.nitSearch.value;
    s.tsel = af.tsel;
    s.lnbType = af.lnbType.value;
    s.lnbFreq = af.lnbFreq;
    s.power = af.power.value;
    s.tone22k = af.tone22k.value;
    s.switch12v = af.switch12v.value;
    s.diseqc = af.diseqc.value;
    s.combination = af.switchesEnabled;
    s.committed = af.committed.value;
    s.uncommitted = af.uncommitted.value;
    s.order = af.order.value;
    s.motor = af.motor.value;
    s.motorPosition = af.motorPosition;
    ASSERT_FALSE(updateSatellite(images.refs(), 0, s, nullptr).change.empty());
    // The LNB frequency of a type other than "USER DEF." is its code again.
    Bytes ant = before.ant.bytes();
    // LNB type 0 stores code 0, so record 0's frequency field at 36 + 12 becomes 0.
    le32(ant, 36 + 12, 0);
    EXPECT_EQ(images.ant.bytes(), ant);

    const auto tf = transponderFields(sat.transponders.at(0));
    EXPECT_EQ(tf.fec.text, "12");
    EXPECT_EQ(tf.modulation.text, "4");
    TransponderEdit e;
    e.frequency = tf.frequency;
    e.nid = tf.nid;
    e.tid = tf.tid;
    e.symbolRate = tf.symbolRate;
    e.fec = tf.fec.value;
    e.pol = tf.pol.value;
    e.weFlag = tf.weFlag;
    e.pilot = tf.pilot.value;
    e.system = tf.system.value;
    e.modulation = tf.modulation.value;
    e.satellitePosition = tf.position;
    e.west = tf.eastWest.index == 1;
    // The transponder goes back as the page shows it, and its FEC 12, modulation 4 and system 3
    // are stored unchanged.
    ASSERT_FALSE(updateTransponder(images.refs(), 0, 0, e).change.empty());
    const auto again = dvbs::parse(images.dvbs).satellites.at(0).transponders.at(0);
    EXPECT_EQ(again.fec, 12);
    EXPECT_EQ(again.modulation, 4);
    EXPECT_EQ(again.system, 3);
}

} // namespace
