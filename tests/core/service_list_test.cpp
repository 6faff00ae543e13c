/*
 * Loads fixture sets into a SettingsSet and checks the service list built from them: each column's
 * shown text, genre and country membership, names by reference, filters and column sorts. The
 * sorts are compared against a reference order worked out only from the shown texts, including
 * after names are rewritten in the all_channel image and the records are refreshed. Filters and
 * sorts work on vectors of row indices into list.rows(), and a sort is called on a const list.
 * Damaged files must load what fits, report one damage entry and write back their bytes unchanged,
 * and one load's version must not carry into the next.
 */
#include "core/names.h"
#include "core/document.h"
#include "core/settings_set.h"
#include "tests/fixtures/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace kestrovan;
namespace fx = kestrovan::fixture;

namespace {

// Builds the three file images from the fixture set and loads them together, expecting no refusal;
// the refusal text is printed if one comes.
SettingsSet load(const fx::Set &set)
{
    auto r = loadSet(fx::buildAllChannel(set), fx::buildDvbs(set), fx::buildAntenna(set));
    EXPECT_FALSE(r.refusal) << r.refusal->text;
    return std::move(*r.set);
}

// Collects column c's shown text for the given row indices in their order, so a sort is judged by
// what the user sees.
std::vector<std::string> column(const ServiceList &list, const std::vector<int> &rows, ServiceColumn c)
{
    std::vector<std::string> out;
    for (int i : rows)
        out.push_back(list.columnText(list.rows()[static_cast<std::size_t>(i)], c));
    return out;
}

// Every row index in file order: no satellite name and TypeFilter::Any let each row through.
std::vector<int> all(const ServiceList &list)
{
    return list.filter(std::nullopt, TypeFilter::Any);
}

} // namespace

TEST(ServiceList, RowsShowEveryColumn)
{
    const auto set = load(fx::small());
    const auto &list = set.services;
    ASSERT_EQ(list.rows().size(), 5u);
    const auto infos = fx::services(fx::small());
    const auto &zdf = list.rows()[1];
    // One text per column index; the flag and offset cells come from the fixture's own service
    // info rather than fixed numbers.
    const std::vector<std::string> expected = {
        "ZDF HD", "ZDFvision", "TV", "Astra 19.2E", "11836", "H", "1101", "1", "11110", "", "35", "32",
        "33", "65535" /* TXT below */, "0", std::to_string(infos[1].flag), "257", "6", "0", "2", "4",
        "69", std::to_string(infos[1].offset), "2"};
    for (int c = 0; c < kServiceColumnCount; ++c) {
        if (static_cast<ServiceColumn>(c) == ServiceColumn::TXT)
            continue;
        EXPECT_EQ(list.columnText(zdf, static_cast<ServiceColumn>(c)), expected[static_cast<std::size_t>(c)])
            << "column " << c;
    }
    // PIDs of 65535 show empty.
    EXPECT_EQ(list.columnText(zdf, ServiceColumn::VPID), "");
    EXPECT_EQ(list.columnText(list.rows()[2], ServiceColumn::TXT), "");
    EXPECT_EQ(list.columnText(list.rows()[3], ServiceColumn::TXT), "577");
    EXPECT_EQ(list.columnText(list.rows()[2], ServiceColumn::Type), "Radio");
    EXPECT_EQ(list.columnText(list.rows()[3], ServiceColumn::Pol), "V");
    // A provider id no record names shows empty; so does satellite 999.
    EXPECT_EQ(list.columnText(list.rows()[4], ServiceColumn::Provider), "");
    EXPECT_EQ(decodeName(list.rows()[3].name), u"Canal\u00E9 \u20ACuro");
}

TEST(ServiceList, GenreCountryAndNamesByKey)
{
    auto fxSet = fx::small();
    fxSet.satellites[0].transponders[0].services[1].genre = 300; // the last genre there can be
    fxSet.satellites[0].transponders[1].services[0].genre = 301; // out of range: none
    const auto set = load(fxSet);
    const auto &list = set.services;
    // Genre 300 is kept as a member while 301 is dropped and row 3 reads back genre 0, so valid
    // genres end at 300.
    EXPECT_EQ(list.genreMembers(300), std::vector<int>({1}));
    EXPECT_TRUE(list.genreMembers(301).empty());
    EXPECT_EQ(list.rows()[3].genre, 0);
    EXPECT_EQ(list.genreMembers(1), std::vector<int>({0}));
    EXPECT_EQ(list.genreMembers(2), std::vector<int>({4}));
    EXPECT_EQ(list.countryMembers(0).size(), 5u); // none and country 0 alike
    const auto infos = fx::services(fxSet);
    EXPECT_EQ(list.nameByRef(infos[4].flag), "Rai 1");
    EXPECT_EQ(list.nameByRef(infos[4].flag | 0xFF000000u), "Rai 1"); // low 24 bits only
    EXPECT_EQ(list.nameByRef(0x00123456), "");
}

TEST(ServiceList, FiltersBySatelliteTypeAndHd)
{
    auto fxSet = fx::small();
    fxSet.satellites[1].transponders[0].services[0].flags = 128; // bit 7 only: not HD
    // Adding 64 sets bit 6 as well: row 3 then counts as HD, while row 4 with bit 7 alone does
    // not, as filterHd shows below.
    fxSet.satellites[0].transponders[1].services[0].flags = 64 + 128;
    const auto set = load(fxSet);
    const auto &list = set.services;
    EXPECT_EQ(all(list), std::vector<int>({0, 1, 2, 3, 4}));
    // Rows 0 to 3 lie on this satellite, and the type filter splits them into TV rows 0, 1, 3 and
    // radio row 2.
    EXPECT_EQ(list.filter("Astra 19.2E", TypeFilter::Tv), std::vector<int>({0, 1, 3}));
    EXPECT_EQ(list.filter("Astra 19.2E", TypeFilter::Radio), std::vector<int>({2}));
    EXPECT_EQ(list.filter("astra 19.2E", TypeFilter::Any), std::vector<int>()); // case counts
    EXPECT_EQ(list.filter(std::nullopt, TypeFilter::Radio), std::vector<int>({2}));
    EXPECT_EQ(list.filterHd(), std::vector<int>({0, 1, 3}));
}

TEST(ServiceList, SortsTextWithoutCaseAndNumbersByValue)
{
    fx::Set fxSet;
    fx::Satellite sat;
    sat.name = "S";
    fx::Transponder tp;
    struct Entry {
        const char *name;
        std::int64_t freq;
        std::uint16_t vpid;
    } entries[] = {{"beta", 12603, 100}, {"Alpha", 10714, 65535}, {"alpha", 0xFFFFFFF6, 5}, {"Gamma", 11727, 65535}};
    for (const auto &s : entries) {
        fx::Service svc;
        svc.name = s.name;
        svc.frequency = s.freq;
        svc.vpid = s.vpid;
        tp.services.push_back(svc);
    }
    sat.transponders = {tp};
    fxSet.satellites = {sat};
    const auto set = load(fxSet);
    const auto &list = set.services;

    auto rows = all(list);
    list.sort(rows, ServiceColumn::Frequency, true);
    EXPECT_EQ(column(list, rows, ServiceColumn::Frequency), (std::vector<std::string>{"-10", "10714", "11727", "12603"}));
    list.sort(rows, ServiceColumn::Frequency, false);
    EXPECT_EQ(column(list, rows, ServiceColumn::Frequency), (std::vector<std::string>{"12603", "11727", "10714", "-10"}));
    list.sort(rows, ServiceColumn::VPID, true); // empty cells first, in their order
    EXPECT_EQ(column(list, rows, ServiceColumn::VPID), (std::vector<std::string>{"", "", "5", "100"}));
    list.sort(rows, ServiceColumn::Service, true);
    // Alpha and alpha tie without case, so they keep the order the VPID sort left them in. That
    // order is Alpha first, because both had empty VPID cells and came from the frequency sort in
    // that order.
    EXPECT_EQ(column(list, rows, ServiceColumn::Service), (std::vector<std::string>{"Alpha", "alpha", "beta", "Gamma"}));
    list.sort(rows, ServiceColumn::Service, false);
    // Descending puts Gamma first because g and G fold to the same rank, above a and b.
    EXPECT_EQ(column(list, rows, ServiceColumn::Service).front(), "Gamma");
}

namespace {

// The order a column sort has always given, worked out from the shown texts
// alone: texts byte by byte without regard to case (ASCII letters, the
// Latin-1 capitals and four Windows-1252 pairs fold to their small forms),
// numbers by value with empty cells first. Cells that are equal keep the
// order they came in, in both directions.
unsigned char smallForm(unsigned char c)
{
    // 0xD7 lies inside the capital range but keeps its own value; each other byte from 0xC0 to
    // 0xDE moves up by 32, e.g. 0xC0 to 0xE0.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 32);
    // Four bytes outside that range fold to fixed partners; e.g. 0x9F folds to 0xFF, so the names
    // "\x9F" and "\xFF" tie.
    switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
    }
}

// Compares folded bytes in turn, so a prefix sorts before any longer name it starts, e.g. "Long
// service nam" before "Long service name".
bool textBefore(const std::string &a, const std::string &b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return smallForm(static_cast<unsigned char>(x)) < smallForm(static_cast<unsigned char>(y));
    });
}

// Takes rows by value, sorts the copy and returns it, so the caller's order stays as it was for
// the real sort to start from.
std::vector<int> sortedAsShown(const ServiceList &list, std::vector<int> rows, ServiceColumn c, bool ascending)
{
    // These five columns compare as text; every other column is parsed as a number from its shown
    // cell.
    const bool asText = c == ServiceColumn::Service || c == ServiceColumn::Provider || c == ServiceColumn::Type
                     || c == ServiceColumn::Satellite || c == ServiceColumn::Pol;
    auto cell = [&](int i) { return list.columnText(list.rows()[static_cast<std::size_t>(i)], c); };
    auto before = [&](int a, int b) {
        const auto x = cell(a), y = cell(b);
        if (asText)
            return textBefore(x, y);
        // An empty cell ranks below any number and two empty cells tie, so stable_sort keeps their
        // incoming order.
        if (x.empty() || y.empty())
            return x.empty() && !y.empty();
        // std::stoll reads the shown value with its sign, so a cell shown as -10 ranks below 0.
        return std::stoll(x) < std::stoll(y);
    };
    // Descending swaps the arguments instead of negating the result. Equal cells then still
    // compare false both ways and keep their incoming order in either direction.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return ascending ? before(a, b) : before(b, a); });
    return rows;
}

// Names that differ only in case, in the case of single-byte accented
// letters or in length, equal names, empty names, bytes that sort between
// the capitals and the small letters, and long names alike in their first
// sixteen or more bytes.
const std::vector<std::string> kTrickyNames = {
    "", "a", "A", "ab", "AB", "aB", "abc", "Abc", "ABC", "abd", "Zeta", "zeta", "[x", "_x", "^", "@",
    "Service 10", "Service 9", "service 9", "Service  9",
    "\xC0gua", "\xE0gua", "\xE0GUA", "\xD7", "\xF7", "\x8A", "\x9A", "\x8C", "\x9C", "\x8E", "\x9E",
    "\x9F", "\xFF", "\xDF", "\xDE", "\xFE", "\xFF" "abc", "\x80uro", "Canal\xE9", "CANAL\xC9", "Canale",
    "Long service name", "long service name", "Long Service Name b", "Long service nam",
    "Long service name\xC0", "Long service name\xE0", "Long service name A", "long service name a",
    "Long service names all alike up to here 1", "LONG SERVICE NAMES ALL ALIKE UP TO HERE 1",
    "Long service names all alike up to here 2", std::string(96, 'x'), std::string(96, 'X'),
    std::string(95, 'x'),
};

// A set whose columns hold every kind of cell a sort meets: the names
// above, satellites named alike, missing and out of range, providers
// without a record, empty PID cells, negative numbers and many ties.
fx::Set trickySet()
{
    fx::Set set;
    set.providers = {"", "beta", "Beta", "ALPHA", "alpha", "\xC9" "clair", "\xE9" "CLAIR", "b"};
    const std::vector<std::string> satNames = {"astra", "Astra", "ASTRA 2", "\xC4stra", "\xE4STRA", "Zed", "", "astra"};
    // A fixed seed makes the generated set the same on every run, so a failing case can be
    // repeated.
    std::minstd_rand pick(20240611);
    // Each call advances pick, so the order of the calls below fixes which value every field of
    // every service gets.
    auto oneOf = [&pick](const auto &pool) { return pool[pick() % pool.size()]; };
    const std::vector<int> providers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 1999, 2500};
    // Values such as -1 appear twice so ties come up more often in this column.
    const std::vector<int> satellites = {-1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 999, -5};
    const std::vector<std::int64_t> frequencies = {-1, 10714, 0xFFFFFFF6, 11727, 0, 12603, 0x80000000};
    const std::vector<std::uint16_t> pols = {0, 1, 2, 10, 65535, 0, 1, 3};
    const std::vector<std::uint16_t> small = {0, 1, 2, 65535, 34, 34, 100, 9};
    const std::vector<std::uint16_t> flags = {0, 1, 65, 128, 255, 0x0141};
    std::size_t k = 0;
    for (std::size_t s = 0; s < satNames.size(); ++s) {
        fx::Satellite sat;
        sat.name = satNames[s];
        for (int t = 0; t < 2; ++t) {
            fx::Transponder tp;
            // Each transponder gets its own frequency from 2s + t; e.g. satellite 3, transponder 1
            // gives 10700000 + 1000 × 7 = 10707000.
            tp.frequency = 10700000 + 1000 * static_cast<int>(s * 2 + static_cast<std::size_t>(t));
            tp.pol = static_cast<std::uint8_t>(t);
            // k counts services across all satellites, so names cycle through kTrickyNames in
            // order; 8 satellites × 2 transponders × 30 services make the 480 rows checked below.
            for (int j = 0; j < 30; ++j, ++k) {
                fx::Service svc;
                svc.name = kTrickyNames[k % kTrickyNames.size()];
                // About one name in four is swapped for a random one, so equal names also land far
                // apart in file order.
                if (pick() % 4 == 0)
                    svc.name = oneOf(kTrickyNames);
                svc.provider = static_cast<std::uint16_t>(oneOf(providers));
                svc.type = pick() % 3 == 0 ? 2 : 1;
                svc.source = static_cast<std::uint8_t>(pick() % 2);
                svc.satellite = oneOf(satellites);
                svc.frequency = oneOf(frequencies);
                svc.pol = oneOf(pols);
                svc.tid = oneOf(small);
                svc.nid = oneOf(small);
                svc.sid = oneOf(small);
                svc.vpid = oneOf(small);
                svc.apid = oneOf(small);
                svc.pmt = oneOf(small);
                svc.pcr = oneOf(small);
                svc.txt = oneOf(small);
                svc.videoTag = oneOf(small);
                svc.audioTag = oneOf(small);
                svc.flags = oneOf(flags);
                svc.uninterpretedWord = oneOf(small);
                svc.genre = oneOf(small);
                svc.country = oneOf(small);
                // About one service in five gets a nameLength from 0 to 99 chosen apart from the
                // name's real length.
                if (pick() % 5 == 0)
                    svc.nameLength = static_cast<int>(pick() % 100);
                tp.services.push_back(svc);
            }
            sat.transponders.push_back(tp);
        }
        set.satellites.push_back(sat);
    }
    return set;
}

// Sorts from an order by every column both ways, each beside the order
// worked out from the shown texts.
void expectSortsAsShown(const ServiceList &list, const std::vector<int> &from, const char *what)
{
    // Each column and direction starts from a fresh copy of from, so no check depends on the order
    // an earlier sort left.
    for (int c = 0; c < kServiceColumnCount; ++c)
        for (const bool ascending : {true, false}) {
            auto rows = from;
            list.sort(rows, static_cast<ServiceColumn>(c), ascending);
            ASSERT_EQ(rows, sortedAsShown(list, from, static_cast<ServiceColumn>(c), ascending))
                << what << ", column " << c << (ascending ? " ascending" : " descending");
        }
}

} // namespace

TEST(ServiceList, EverySortGivesTheOrderOfTheShownTexts)
{
    auto set = load(trickySet());
    auto &list = set.services;
    ASSERT_EQ(list.rows().size(), 480u);

    const auto inFileOrder = all(list);
    auto reversed = inFileOrder;
    std::reverse(reversed.begin(), reversed.end());
    auto shuffled = inFileOrder;
    // A fixed shuffle seed keeps the starting order the same on every run.
    std::shuffle(shuffled.begin(), shuffled.end(), std::minstd_rand(7));
    expectSortsAsShown(list, inFileOrder, "file order");
    expectSortsAsShown(list, reversed, "reversed");
    expectSortsAsShown(list, shuffled, "shuffled");
    expectSortsAsShown(list, list.filter("astra", TypeFilter::Tv), "one satellite's TV services");
    expectSortsAsShown(list, list.filterHd(), "HD services");
    // An empty row list must come back empty for every column and direction.
    expectSortsAsShown(list, {}, "no rows");

    // One sort after the other, so that each starts from the order the one
    // before left.
    auto chained = shuffled;
    for (int c = 0; c < kServiceColumnCount; ++c) {
        // Multiplying by 7 visits the columns in a scattered order, each exactly once when 7
        // shares no factor with kServiceColumnCount. Ascending is false for c = 0, 3, 6 and so on.
        const auto column = static_cast<ServiceColumn>((c * 7) % kServiceColumnCount);
        const bool ascending = c % 3 != 0;
        // The reference order is worked out before list.sort changes chained, since both must
        // start from the order the previous step left.
        const auto expected = sortedAsShown(list, chained, column, ascending);
        list.sort(chained, column, ascending);
        ASSERT_EQ(chained, expected) << "column " << static_cast<int>(column);
    }

    // Renamed services sort by their new names: before, between and after
    // the others, alike to another name, and empty.
    const std::vector<std::pair<int, std::string>> renames = {
        {0, "zzzz last"}, {5, "ABC"}, {17, "\xE0" "gua"}, {40, ""}, {41, "  first"}, {200, "Long service name"},
        {479, "M\xC9" "DIUM"}, {3, "medium"},
    };
    std::vector<std::size_t> offsets;
    for (const auto &[row, name] : renames) {
        // recordOffset locates the service's record in the all_channel image; the name and its
        // length word are written there directly, and the list sees them only after
        // refreshRecords.
        const auto at = list.rows()[static_cast<std::size_t>(row)].recordOffset;
        // putNameField cuts a name to the field size and zero-fills the rest, while the length
        // word gets the full size of the name.
        putNameField(set.allCh, at + allch::rec::name, allch::kServiceNameSize, name);
        set.allCh.put16(at + allch::rec::nameLength, static_cast<std::uint16_t>(name.size()));
        offsets.push_back(at);
        // One edit at a time, then the rest at once.
        if (offsets.size() <= 3) {
            list.refreshRecords(set.allCh, {at});
            expectSortsAsShown(list, shuffled, "after a rename");
        }
    }
    list.refreshRecords(set.allCh, offsets);
    expectSortsAsShown(list, shuffled, "after renames");

    // Most services renamed by one edit.
    offsets.clear();
    for (std::size_t row = 0; row < 400; ++row) {
        const auto at = list.rows()[row].recordOffset;
        // Picks names five apart, and even rows get a trailing b; e.g. row 0 takes
        // kTrickyNames[0], the empty name, and becomes "b".
        const auto name = kTrickyNames[(row * 5) % kTrickyNames.size()] + (row % 2 ? "" : "b");
        putNameField(set.allCh, at + allch::rec::name, allch::kServiceNameSize, name);
        set.allCh.put16(at + allch::rec::nameLength, static_cast<std::uint16_t>(name.size()));
        offsets.push_back(at);
    }
    list.refreshRecords(set.allCh, offsets);
    expectSortsAsShown(list, shuffled, "after most services were renamed");

    // Satellites renamed, reordered and fewer.
    list.setSatelliteNames({"Zed", "astra", "", "\xC4STRA", "beta"});
    expectSortsAsShown(list, shuffled, "after the satellites changed");
}

TEST(SettingsSet, DamagedFilesLoadWhatFitsAndWriteBackTheSameBytes)
{
    auto fxSet = fx::small();
    fxSet.noiseSeed = 4242;
    const auto allCh = fx::buildAllChannel(fxSet);
    const auto dvbs = fx::buildDvbs(fxSet);
    // Only the antenna image is built in the old layout, so loading must upgrade it while the
    // other two files write back byte for byte.
    fxSet.oldAntennaLayout = true;
    const auto oldAnt = fx::buildAntenna(fxSet);

    auto ok = loadSet(allCh, dvbs, oldAnt);
    ASSERT_TRUE(ok.set);
    EXPECT_EQ(*imageToWrite(*ok.set, kAllChannelFile), allCh);
    EXPECT_EQ(*imageToWrite(*ok.set, kDvbsFile), dvbs);
    EXPECT_EQ(imageToWrite(*ok.set, kAntennaFile)->size(), 32804u); // upgraded on load
    EXPECT_EQ(ok.set->satellites.satellites.size(), 3u);
    EXPECT_EQ(ok.set->antenna.records.size(), 3u);

    // A set without DVBS.dat and antenna_list.dat has empty tables and
    // writes only all_channel.dat.
    auto bare = loadSet(allCh, std::nullopt, std::nullopt);
    ASSERT_TRUE(bare.set);
    EXPECT_TRUE(bare.set->satellites.satellites.empty());
    EXPECT_FALSE(imageToWrite(*bare.set, kDvbsFile));
    EXPECT_EQ(bare.set->services.columnText(bare.set->services.rows()[0], ServiceColumn::Satellite), "");

    // Only a too short or too old all_channel.dat refuses the set.
    auto oldVersion = allCh;
    // Byte 0 holds the version, and 5 is below the oldest version the loader accepts.
    oldVersion.put8(0, 5);
    struct Refused {
        const char *what;
        ByteImage allCh;
        const char *title, *text;
    };
    const Refused refused[] = {
        {"version 5", oldVersion, "Kestrovan", "Version < 6 is not supported"},
        {"too short", ByteImage(1000), "Failure", "too short"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        const auto r = loadSet(c.allCh, dvbs, oldAnt);
        EXPECT_FALSE(r.set);
        ASSERT_TRUE(r.refusal);
        EXPECT_EQ(r.refusal->file, kAllChannelFile);
        EXPECT_EQ(r.refusal->title, c.title);
        EXPECT_NE(r.refusal->text.find(c.text), std::string::npos) << r.refusal->text;
    }

    // A file whose records do not all fit loads with those that do, says
    // where reading stopped and writes back every byte as it was.
    auto dvbsCountAbove = dvbs;
    // Word 0 of DVBS.dat is raised to 9 satellites, past the three records the image holds, so
    // reading stops at satellite 4.
    dvbsCountAbove.put16(0, 9);
    auto dvbsCut = dvbs;
    // Dropping the last 20 bytes cuts inside satellite 3, so only two satellites load.
    dvbsCut.bytes().resize(dvbs.size() - 20);
    auto antCountAbove = oldAnt;
    // The record count word at offset 4 is set to 300, and only 256 records are kept; the file is
    // not flagged as cut.
    antCountAbove.put16(4, 300);
    auto streamCut = allCh;
    streamCut.bytes().resize(allCh.size() - 100);
    auto bouquetsAbove = allCh;
    // The bouquet count word is set to 60, above the limit of 50 that the expected damage text
    // names.
    bouquetsAbove.put16(allch::kBouquetCount, 60);
    struct Damaged {
        const char *what;
        ByteImage allCh, dvbs, ant;
        const char *file, *where;
        std::size_t satellites, antennaRecords;
        bool cut;
    };
    const Damaged damaged[] = {
        {"DVBS.dat count above its records", allCh, dvbsCountAbove, oldAnt, kDvbsFile, "satellite 4 runs past", 3, 3, true},
        {"DVBS.dat cut inside its last satellite", allCh, dvbsCut, oldAnt, kDvbsFile, "satellite 3 runs past", 2, 3, true},
        {"antenna_list.dat count above 256", allCh, dvbs, antCountAbove, kAntennaFile, "only the first 256", 3, 256, false},
        {"antenna_list.dat shorter than its header", allCh, dvbs, ByteImage(30), kAntennaFile, "36-byte header", 3, 0, true},
        {"satellite stream cut", streamCut, dvbs, oldAnt, kAllChannelFile, "runs past the end", 3, 3, true},
        {"bouquet count above 50", bouquetsAbove, dvbs, oldAnt, kAllChannelFile, "bouquet count is 60", 3, 3, false},
    };
    for (const auto &c : damaged) {
        SCOPED_TRACE(c.what);
        const auto r = loadSet(c.allCh, c.dvbs, c.ant);
        ASSERT_TRUE(r.set);
        ASSERT_EQ(r.set->damage.size(), 1u);
        EXPECT_EQ(r.set->damage[0].file, c.file);
        // Only a record past the end shows that the file was cut short.
        EXPECT_EQ(r.set->damage[0].cut, c.cut);
        EXPECT_NE(r.set->damage[0].where.find(c.where), std::string::npos) << r.set->damage[0].where;
        EXPECT_EQ(r.set->satellites.satellites.size(), c.satellites);
        EXPECT_EQ(r.set->antenna.records.size(), c.antennaRecords);
        EXPECT_EQ(*imageToWrite(*r.set, kAllChannelFile), c.allCh);
        EXPECT_EQ(*imageToWrite(*r.set, kDvbsFile), c.dvbs);
        // The set holds the antenna file in its upgraded layout, so the expected bytes are
        // upgraded the same way before comparing.
        auto ant = c.ant;
        antenna::upgradeLayout(ant);
        EXPECT_EQ(*imageToWrite(*r.set, kAntennaFile), ant);
        // The warning must name the damaged file followed by ": ".
        EXPECT_NE(damageWarning(*r.set).find(std::string(c.file) + ": "), std::string::npos);
    }
}

TEST(SettingsSet, VersionOfOneFileDoesNotLeakIntoTheNext)
{
    auto fxSet = fx::small();
    fxSet.version = 12;
    auto first = loadSet(fx::buildAllChannel(fxSet), std::nullopt, std::nullopt);
    EXPECT_EQ(first.set->allChVersion, 12);
    fxSet.version = 7;
    auto second = loadSet(fx::buildAllChannel(fxSet), std::nullopt, std::nullopt);
    // Version 7 is stored and written back as 9 while 12 stays 12, and the first load's 12 does
    // not reach the second.
    EXPECT_EQ(second.set->allChVersion, 9);
    EXPECT_EQ(imageToWrite(*second.set, kAllChannelFile)->u8(0), 9);
}
