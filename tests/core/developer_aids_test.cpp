/*
 * Tests the developer aids built over a loaded settings set. They cover position texts, the
 * satellite table, the service extract and the filter test, narrowing rows to one satellite, the
 * older-style all_channel.dat listing and its refusals, and the antenna and link lines. Most tests
 * go through load(), which builds all three files from a fixture and expects them to open. The
 * expected strings therefore follow from the fixture's satellites, services and tables as built.
 */
#include "core/developer_aids.h"
#include "core/settings_set.h"
#include "tests/fixtures/fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kestrovan;
namespace fx = kestrovan::fixture;
using fx::threeSatellites;

namespace {

SettingsSet load(const fx::Set &set)
{
    // The set is moved out of the result, so each test owns its own copy.
    auto r = loadSet(fx::buildAllChannel(set), fx::buildDvbs(set), fx::buildAntenna(set));
    EXPECT_FALSE(r.refusal);
    return std::move(*r.set);
}

// The pointers stay valid only while rows lives and is not resized, so callers keep the list alive
// for the whole test.
std::vector<const ServiceRow *> pointers(const std::vector<ServiceRow> &rows)
{
    std::vector<const ServiceRow *> out;
    for (const auto &r : rows)
        out.push_back(&r);
    return out;
}

} // namespace

TEST(DeveloperAids, PositionsReadInDegreesWithTheirSide)
{
    // Positions are in tenths of a degree. The sign picks the side, with 0 counting as east, and
    // the magnitude shows with one decimal. INT32_MIN is 2147483648 tenths, which gives
    // 214748364.8W.
    const struct {
        std::int32_t tenths;
        const char *text;
    } cases[] = {{-50, "5.0W"}, {192, "19.2E"}, {0, "0.0E"}, {-1, "0.1W"}, {1800, "180.0E"}, {-3, "0.3W"},
                 {INT32_MIN, "214748364.8W"}};
    for (const auto &c : cases)
        EXPECT_EQ(devaids::positionText(c.tenths), c.text) << c.tenths;
}

TEST(DeveloperAids, TheSatelliteTableGivesThreeLinesPerSatellite)
{
    const auto set = load(threeSatellites({}));
    // Each satellite gives three lines: its name, its position in tenths and that position as
    // text.
    EXPECT_EQ(devaids::satelliteTableLines(set.satellites),
              (std::vector<std::string>{"Astra 19.2E", "192", "19.2E", "EUTELSAT W2 - Europe", "0", "0.0E", "Westsat",
                                        "-50", "5.0W"}));
    EXPECT_TRUE(devaids::satelliteTableLines({}).empty());
}

TEST(DeveloperAids, TheExtractHoldsTheRowsAfterTheSelectedOne)
{
    const auto set = load(threeSatellites({{fx::namedService("Das Erste"), fx::namedService("ZDF")},
                                           {fx::namedService("Eins"), fx::namedService("Zwei", 2)},
                                           {fx::namedService("West One")}}));
    const auto &list = set.services;
    const auto rows = pointers(list.rows());
    // Satellite numbers 0 0 1 1 2; each difference is the previous number
    // minus this one, the first against 0.
    EXPECT_EQ(devaids::serviceExtract(&list, rows, 0),
              "0 - 0 - ZDF - TV\r\n1 - -1 - Eins - TV\r\n1 - 0 - Zwei - Radio\r\n2 - -1 - West One - TV\r\n");
    // When the extract starts after row 2, its first line is Zwei. Zwei is compared with 0 rather
    // than with Eins, so the difference is 0 − 1 = −1.
    EXPECT_EQ(devaids::serviceExtract(&list, rows, 2), "1 - -1 - Zwei - Radio\r\n2 - -1 - West One - TV\r\n");
    // When the last row is selected, nothing comes after it.
    EXPECT_EQ(devaids::serviceExtract(&list, rows, 4), "");

    // A row without a record counts as satellite 0 with no type.
    const auto loose = ServiceRow::withoutRecord("Westsat");
    std::vector<const ServiceRow *> mixed = {rows[3], &loose, rows[4]};
    // After rows[3], the loose row counts as satellite 0 (0 − 0 = 0) and West One follows it at 0
    // − 2 = −2.
    EXPECT_EQ(devaids::serviceExtract(&list, mixed, 0), "0 - 0 - Westsat - \r\n2 - -2 - West One - TV\r\n");
    std::vector<const ServiceRow *> onlyLoose = {&loose, &loose};
    // Without a list, the rows after the selected one are still listed, here as loose rows.
    EXPECT_EQ(devaids::serviceExtract(nullptr, onlyLoose, 0), "0 - 0 - Westsat - \r\n");
}

TEST(DeveloperAids, TheExtractStopsAfter101RowsOrAtTheEnd)
{
    std::vector<fx::Service> many;
    for (int i = 0; i < 150; ++i)
        many.push_back(fx::namedService("S" + std::to_string(i)));
    const auto set = load(threeSatellites({many}));
    const auto rows = pointers(set.services.rows());
    auto lines = [&](std::size_t selected) {
        const auto text = devaids::serviceExtract(&set.services, rows, selected);
        return std::count(text.begin(), text.end(), '\n');
    };
    // From row 0 the extract lists rows 1 to 101, which is 101 lines. From row 139 it lists rows
    // 140 to 149, which is ten lines.
    EXPECT_EQ(lines(0), 101);
    EXPECT_EQ(lines(139), 10); // ten rows before the end
    EXPECT_EQ(lines(149), 0);
    const auto text = devaids::serviceExtract(&set.services, rows, 0);
    // All 150 services are on satellite 0, so every difference is 0.
    EXPECT_TRUE(text.ends_with("\r\n0 - 0 - S101 - TV\r\n"));
}

TEST(DeveloperAids, TheFilterTestShowsTheChoiceUnlessAServiceHasItsName)
{
    const auto set = load(threeSatellites({{fx::namedService("Westsat"), fx::namedService("eutelsat w2 - europe")},
                                           {fx::namedService("Mixed"), fx::namedService("MIXED")}}));
    const struct {
        const char *choice;
        bool row;
    } cases[] = {
        {"Astra 19.2E", true}, // no service of that name
        {"Westsat", false}, // a service of exactly that name
        {"EUTELSAT W2 - Europe", true}, // only one that differs in case
        {"MIXED", true}, // the first one alike but for case decides
        {"Mixed", false},
        {"- All Satellites -", true},
    };
    for (const auto &c : cases) {
        // The first service whose name matches ignoring case is then compared exactly. For "MIXED"
        // that service is "Mixed", which differs, so the row is shown even though a later "MIXED"
        // exists.
        const auto row = devaids::filterTestRow(&set.services, c.choice);
        EXPECT_EQ(row.has_value(), c.row) << c.choice;
        EXPECT_EQ(row.value_or(c.choice), c.choice);
    }
    // Without a list, the choice is always shown.
    EXPECT_EQ(devaids::filterTestRow(nullptr, "Westsat"), "Westsat");
}

TEST(DeveloperAids, NarrowingKeepsTheRowsOfOneSatelliteInTheirOrder)
{
    const auto set = load(threeSatellites({{fx::namedService("A"), fx::namedService("B")}, {fx::namedService("C"), fx::namedService("D")}, {fx::namedService("E")}}));
    const auto &list = set.services;
    // Only rows on kFilterTestSatellite are kept, here 2 and 3, in the order given. Out-of-range
    // indices such as -1 and 99 are dropped.
    EXPECT_EQ(devaids::rowsOnSatellite(list, {4, 3, 1, 2, 0}, devaids::kFilterTestSatellite),
              (std::vector<int>{3, 2}));
    EXPECT_EQ(devaids::rowsOnSatellite(list, {0, 1, 4}, devaids::kFilterTestSatellite), std::vector<int>{});
    EXPECT_EQ(devaids::rowsOnSatellite(list, {-1, 2, 99}, devaids::kFilterTestSatellite), std::vector<int>{2});
}

TEST(DeveloperAids, ARowWithoutARecordShowsOnlyItsName)
{
    const auto set = load(threeSatellites({{fx::namedService("A")}}));
    const auto row = ServiceRow::withoutRecord("Westsat");
    EXPECT_FALSE(row.hasRecord());
    EXPECT_TRUE(set.services.rows()[0].hasRecord());
    EXPECT_EQ(set.services.columnText(row, ServiceColumn::Service), "Westsat");
    // Every column after Service is empty for a row without a record.
    for (int c = 1; c < kServiceColumnCount; ++c)
        EXPECT_EQ(set.services.columnText(row, static_cast<ServiceColumn>(c)), "") << "column " << c;
}

namespace {

// An all_channel.dat with a few records in every fixed table and header
// bytes of every kind.
struct ListedFile {
    fx::Set set;
    ByteImage image;

    ListedFile()
    {
        set = threeSatellites({{fx::namedService("A"), fx::namedService("B")}, {fx::namedService("C")}});
        set.providers = {"", "ARD", "Canal\xE9"};
        set.genres = {"News", "Sport"};
        set.countries = {"Deutschland"};
        set.bouquets = {{"Favourites", {1, 0}}};
        image = fx::buildAllChannel(set);
        // Byte 0 is 9, a version the file opens with. Bytes 0–3 (09 01 00 80) read as the signed
        // u32 -2147483383, 34 12 as 4660, AB and CD as the single bytes 171 and 205, and FF FF as
        // the unsigned 65535.
        const std::uint8_t header[] = {9, 1, 0, 0x80, 0x34, 0x12, 0xAB, 0xCD, 0xFF, 0xFF, 2, 0};
        for (std::size_t i = 0; i < sizeof header; ++i)
            image.put8(i, header[i]);
        image.put16(allch::kBouquetCount + 2, 77);
        image.put16(allch::kProviderTable + allch::kNameRecordSize, 7); // the reserved u16 of "ARD"
        image.put32(allch::kAllRefs.entry(1) + 8, 0xFFFFFFFF); // a frequency read as negative
    }
};

} // namespace

TEST(DeveloperAids, TheOlderListingShowsEachRecordsFieldsJoinedByStars)
{
    const ListedFile file;
    const auto listing = devaids::listAllChannel(file.image);
    // Provider lines start with the reserved u16 set above, then two more numbers and the name.
    // Genre, country and bouquet lines have two numbers and the name.
    EXPECT_EQ(listing.header, "-2147483383 * 4660 * 171 * 205 * 65535 * 2 * 77");
    EXPECT_EQ(listing.providers, (std::vector<std::string>{"0 * 0 * 0 * ", "7 * 1 * 3 * ARD", "0 * 2 * 6 * Canal\xE9"}));
    EXPECT_EQ(listing.genres, (std::vector<std::string>{"1 * 4 * News", "2 * 5 * Sport"}));
    EXPECT_EQ(listing.countries, std::vector<std::string>{"1 * 11 * Deutschland"});
    EXPECT_EQ(listing.bouquets, std::vector<std::string>{"0 * 10 * Favourites"});
    const auto services = fx::services(file.set);
    ASSERT_EQ(listing.allRefs.size(), 3u);
    EXPECT_EQ(listing.allRefs[0], "0 * 1 * 0 * 0 * 11727 * 0 * 1 * 1 * 1 * " + std::to_string(services[0].flag));
    // The frequency written as 0xFFFFFFFF shows as -1.
    EXPECT_EQ(listing.allRefs[1], "0 * 2 * 0 * 0 * -1 * 0 * 1 * 1 * 1 * " + std::to_string(services[1].flag));
    EXPECT_EQ(listing.allRefs[2], "0 * 3 * 0 * 1 * 11727 * 0 * 1 * 1 * 1 * " + std::to_string(services[2].flag));
}

TEST(DeveloperAids, TheOlderListingKeepsToItsTablesAndToTheImage)
{
    const ListedFile file;
    const std::string fullHeader = "-2147483383 * 4660 * 171 * 205 * 65535 * 2 * 77";
    auto counts = [](std::uint32_t providers, std::uint32_t genres, std::uint32_t countries, std::uint32_t bouquets,
                     std::uint32_t all) {
        return [=](ByteImage &image) {
            image.put16(allch::kProviderCount, static_cast<std::uint16_t>(providers));
            image.put16(allch::kGenreCount, static_cast<std::uint16_t>(genres));
            image.put16(allch::kCountryCount, static_cast<std::uint16_t>(countries));
            image.put16(allch::kBouquetCount, static_cast<std::uint16_t>(bouquets));
            image.put32(allch::kAllRefCount, all);
        };
    };
    auto cutAt = [](std::size_t size) { return [=](ByteImage &image) { image.bytes().resize(size); }; };
    const struct {
        const char *what;
        std::function<void(ByteImage &)> change;
        std::string header;
        std::size_t providers, genres, countries, bouquets, allRefs;
    } cases[] = {
        {"as built", {}, fullHeader, 3, 2, 1, 1, 3},
        {"counts at their caps", counts(2000, 300, 300, 50, 15000), fullHeader, 2000, 300, 300, 50, 15000},
        {"counts above their caps", counts(2001, 301, 65535, 51, 0xFFFFFFFF), fullHeader, 2000, 300, 300, 50, 15000},
        {"cut inside the header", cutAt(5), "-2147483383", 0, 0, 0, 0, 0},
        {"cut inside the genre table", cutAt(allch::kGenreTable + 5 * allch::kNameRecordSize + 3),
         "-2147483383 * 4660 * 171 * 205 * 65535 * 2", 3, 0, 0, 0, 0},
        {"cut inside the service list", cutAt(allch::kAllRefs.entry(2) + 5), fullHeader, 3, 2, 1, 1, 0},
        {"cut after the fixed tables", cutAt(allch::kSatelliteStream - 1), fullHeader, 3, 2, 1, 1, 3},
        {"empty", cutAt(0), "", 0, 0, 0, 0, 0},
    };
    // The counts are capped at 2000 providers, 300 genres, 300 countries, 50 bouquets and 15000
    // AllRefList entries. A table cut anywhere gives none of its lines, even when the cut falls
    // after its written records. The header keeps only the fields that fit whole.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ByteImage image = file.image;
        if (c.change)
            c.change(image);
        const ByteImage before = image;
        const auto listing = devaids::listAllChannel(image);
        // The listing only reads, so the image compares equal before and after.
        EXPECT_EQ(image, before);
        EXPECT_EQ(listing.header, c.header);
        EXPECT_EQ(listing.providers.size(), c.providers);
        EXPECT_EQ(listing.genres.size(), c.genres);
        EXPECT_EQ(listing.countries.size(), c.countries);
        EXPECT_EQ(listing.bouquets.size(), c.bouquets);
        EXPECT_EQ(listing.allRefs.size(), c.allRefs);
    }
}

TEST(DeveloperAids, OnlyAFileThatOpensIsListed)
{
    const ListedFile file;
    auto withVersion = [&](std::uint8_t v) {
        ByteImage image = file.image;
        image.put8(allch::kVersion, v);
        return image;
    };
    auto cut = [&](std::size_t size) {
        ByteImage image = file.image;
        image.bytes().resize(size);
        return image;
    };
    const struct {
        const char *what;
        ByteImage image;
        const char *title; // nullptr: listed
        const char *text;
    } cases[] = {
        {"empty", ByteImage(), "Kestrovan", "Empty file !!!"},
        {"one byte short of the fixed tables", cut(allch::kSatelliteStream - 1), "Failure",
         "The file is too short to be an all_channel.dat: it holds 1596295 bytes, and the fixed tables alone "
         "take 1596296."},
        {"version 5", withVersion(5), "Kestrovan", "Version < 6 is not supported"},
        {"version 6", withVersion(6), nullptr, ""},
        {"only the fixed tables", cut(allch::kSatelliteStream), nullptr, ""},
    };
    // The fixed tables take 1596296 bytes. One byte less is refused with both sizes in the text,
    // while exactly that many opens and is listed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto refusal = devaids::allChannelRefusal(c.image);
        ASSERT_EQ(refusal.has_value(), c.title != nullptr);
        if (refusal) {
            EXPECT_EQ(refusal->title, c.title);
            EXPECT_EQ(refusal->text, c.text);
        }
    }
}

TEST(DeveloperAids, AntennaRecordsAreListedByTheirNetIndex)
{
    antenna::Settings settings;
    for (const std::uint16_t index : {0, 5, 7, 123, 4096, 65535}) {
        antenna::Record r;
        r.netIndex = index;
        settings.records.push_back(r);
    }
    // The net index is padded to three digits, wider values are shown in full, and each is
    // followed by a dot.
    EXPECT_EQ(devaids::antennaLines(settings),
              (std::vector<std::string>{"000.", "005.", "007.", "123.", "4096.", "65535."}));
    EXPECT_TRUE(devaids::antennaLines({}).empty());
}

TEST(DeveloperAids, TheLinkLinesAreWhatTheLinkPassWrote)
{
    // Satellites of 3, 0 and 1 transponders.
    fx::Set set;
    for (const int count : {3, 0, 1}) {
        fx::Satellite sat;
        sat.transponders.resize(static_cast<std::size_t>(count));
        set.satellites.push_back(sat);
    }
    ByteImage dvbs = fx::buildDvbs(set);
    dvbs::recomputeLinks(dvbs);
    const auto tables = dvbs::parse(dvbs);
    // Each transponder gives one line of the two addresses written by recomputeLinks. Satellites
    // of 3, 0 and 1 transponders therefore give four link lines, while the count lines keep the 0.
    EXPECT_EQ(devaids::linkLines(tables),
              (std::vector<std::string>{"10337158 - 10344500", "1053DD88 - 10337130", "10344500 - 10337158",
                                        "1053DE80 - 1053DE80"}));
    EXPECT_EQ(devaids::transponderCountLines(tables), (std::vector<std::string>{"3", "0", "1"}));
    EXPECT_TRUE(devaids::linkLines({}).empty());
}
