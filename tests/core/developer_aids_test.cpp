#include "core/developer_aids.h"
#include "core/settings_set.h"
#include "tests/fixtures/fixture.h"

#include <gtest/gtest.h>

using namespace kestrovan;
namespace fx = kestrovan::fixture;
using fx::threeSatellites;

namespace {

SettingsSet load(const fx::Set &set)
{
    auto r = loadSet(fx::buildAllChannel(set), fx::buildDvbs(set), fx::buildAntenna(set));
    EXPECT_FALSE(r.refusal);
    return std::move(*r.set);
}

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
    EXPECT_EQ(devaids::serviceExtract(&list, rows, 2), "1 - -1 - Zwei - Radio\r\n2 - -1 - West One - TV\r\n");
    EXPECT_EQ(devaids::serviceExtract(&list, rows, 4), "");

    // A row without a record counts as satellite 0 with no type.
    const auto loose = ServiceRow::withoutRecord("Westsat");
    std::vector<const ServiceRow *> mixed = {rows[3], &loose, rows[4]};
    EXPECT_EQ(devaids::serviceExtract(&list, mixed, 0), "0 - 0 - Westsat - \r\n2 - -2 - West One - TV\r\n");
    std::vector<const ServiceRow *> onlyLoose = {&loose, &loose};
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
    EXPECT_EQ(lines(0), 101);
    EXPECT_EQ(lines(139), 10); // ten rows before the end
    EXPECT_EQ(lines(149), 0);
    const auto text = devaids::serviceExtract(&set.services, rows, 0);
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
        const auto row = devaids::filterTestRow(&set.services, c.choice);
        EXPECT_EQ(row.has_value(), c.row) << c.choice;
        EXPECT_EQ(row.value_or(c.choice), c.choice);
    }
    EXPECT_EQ(devaids::filterTestRow(nullptr, "Westsat"), "Westsat");
}

TEST(DeveloperAids, NarrowingKeepsTheRowsOfOneSatelliteInTheirOrder)
{
    const auto set = load(threeSatellites({{fx::namedService("A"), fx::namedService("B")}, {fx::namedService("C"), fx::namedService("D")}, {fx::namedService("E")}}));
    const auto &list = set.services;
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
    for (int c = 1; c < kServiceColumnCount; ++c)
        EXPECT_EQ(set.services.columnText(row, static_cast<ServiceColumn>(c)), "") << kServiceColumnHeaders[c];
}
