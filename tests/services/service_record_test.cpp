/*
 * Tests for the service properties dialog's write-back into the all_channel image. They cover how
 * typed numbers are read, which record bytes an edit writes, which edits are refused, what values
 * the dialog opens with, and the lock and HD flag commands. Each case loads a fresh copy of the
 * edit set through Loaded, edits the values that shownValues gives, and builds the expected image
 * by patching record-relative offsets into a copy of the loaded bytes. Whole images are compared,
 * so a write outside the listed fields fails the case as surely as a wrong value.
 */
#include "core/allch_format.h"
#include "services/service_edit.h"
#include "services/service_record.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kestrovan;
using namespace kestrovan::services;
using kestrovan::test::editSet;
using kestrovan::test::loadEditSet;
namespace fx = kestrovan::fixture;
namespace rec = kestrovan::allch::rec;

namespace {

// One expected write: `bytes` laid down from `at`, which is one of the rec:: offsets inside a
// service record, not a file offset.
struct Patch {
    std::size_t at; // record offset
    std::vector<std::uint8_t> bytes;
};

// Little-endian, as the record stores its 16-bit fields: 0x0102 gives {0x02, 0x01}.
std::vector<std::uint8_t> le16(std::uint16_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

// Little-endian 32-bit: 0x80000000 gives {0x00, 0x00, 0x00, 0x80}.
std::vector<std::uint8_t> le32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// The 96-byte name field holding these bytes, zero-filled.
std::vector<std::uint8_t> nameField(const std::string &bytes)
{
    // Exactly 96 bytes whatever the input, so the patch always covers the whole field and clears
    // what a longer old name left.
    std::vector<std::uint8_t> out(96, 0);
    // The copy has no bound of its own; callers pass only short names, and the 96- and
    // 120-character cases build their vectors directly.
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

// The set loaded, with the record offsets and the values the dialog opens
// with for each service.
struct Loaded {
    // A default member initialiser, so each Loaded reloads the set from freshly built images and
    // no case sees another case's writes.
    SettingsSet set = loadEditSet(editSet());
    // Rows stand in stream order, so the EditService numbers index them directly.
    const ServiceRow &row(int service) const { return set.services.rows()[static_cast<std::size_t>(service)]; }
    std::size_t record(int service) const { return row(service).recordOffset; }
    // The dialog's opening values for that row, the starting point every edit case changes.
    ServiceValues shown(int service) const { return shownValues(set.services, row(service)); }
};

// The first offset where two images differ, or their common size.
std::size_t firstDifference(const ByteImage &a, const ByteImage &b)
{
    // Compares only the shared length, so an image that is a prefix of the other reports its own
    // size.
    const auto n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a.u8(i) != b.u8(i))
            return i;
    // Equal images also land here, so a passing case never uses this value.
    return n;
}

} // namespace

// Reading skips leading blanks, takes an optional sign, digits and an optional fraction, and stops
// at anything else, so "1e3" reads as 1 and "  42abc" as 42. floor() rounds toward minus infinity
// ("-0.5" gives -1); nearest() rounds halves to even ("2.5" gives 2, "1.5" gives 2, "-0.5" gives
// 0). A bare "-" or "." finds nothing, and an overlong number stops at 10^18.
TEST(TypedNumber, ReadsTheLeadingNumber)
{
    const struct {
        const char *text;
        bool found;
        std::int64_t floor;
        std::int64_t nearest;
    } cases[] = {
        {"42", true, 42, 42},          {"  42abc", true, 42, 42},  {"\t7 8", true, 7, 7},
        {"+5", true, 5, 5},            {"-1", true, -1, -1},       {"", false, 0, 0},
        {"abc", false, 0, 0},          {"-", false, 0, 0},         {".", false, 0, 0},
        {"11778.9", true, 11778, 11779}, {".5", true, 0, 0},       {"1.5", true, 1, 2},
        {"2.5", true, 2, 2},           {"2.51", true, 2, 3},       {"2.49", true, 2, 2},
        {"-0.5", true, -1, 0},         {"-1.5", true, -2, -2},     {"-2.0", true, -2, -2},
        {"1e3", true, 1, 1},           {"4294967295", true, 4294967295LL, 4294967295LL},
        {"99999999999999999999999999", true, 1'000'000'000'000'000LL, 1'000'000'000'000'000LL},
    };
    // Each case checks all three results, so a text that finds nothing must still give 0 for both
    // roundings.
    for (const auto &c : cases) {
        const auto n = TypedNumber::read(c.text);
        EXPECT_EQ(n.found, c.found) << c.text;
        EXPECT_EQ(n.floor(), c.floor) << c.text;
        EXPECT_EQ(n.nearest(), c.nearest) << c.text;
    }
}

// Each case edits the values the dialog opens with and lists every record
// byte that must change; the rest of the file must stay byte for byte.
TEST(ServiceWriteBack, WritesExactlyTheEditedFields)
{
    // Worked numbers in the cases below: flags 200 is 0xC8 and keeps only bits 0..6, 0x48.
    // Satellite "6.5" rounds half to even to 6 and "254.6" to 255. Frequency "-2147483648" is
    // written as its 32-bit pattern 0x80000000, and "-1.0" as 0xFFFFFFFF. The single-byte codec
    // writes é as 0xE9 and € as 0x80, and a character it cannot hold as '?'. The name length
    // counts bytes written, capped at 96.
    const struct {
        const char *what;
        int service;
        std::function<void(ServiceValues &)> edit;
        std::vector<Patch> patches;
    } cases[] = {
        {"nothing changed", test::kDas, [](ServiceValues &) {}, {}},
        {"nothing changed on an IP service", test::kIp, [](ServiceValues &) {}, {}},
        {"nothing changed on a cable service", test::kCable, [](ServiceValues &) {}, {}},
        // Codes outside the dialog's lists survive; bit 7 of the flags has
        // no box and is dropped.
        {"unknown type, polarisation and tags", test::kOdd, [](ServiceValues &) {}, {{rec::flags, {0x02}}}},
        {"name ABC", test::kDas, [](ServiceValues &v) { v.name = u"ABC"; },
         {{rec::name, nameField("ABC")}, {rec::nameLength, le16(3)}}},
        {"empty name", test::kDas, [](ServiceValues &v) { v.name.clear(); },
         {{rec::name, nameField("")}, {rec::nameLength, le16(0)}}},
        {"a name of 96 characters fills the field", test::kDas,
         [](ServiceValues &v) { v.name = std::u16string(96, u'x'); },
         {{rec::name, std::vector<std::uint8_t>(96, 'x')}, {rec::nameLength, le16(96)}}},
        {"a longer name is cut to the field", test::kDas,
         [](ServiceValues &v) { v.name = std::u16string(120, u'y'); },
         {{rec::name, std::vector<std::uint8_t>(96, 'y')}, {rec::nameLength, le16(96)}}},
        {"single-byte codec", test::kDas, [](ServiceValues &v) { v.name = u"Caf\u00E9 \u20AC \u0416"; },
         {{rec::name, nameField("Caf\xE9 \x80 ?")}, {rec::nameLength, le16(8)}}},
        {"frequency rounds down", test::kDas, [](ServiceValues &v) { v.frequency = "12345.9"; },
         {{rec::frequency, le32(12345)}}},
        {"a negative frequency as the list shows 2^31 and more", test::kDas,
         [](ServiceValues &v) { v.frequency = "-2147483648"; }, {{rec::frequency, le32(0x80000000u)}}},
        {"the largest frequency", test::kDas, [](ServiceValues &v) { v.frequency = "4294967295"; },
         {{rec::frequency, le32(0xFFFFFFFFu)}}},
        {"the whole negative number -1", test::kDas, [](ServiceValues &v) { v.frequency = "-1.0"; },
         {{rec::frequency, le32(0xFFFFFFFFu)}}},
        {"a fraction of the largest frequency dropped", test::kDas,
         [](ServiceValues &v) { v.frequency = "4294967295.9"; }, {{rec::frequency, le32(0xFFFFFFFFu)}}},
        {"an exponent is not read", test::kDas,
         [](ServiceValues &v) {
             // The exponent ends the number, so 1 is written, not 10000.
             v.frequency = "1e4";
             // The same holds for a capital E: SID 2.
             v.sid = "2E3";
         },
         {{rec::frequency, le32(1)}, {rec::sid, le16(2)}}},
        {"IP address octets, least significant first", test::kIp,
         [](ServiceValues &v) { v.ipOctets = std::array<std::string, 4>{"1", "2", "3", "4"}; },
         {{rec::frequency, {1, 2, 3, 4}}}},
        {"TID, NID and SID", test::kDas,
         [](ServiceValues &v) {
             v.tid = "65535";
             // Leading blanks and trailing text give 42; "abc" below finds no number and writes 0.
             v.nid = "  42abc";
             v.sid = "abc";
         },
         {{rec::tid, le16(65535)}, {rec::nid, le16(42)}, {rec::sid, le16(0)}}},
        {"PIDs and tags", test::kDas,
         [](ServiceValues &v) {
             v.pmt = "100";
             // PID fields take the floor, so 101.7 writes 101.
             v.pcr = "101.7";
             v.vpid = "0";
             v.apid = "8191";
             v.txt = "600";
             v.videoTag = "27";
             v.audioTag = "4";
         },
         {{rec::pmt, le16(100)}, {rec::pcr, le16(101)}, {rec::vpid, le16(0)}, {rec::apid, le16(8191)},
          {rec::txt, le16(600)}, {rec::videoTag, le16(27)}, {rec::audioTag, le16(4)}}},
        {"empty VPID and TXT mean none", test::kRadio,
         [](ServiceValues &v) {
             // An empty or blank VPID or TXT writes 65535, not 0.
             v.vpid = "";
             v.txt = "  ";
         },
         {{rec::vpid, le16(65535)}, {rec::txt, le16(65535)}}},
        {"flags: seven bits, the byte at +185 stays", test::kDas, [](ServiceValues &v) { v.flags = 200; },
         {{rec::flags, {0x48}}}},
        {"flags below 0 write 0", test::kDas, [](ServiceValues &v) { v.flags = -3; }, {{rec::flags, {0}}}},
        {"satellite: low byte only, rounded to nearest", test::kDas, [](ServiceValues &v) { v.satellite = "6.5"; },
         {{rec::satellite, {6}}}},
        {"satellite 254.6", test::kDas, [](ServiceValues &v) { v.satellite = "254.6"; }, {{rec::satellite, {255}}}},
        {"a satellite number no satellite has stays with a new name", test::kOdd,
         [](ServiceValues &v) { v.name = u"Odd One"; },
         {{rec::name, nameField("Odd One")}, {rec::nameLength, le16(7)}, {rec::flags, {0x02}}}},
        {"polarisation: low byte", test::kDas, [](ServiceValues &v) { v.pol = 1; }, {{rec::pol, {1}}}},
        {"polarisation chosen on an unknown one", test::kOdd,
         [](ServiceValues &v) {
             // The dialog opens an unknown polarisation as -1; picking 0 writes it. flags stays 2
             // because bit 7 of Odd's 0x82 has no box.
             v.pol = 0;
             v.flags = 2;
         },
         {{rec::pol, {0}}, {rec::flags, {0x02}}}},
        {"satellite service to radio", test::kDas, [](ServiceValues &v) { v.type = 1; }, {{rec::typeWord, le16(0x0102)}}},
        {"cable service to radio", test::kCable, [](ServiceValues &v) { v.type = 1; },
         {{rec::typeWord, le16(2818)}}},
        {"radio to TV", test::kRadio, [](ServiceValues &v) { v.type = 0; }, {{rec::typeWord, le16(0x0101)}}},
        {"IP service to radio", test::kIp, [](ServiceValues &v) { v.type = 1; }, {{rec::typeWord, le16(0x0402)}}},
        {"unknown type to TV", test::kOdd,
         [](ServiceValues &v) {
             // The type word's low byte is 1 for TV and 2 for radio. Its high byte holds the
             // source: Das radio gives 0x0102, cable keeps 11 (2818 is 0x0B02), IP keeps 4, and
             // Odd's source 5 becomes 1 here.
             v.type = 0;
             v.flags = 2;
         },
         {{rec::typeWord, le16(0x0101)}, {rec::flags, {0x02}}}},
        {"terrestrial by the satellite name", test::kDas,
         [](ServiceValues &v) {
             // Naming the terrestrial source by satellite name sets the high byte to 2, giving
             // 0x0202 for radio.
             v.satelliteName = "DVB-Terrestrial";
             v.type = 1;
         },
         {{rec::typeWord, le16(0x0202)}}},
        {"the source names compare exactly", test::kDas,
         [](ServiceValues &v) {
             // "DVB-cable" differs in case from the cable source name, so the high byte stays the
             // satellite's 1.
             v.satelliteName = "DVB-cable";
             v.type = 1;
         },
         {{rec::typeWord, le16(0x0102)}}},
    };
    for (const auto &c : cases) {
        // A fresh load per case keeps earlier cases' writes out of this one.
        const Loaded loaded;
        auto values = loaded.shown(c.service);
        c.edit(values);
        const auto l = loaded.record(c.service);
        // Only the listed patches may differ from the loaded bytes; everything else, the rest of
        // the record included, must stay as loaded.
        auto expected = loaded.set.allCh;
        for (const auto &p : c.patches)
            for (std::size_t i = 0; i < p.bytes.size(); ++i)
                expected.put8(l + p.at + i, p.bytes[i]);
        auto image = loaded.set.allCh;
        // Writes in place at record offset l and returns a problem only when a value does not fit.
        const auto problem = writeServiceRecord(image, l, values);
        EXPECT_FALSE(problem) << c.what << ": " << (problem ? problem->message : "");
        // The offset is reported relative to the record start; a negative one means a write landed
        // before the record.
        EXPECT_TRUE(image == expected) << c.what << ": first difference at record offset "
                                       << static_cast<long long>(firstDifference(image, expected))
                                              - static_cast<long long>(l);
    }
}

TEST(ServiceWriteBack, RefusesNumbersThatDoNotFitAndWritesNothing)
{
    // Each case names the field the refusal must point at and the caption quoted in its message,
    // spelt as the dialog spells it. Satellite "255.5" rounds half to even to 256 and "-0.6" to
    // -1, so both lie outside 0..255. An IP octet must lie in 0..255 after rounding.
    const struct {
        int service;
        std::function<void(ServiceValues &)> edit;
        ServiceField field;
        const char *caption;
    } cases[] = {
        {test::kDas, [](ServiceValues &v) { v.tid = "65536"; }, ServiceField::Tid, "\"TID\""},
        {test::kDas, [](ServiceValues &v) { v.tid = "-1"; }, ServiceField::Tid, "\"TID\""},
        {test::kIp, [](ServiceValues &v) { v.tid = "70000"; }, ServiceField::Tid, "\"PORT\""},
        {test::kDas, [](ServiceValues &v) { v.nid = "99999999999999999999999"; }, ServiceField::Nid, "\"NID\""},
        {test::kDas, [](ServiceValues &v) { v.sid = "65536.2"; }, ServiceField::Sid, "\"SID\""},
        {test::kDas, [](ServiceValues &v) { v.vpid = "-0.5"; }, ServiceField::Vpid, "\"video_pid\""},
        {test::kDas, [](ServiceValues &v) { v.txt = "65536"; }, ServiceField::Txt, "\"TXT.PID\""},
        {test::kDas, [](ServiceValues &v) { v.videoTag = "70000"; }, ServiceField::VideoTag, "\"video_tag\""},
        {test::kDas, [](ServiceValues &v) { v.audioTag = "-4"; }, ServiceField::AudioTag, "\"audio_tag\""},
        {test::kDas, [](ServiceValues &v) { v.pmt = "65536"; }, ServiceField::Pmt, "\"pmt_pid\""},
        {test::kDas, [](ServiceValues &v) { v.pcr = "-1"; }, ServiceField::Pcr, "\"pcr_pid\""},
        {test::kDas, [](ServiceValues &v) { v.apid = "1000000"; }, ServiceField::Apid, "\"audio_pid\""},
        {test::kDas, [](ServiceValues &v) { v.frequency = "4294967296"; }, ServiceField::Frequency, "\"Freqfency\""},
        {test::kDas, [](ServiceValues &v) { v.frequency = "-2147483649"; }, ServiceField::Frequency, "\"Freqfency\""},
        // The list shows whole numbers: a negative fraction is no value the
        // list shows, and with its fraction dropped it lies below 0.
        {test::kDas, [](ServiceValues &v) { v.frequency = "-0.5"; }, ServiceField::Frequency, "\"Freqfency\""},
        {test::kDas, [](ServiceValues &v) { v.frequency = "-1.5"; }, ServiceField::Frequency, "\"Freqfency\""},
        {test::kIp, [](ServiceValues &v) { (*v.ipOctets)[1] = "-0.5"; }, ServiceField::IpAddress, "\"IP Adress\""},
        {test::kIp, [](ServiceValues &v) { (*v.ipOctets)[2] = "256"; }, ServiceField::IpAddress, "\"IP Adress\""},
        {test::kIp, [](ServiceValues &v) { (*v.ipOctets)[0] = "-1"; }, ServiceField::IpAddress, "\"IP Adress\""},
        {test::kDas, [](ServiceValues &v) { v.satellite = "255.5"; }, ServiceField::Satellite, "\"Satelitte\""},
        {test::kDas, [](ServiceValues &v) { v.satellite = "-0.6"; }, ServiceField::Satellite, "\"Satelitte\""},
        {test::kDas, [](ServiceValues &v) { v.satellite = "300"; }, ServiceField::Satellite, "\"Satelitte\""},
    };
    for (const auto &c : cases) {
        const Loaded loaded;
        auto values = loaded.shown(c.service);
        values.name = u"Changed"; // a good field beside the bad one is not written either
        c.edit(values);
        auto image = loaded.set.allCh;
        const auto problem = writeServiceRecord(image, loaded.record(c.service), values);
        // A refusal must name the bad field, quote its caption and leave the image exactly as
        // loaded.
        ASSERT_TRUE(problem) << c.caption;
        EXPECT_EQ(problem->field, c.field) << c.caption;
        EXPECT_NE(problem->message.find(c.caption), std::string::npos) << problem->message;
        EXPECT_TRUE(image == loaded.set.allCh) << c.caption;
        // The check alone, without an image, finds the same field.
        EXPECT_EQ(checkServiceValues(values)->field, c.field);
    }
    auto values = Loaded().shown(test::kDas);
    values.tid = "70000";
    EXPECT_EQ(checkServiceValues(values)->message,
              "The number in \"TID\" does not fit the field: enter a number from 0 to 65535.");
    // -0.4 rounds to 0, which fits.
    values = Loaded().shown(test::kDas);
    values.satellite = "-0.4";
    EXPECT_FALSE(checkServiceValues(values));
}

TEST(ServiceWriteBack, OpensWithTheRowsValues)
{
    const Loaded loaded;
    auto v = loaded.shown(test::kDas);
    EXPECT_EQ(v.name, u"Das Erste HD");
    EXPECT_EQ(v.satelliteName, "Astra 19.2E");
    EXPECT_FALSE(v.satellite); // the record keeps its own
    EXPECT_EQ(v.frequency, "11836");
    EXPECT_FALSE(v.ipOctets);
    EXPECT_EQ(v.type, 0);
    EXPECT_EQ(v.pol, 0);
    EXPECT_EQ(v.tid, "1101");
    EXPECT_EQ(v.txt, "");
    // Das's flags are 0x0141; the 0x01 byte belongs to +185, so only 0x41 is shown.
    EXPECT_EQ(v.flags, 0x41); // the byte at +185 is no flag
    v = loaded.shown(test::kOdd);
    EXPECT_EQ(v.type, 1);
    // Polarisation code 2 is outside the dialog's list, so none is shown.
    EXPECT_EQ(v.pol, -1);
    EXPECT_EQ(v.videoTag, "28");
    // Odd's 0x82 loses bit 7, leaving 2.
    EXPECT_EQ(v.flags, 2);
    v = loaded.shown(test::kIp);
    ASSERT_TRUE(v.ipOctets);
    // Octets run from the least significant byte: 0x0A is 10, 0x02, 0x03, and 0x84 is 132.
    EXPECT_EQ(*v.ipOctets, (std::array<std::string, 4>{"10", "2", "3", "132"}));
    // The frequency text shows the same 32 bits as a signed number, so it is negative.
    EXPECT_EQ(v.frequency, std::to_string(static_cast<std::int32_t>(0x8403020A)));
}

// The flag commands on the image: one bit of the ServiceFlags byte set or
// cleared, the byte rebuilt from bits 0..6, the byte at +185 kept.
TEST(ServiceFlags, EachCommandChangesOneBit)
{
    // Locked is bit 1 and HD bit 6: 5 with locked set gives 7, and 5 with HD set gives 69. Bit 7
    // and the high byte are always dropped, so 130 (0x82) with locked set gives 2, and 0xC8 with
    // HD cleared gives 0x08.
    const struct {
        std::uint16_t flags;
        int bit;
        bool on;
        std::uint8_t low;
    } cases[] = {
        {5, allch::flag::locked, true, 7},        {5, allch::flag::hd, true, 69},
        {7, allch::flag::locked, false, 5},       {2, allch::flag::locked, true, 2},
        {130, allch::flag::locked, true, 2},      {0x0102, allch::flag::locked, false, 0},
        {0xFFFF, allch::flag::locked, true, 0x7F}, {0xFFFF, allch::flag::hd, false, 0x3F},
        {0x80, allch::flag::hd, false, 0},        {0xC8, allch::flag::hd, false, 0x08},
        {64, allch::flag::hd, false, 0},          {0, allch::flag::hd, true, 64},
        {0x41, allch::flag::hd, true, 0x41},      {0x7F, allch::flag::locked, false, 0x7D},
    };
    for (const auto &c : cases) {
        auto set = editSet();
        // Das's flags are set before the load so its record starts with c.flags.
        set.satellites[0].transponders[0].services[0].flags = c.flags;
        const auto loaded = loadEditSet(set);
        const auto &row = loaded.services.rows()[test::kDas];
        auto image = loaded.allCh;
        const auto result =
            changeServiceFlag(image, {{row.recordOffset, row.flag, "Astra 19.2E"}}, c.bit, c.on);
        ASSERT_TRUE(result.change.has(Change::Services));
        // The change lists each record it touched by offset.
        EXPECT_EQ(result.change.records, std::vector<std::size_t>{row.recordOffset});
        auto expected = loaded.allCh;
        expected.put8(row.recordOffset + rec::flags, c.low);
        EXPECT_TRUE(image == expected) << c.flags << " bit " << c.bit << (c.on ? " set" : " cleared")
                                       << ": byte " << int(image.u8(row.recordOffset + rec::flags));
        // withFlag computes the same byte without an image.
        EXPECT_EQ(withFlag(c.flags, c.bit, c.on), c.low);
    }
}

TEST(ServiceFlags, ActOnEverySelectedService)
{
    const auto loaded = loadEditSet(editSet());
    std::vector<ServiceTarget> targets;
    for (int s : {test::kDas, test::kRadio, test::kCable}) {
        const auto &row = loaded.services.rows()[static_cast<std::size_t>(s)];
        // Each target carries the satellite name the service list gives for its row.
        targets.push_back({row.recordOffset, row.flag, loaded.services.satelliteName(row)});
    }
    auto image = loaded.allCh;
    const auto result = changeServiceFlag(image, targets, allch::flag::locked, true);
    EXPECT_EQ(result.change.records.size(), 3u);
    auto expected = loaded.allCh;
    // Das's 0x41 gains bit 1, giving 0x43; Bayern 3 and Kabel Eins start from 1 and become 3.
    expected.put8(targets[0].recordOffset + rec::flags, 0x43);
    expected.put8(targets[1].recordOffset + rec::flags, 0x03);
    expected.put8(targets[2].recordOffset + rec::flags, 0x03);
    EXPECT_TRUE(image == expected);
    // No selection, no change.
    EXPECT_TRUE(changeServiceFlag(image, {}, allch::flag::locked, true).change.empty());
}
