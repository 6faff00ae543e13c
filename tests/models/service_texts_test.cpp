// What the service list shows besides its cells: the satellite filter's
// entries, the rows the filters pass and the "Channel Info" tip.
#include "core/settings_set.h"
#include "services/service_texts.h"
#include "tests/fixtures/fixture.h"

#include <gtest/gtest.h>

using namespace kestrovan;
namespace fx = kestrovan::fixture;

namespace {

// Builds the three images from a fixture set and moves the loaded set out of the result; the set
// must load.
SettingsSet load(const fx::Set &set)
{
    return std::move(*loadSet(fx::buildAllChannel(set), fx::buildDvbs(set), fx::buildAntenna(set)).set);
}

} // namespace

TEST(ServiceTexts, SatelliteChoicesOnceEachInStreamOrder)
{
    auto fxSet = fx::small();
    // The first satellite added repeats an existing name, and the second is a copy with its name
    // changed.
    fxSet.satellites.push_back(fxSet.satellites[1]); // the same name again
    fxSet.satellites.push_back(fxSet.satellites[2]);
    fxSet.satellites.back().name = "- All Satellites -";
    const auto set = load(fxSet);
    // Each name appears only once, in stream order, and neither the repeat nor the renamed copy
    // adds its own entry.
    EXPECT_EQ(satelliteFilterEntries(set.services),
              (QStringList{allSatellitesChoice(), QStringLiteral("Astra 19.2E"), QStringLiteral("Hotbird 13.0E"),
                           QStringLiteral("Hispasat 30.0W")}));
}

TEST(ServiceTexts, TheFirstEntriesPassEveryServiceAndAnUnknownTypeNone)
{
    const auto set = load(fx::small());
    const auto &list = set.services;
    // The first choice of each filter passes all five rows.
    EXPECT_EQ(filteredRows(list, allSatellitesChoice(), allTypesChoice()), std::vector<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(filteredRows(list, allSatellitesChoice(), QStringLiteral("Radio")), std::vector<int>({2}));
    EXPECT_EQ(filteredRows(list, QStringLiteral("Astra 19.2E"), QStringLiteral("TV")), std::vector<int>({0, 1, 3}));
    // Type names are compared with case, so "tv" matches nothing.
    EXPECT_EQ(filteredRows(list, allSatellitesChoice(), QStringLiteral("tv")), std::vector<int>());
}

TEST(ServiceTexts, ChannelInfoTip)
{
    // Each case pairs a flags value with the lines that the tip shows between its two rules.
    struct Case {
        std::uint16_t flags;
        const char *lines;
    } cases[] = {
        {65, "HD Ch.\r\nValid Ch."},
        {0, "SD Ch."},
        {6, "SD Ch.\r\nScrambled Ch.\r\nLOCKed Ch."},
        {127, "HD Ch.\r\nDSMCC Ch.\r\nAutoPid\r\nSkiped Ch.\r\nScrambled Ch.\r\nLOCKed Ch.\r\nValid Ch."},
        {128, "SD Ch."}, // bit 7 means nothing
        {0x0141, "HD Ch.\r\nValid Ch."}, // the high byte is not the flags
    };
    for (const auto &c : cases) {
        ServiceRow row;
        row.name = "Das Erste";
        row.flags = c.flags;
        // The tip is the name, a rule, the flag lines and a closing rule, all joined with CRLF.
        EXPECT_EQ(channelInfoText(row), QString(QStringLiteral("Das Erste\r\n------------------\r\n")
                                                + QLatin1String(c.lines) + QStringLiteral("\r\n------------------")))
            << c.flags;
    }
}
