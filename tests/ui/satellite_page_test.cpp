/*
 * Exercises the satellite page of the settings editor through its widgets: each fixture test puts
 * a settings set into a Document, and the page it was built on refills its satellite list,
 * transponder list, option lists and status texts from it. Tests drive the page the way a user
 * does, with row clicks and key presses, or through selectSatellite. They then read the fields
 * back by control id through the WidgetDriver helpers. A last test builds the main window at its
 * minimum size only to measure the tab area, and checks that the page's visible widgets fit inside
 * it.
 */
#include "core/settings_set.h"
#include "fake_prompter.h"
#include "tests/fixtures/fixture.h"
#include "ui/control_ids.h"
#include "ui/main_window.h"
#include "ui/satellites/satellite_page.h"
#include "widget_driver.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace kestrovan;
namespace fx = kestrovan::fixture;

namespace {

// Builds DVBS data from the fixture and, unless withAntenna is false, the antenna data too, then
// returns the loaded set by move.
SettingsSet load(const fx::Set &set, bool withAntenna = true)
{
    auto result = loadSet(std::nullopt, fx::buildDvbs(set),
                          withAntenna ? std::optional(fx::buildAntenna(set)) : std::nullopt);
    // EXPECT rather than ASSERT is used here because gtest's fatal ASSERT macros only work in
    // functions that return void.
    EXPECT_TRUE(result.set.has_value());
    return std::move(*result.set);
}

// Collects a combo's item texts in index order, so a comparison checks both the contents and the
// order.
QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Counts the rows of the list's model rather than the visible items.
int count(const QListView *list)
{
    return list->model()->rowCount();
}

// Each test gets a fresh page that is shown at a fixed size, so key navigation, layout and
// visibility behave as they do on screen.
class SatellitePageTest : public ::testing::Test, protected test::WidgetDriver {
protected:
    void SetUp() override
    {
        // Makes the page the root under which the driver looks up controls by id.
        setRoot(&page);
        page.resize(860, 520);
        page.show();
    }

    QListView *satellites() { return find<QListView>(ids::satelliteList); }
    QListView *transponders() { return find<QListView>(ids::transponderList); }

    // Hands the document a heap copy of the set; the tests then expect the page to have refreshed
    // from it.
    void show(const SettingsSet &set) { document.replace(std::make_unique<SettingsSet>(set)); }

    Document document;
    test::FakePrompter prompter;
    // Declared after document and prompter so that both exist before the page, which takes them by
    // reference, is constructed.
    SatellitePage page{document, prompter};
};

TEST_F(SatellitePageTest, OptionListsHoldTheStoredCodesInOrderAndStartOnTheirFirstChoice)
{
    struct Case {
        QLatin1StringView name;
        QStringList items;
        const char *selected;
    };
    QStringList diseqc = {QStringLiteral("OFF"),         QStringLiteral("1.0 - LNB 1"), QStringLiteral("1.0 - LNB 2"),
                          QStringLiteral("1.0 - LNB 3"), QStringLiteral("1.0 - LNB 4"), QStringLiteral("Mini - LNB 1"),
                          QStringLiteral("Mini - LNB 2")};
    // The DiSEqC list is the seven fixed entries, then sixteen "1.1 - LNB n" entries, then ten
    // switch entries ending with "Combination", 33 items in all.
    for (int i = 1; i <= 16; ++i)
        diseqc << QStringLiteral("1.1 - LNB %1").arg(i);
    diseqc << QStringList{QStringLiteral("SW21-DISH1"), QStringLiteral("SW21-DISH2"), QStringLiteral("SW42-DISH1"),
                          QStringLiteral("SW42-DISH2"), QStringLiteral("SW44-DISH1"), QStringLiteral("SW44-DISH2"),
                          QStringLiteral("SW64-DISH1"), QStringLiteral("SW64-DISH2"), QStringLiteral("SW64-DISH3"),
                          QStringLiteral("Combination")};
    QStringList uncommitted;
    for (int i = 1; i <= 16; ++i)
        uncommitted << QStringLiteral("Switch %1").arg(i);
    // Each case names a combo by control id, lists its expected items in order, and gives the text
    // it shows before any set is loaded.
    const Case cases[] = {
        {ids::nitSearch, {QStringLiteral("Off"), QStringLiteral("On")}, "Off"},
        {ids::lnbType,
         {QStringLiteral("Universal"), QStringLiteral("Unicable"), QStringLiteral("10000/10445"),
          QStringLiteral("OSC-DP"), QStringLiteral("DP-Twin 1"), QStringLiteral("DP-Twin 1"),
          QStringLiteral("DP-QUAD 1"), QStringLiteral("DP-QUAD 2"), QStringLiteral("USER DEF."), QStringLiteral("5150"),
          QStringLiteral("9750"), QStringLiteral("10000"), QStringLiteral("10600"), QStringLiteral("10750"),
          QStringLiteral("11250"), QStringLiteral("11300"), QStringLiteral("11475")},
         "Universal"},
        {ids::power, {QStringLiteral("Off"), QStringLiteral("On")}, "On"},
        {ids::tone22k, {QStringLiteral("Off"), QStringLiteral("On")}, "Off"},
        {ids::switch12v, {QStringLiteral("0V"), QStringLiteral("12V")}, "0V"},
        {ids::diseqc, diseqc, "OFF"},
        {ids::committedSwitch,
         {QStringLiteral("Switch A"), QStringLiteral("Switch B"), QStringLiteral("Switch C"),
          QStringLiteral("Switch D")},
         "Switch A"},
        {ids::uncommittedSwitch, uncommitted, "Switch 1"},
        {ids::combinationOrder, {QStringLiteral("Commit/Uncomm"), QStringLiteral("Uncomm/Commit")}, "Commit/Uncomm"},
        {ids::motor, {QStringLiteral("OFF"), QStringLiteral("DiSEqC 1.2"), QStringLiteral("USALS")}, "OFF"},
        {ids::satelliteEastWest, {QStringLiteral("E"), QStringLiteral("W")}, "E"},
        {ids::tpFec,
         {QStringLiteral("Auto"), QStringLiteral("1/2"), QStringLiteral("2/3"), QStringLiteral("3/4"),
          QStringLiteral("5/6"), QStringLiteral("7/8"), QStringLiteral("8/9"), QStringLiteral("3/5"),
          QStringLiteral("4/5"), QStringLiteral("9/10")},
         "Auto"},
        {ids::tpPolarisation, {QStringLiteral("H"), QStringLiteral("V")}, "H"},
        {ids::tpPilot, {QStringLiteral("0"), QStringLiteral("1")}, "0"},
        {ids::tpSystem, {QStringLiteral("DVB-S"), QStringLiteral("DVB-S2")}, "DVB-S"},
        {ids::tpModulation, {QStringLiteral("QPSK"), QStringLiteral("8PSK")}, "QPSK"},
        {ids::tpEastWest, {QStringLiteral("E"), QStringLiteral("W")}, "E"},
    };
    // A missing combo stops the whole test at the ASSERT, because the lines after it would
    // dereference a null pointer.
    for (const auto &c : cases) {
        auto *combo = find<QComboBox>(c.name);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(itemTexts(combo), c.items) << c.name;
        EXPECT_EQ(combo->currentText(), QString::fromLatin1(c.selected)) << c.name;
    }
    // Nothing chosen yet: the switch fields wait for "Combination".
    EXPECT_FALSE(enabled(ids::committedSwitch));
    EXPECT_FALSE(enabled(ids::uncommittedSwitch));
    EXPECT_FALSE(enabled(ids::combinationOrder));
}

TEST_F(SatellitePageTest, FieldsCarryTheirCaptions)
{
    QStringList captions;
    // findChildren searches recursively, so labels nested in inner layouts and groups count as
    // well. The check below only needs each caption to be present somewhere, in any order.
    for (const auto *l : page.findChildren<QLabel *>())
        captions << l->text();
    for (const char *caption :
         {"Longitude:", "Latitude:", "Max.SAT:", "net index :", "nit search:", "tsel:", "LNB type :", "LNB freq.:",
          "Power :", "22kHz :", "0/12V Switch :", "DiSEqC :", "Motor Setting :", "DiSEqC 1.2 P :", "Freq :",
          "NID :", "TID :", "SR :", "FEC :", "Pol. :", "Pilot :", "Mod.Sys. :", "Mod.Type :", "we flag :",
          "Position :"})
        EXPECT_TRUE(captions.contains(QString::fromLatin1(caption))) << caption;
}

TEST_F(SatellitePageTest, ALoadedSetListsItsSatellitesWithTheLastChosen)
{
    // The spy is created before the set is shown, so it records the emission that loading causes.
    QSignalSpy status(&page, &SatellitePage::statusTextsChanged);
    show(load(fx::small()));

    EXPECT_EQ(rows(satellites()),
              QStringList(
                  {QStringLiteral("Astra 19.2E"), QStringLiteral("Hotbird 13.0E"), QStringLiteral("Hispasat 30.0W")}));
    EXPECT_EQ(count(transponders()), 0);
    // The page starts on index 2 rather than 0, and no transponder is chosen because that
    // satellite has none.
    EXPECT_EQ(page.selectedSatellite(), 2);
    EXPECT_EQ(page.selectedTransponder(), -1);
    // The satellite count label follows the selected index; it shows 2 here and 0 after a click on
    // the first row.
    EXPECT_EQ(label(ids::satelliteCount), QStringLiteral("2"));
    EXPECT_EQ(text(ids::longitude), QStringLiteral("209"));
    EXPECT_EQ(text(ids::latitude), QStringLiteral("420"));
    EXPECT_EQ(text(ids::maxSatellites), QStringLiteral("3"));
    EXPECT_EQ(text(ids::satelliteName), QStringLiteral("Hispasat 30.0W"));
    const QStringList expected
        = {QStringLiteral("Satellites  : 3"), QStringLiteral("Sat.Index : 2"), QStringLiteral("Transponders : 0")};
    EXPECT_EQ(page.statusTexts(), expected);
    ASSERT_GE(status.count(), 1);
    const auto last = status.last();
    // The signal carries the three status texts as separate arguments, which are compared in order
    // with statusTexts().
    EXPECT_EQ(QStringList({last[0].toString(), last[1].toString(), last[2].toString()}), expected);
}

TEST_F(SatellitePageTest, ClickingASatelliteShowsItAndItsLastTransponder)
{
    show(load(fx::small()));
    // Spying only after show means the last emission comes from the click, not from the load.
    QSignalSpy status(&page, &SatellitePage::statusTextsChanged);
    clickRow(satellites(), 0);

    EXPECT_EQ(page.selectedSatellite(), 0);
    EXPECT_EQ(rows(transponders()),
              QStringList({QStringLiteral("11836000"), QStringLiteral("12603000"), QStringLiteral("10714000")}));
    // Clicking a satellite selects its third transponder (index 2), not its first.
    EXPECT_EQ(page.selectedTransponder(), 2);
    EXPECT_EQ(text(ids::tpFrequency), QStringLiteral("10714000"));
    EXPECT_EQ(text(ids::satelliteName), QStringLiteral("Astra 19.2E"));
    EXPECT_EQ(text(ids::satellitePosition), QStringLiteral("19.2"));
    EXPECT_EQ(choice(ids::satelliteEastWest), QStringLiteral("E"));
    // The satellite count label now reads 0, the index of the clicked row.
    EXPECT_EQ(label(ids::satelliteCount), QStringLiteral("0"));
    EXPECT_EQ(label(ids::transponderCount), QStringLiteral("3"));
    // Its antenna record: DiSEqC 1.0 on the first LNB, no combination.
    EXPECT_EQ(text(ids::netIndex), QStringLiteral("0"));
    EXPECT_EQ(choice(ids::lnbType), QStringLiteral("Universal"));
    EXPECT_EQ(choice(ids::power), QStringLiteral("On"));
    EXPECT_EQ(choice(ids::diseqc), QStringLiteral("1.0 - LNB 1"));
    EXPECT_EQ(choice(ids::motor), QStringLiteral("OFF"));
    EXPECT_FALSE(enabled(ids::committedSwitch));
    ASSERT_GE(status.count(), 1);
    const auto last = status.last();
    EXPECT_EQ(QStringList({last[0].toString(), last[1].toString(), last[2].toString()}),
              QStringList({QStringLiteral("Satellites  : 3"), QStringLiteral("Sat.Index : 0"),
                           QStringLiteral("Transponders : 3")}));
    EXPECT_EQ(page.statusTexts(),
              QStringList({QStringLiteral("Satellites  : 3"), QStringLiteral("Sat.Index : 0"),
                           QStringLiteral("Transponders : 3")}));
}

TEST_F(SatellitePageTest, ClickingATransponderShowsItsTuning)
{
    show(load(fx::small()));
    clickRow(satellites(), 0);
    // Clicks the second transponder, whose NID and TID in the fixture exceed the signed 16-bit
    // range.
    clickRow(transponders(), 1);

    EXPECT_EQ(page.selectedTransponder(), 1);
    EXPECT_EQ(text(ids::tpFrequency), QStringLiteral("12603000"));
    // Ids above 32767 are shown unsigned.
    EXPECT_EQ(text(ids::tpNid), QStringLiteral("40000"));
    EXPECT_EQ(text(ids::tpTid), QStringLiteral("40000"));
    EXPECT_EQ(text(ids::tpSymbolRate), QStringLiteral("27500000"));
    EXPECT_EQ(choice(ids::tpFec), QStringLiteral("3/4"));
    EXPECT_EQ(choice(ids::tpPolarisation), QStringLiteral("V"));
    EXPECT_EQ(choice(ids::tpPilot), QStringLiteral("0"));
    EXPECT_EQ(choice(ids::tpSystem), QStringLiteral("DVB-S2"));
    // DVB-S2 with 8PSK is the case where the stored value (2) is not the index of the shown item
    // (1).
    EXPECT_EQ(choice(ids::tpModulation), QStringLiteral("8PSK")); // stored as 2
    EXPECT_EQ(text(ids::tpWeFlag), QStringLiteral("0"));
    EXPECT_EQ(text(ids::tpPosition), QStringLiteral("19.2"));
    EXPECT_EQ(choice(ids::tpEastWest), QStringLiteral("E"));

    // Switching to another transponder must overwrite every tuning field, so the H/DVB-S/QPSK
    // values confirm that nothing is left from the previous one.
    clickRow(transponders(), 0);
    EXPECT_EQ(text(ids::tpFrequency), QStringLiteral("11836000"));
    EXPECT_EQ(text(ids::tpTid), QStringLiteral("1101"));
    EXPECT_EQ(choice(ids::tpPolarisation), QStringLiteral("H"));
    EXPECT_EQ(choice(ids::tpSystem), QStringLiteral("DVB-S"));
    EXPECT_EQ(choice(ids::tpModulation), QStringLiteral("QPSK"));
    EXPECT_EQ(label(ids::transponderCount), QStringLiteral("3"));
}

TEST_F(SatellitePageTest, AWestSatelliteWithoutTranspondersEmptiesTheTransponderSide)
{
    show(load(fx::small()));
    clickRow(satellites(), 0);
    // The keyboard moves the choice as a click does.
    satellites()->setFocus();
    // Two Down presses from row 0 land on row 2, the satellite without transponders.
    QTest::keyClick(satellites(), Qt::Key_Down);
    QTest::keyClick(satellites(), Qt::Key_Down);

    EXPECT_EQ(page.selectedSatellite(), 2);
    EXPECT_EQ(count(transponders()), 0);
    EXPECT_EQ(page.selectedTransponder(), -1);
    EXPECT_EQ(text(ids::satelliteName), QStringLiteral("Hispasat 30.0W"));
    EXPECT_EQ(text(ids::satellitePosition), QStringLiteral("30.0"));
    EXPECT_EQ(choice(ids::satelliteEastWest), QStringLiteral("W"));
    EXPECT_EQ(choice(ids::lnbType), QStringLiteral("USER DEF."));
    // A USER DEF. LNB type also shows its own frequency, 9750, in the LNB frequency field.
    EXPECT_EQ(text(ids::lnbFrequency), QStringLiteral("9750"));
    // Nothing of the previous satellite's transponder stays.
    for (QLatin1StringView name :
         {ids::tpFrequency, ids::tpNid, ids::tpTid, ids::tpSymbolRate, ids::tpWeFlag, ids::tpPosition})
        EXPECT_EQ(text(name), QStringLiteral("")) << name;
    // With no transponders the count is 0 and the status shows "Transponders : 0".
    EXPECT_EQ(label(ids::transponderCount), QStringLiteral("0"));
    EXPECT_EQ(page.statusTexts(),
              QStringList({QStringLiteral("Satellites  : 3"), QStringLiteral("Sat.Index : 2"),
                           QStringLiteral("Transponders : 0")}));
}

TEST_F(SatellitePageTest, AntennaRecordsDecodeDiseqcMotorAndSwitchCombinations)
{
    struct Case {
        std::uint16_t motor;
        std::uint8_t diseqc;
        const char *diseqcText, *motorText;
        bool switches;
        const char *committed, *uncommitted, *order;
    };
    // Both combination cases share DiSEqC byte 0x25 and differ only in the motor value (33 against
    // 17). The test expects that difference alone to flip the combination order.
    const Case cases[] = {
        {33, 0x25, "Combination", "DiSEqC 1.2", true, "Switch C", "Switch 6", "Uncomm/Commit"},
        {17, 0x25, "Combination", "DiSEqC 1.2", true, "Switch C", "Switch 6", "Commit/Uncomm"},
        {2, 25, "SW42-DISH1", "USALS", false, nullptr, nullptr, nullptr},
        {0, 0, "OFF", "OFF", false, nullptr, nullptr, nullptr},
    };
    // Builds one satellite per case whose antenna record carries that case's motor and DiSEqC
    // values; every other field stays at its fixture default.
    fx::Set set;
    for (const auto &c : cases) {
        fx::Satellite sat;
        sat.antenna.motor = c.motor;
        sat.antenna.diseqc = c.diseqc;
        set.satellites.push_back(sat);
    }
    show(load(set));
    // From a combination to the next record and back: nothing sticks.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
            const auto &c = cases[i];
            SCOPED_TRACE(testing::Message() << "record " << i);
            clickRow(satellites(), i);
            EXPECT_EQ(choice(ids::diseqc), QString::fromUtf8(c.diseqcText));
            EXPECT_EQ(choice(ids::motor), QString::fromUtf8(c.motorText));
            for (QLatin1StringView name : {ids::committedSwitch, ids::uncommittedSwitch, ids::combinationOrder})
                EXPECT_EQ(enabled(name), c.switches) << name;
            // The switch choices are only checked when enabled, since their contents are not
            // specified while disabled.
            if (c.switches) {
                EXPECT_EQ(choice(ids::committedSwitch), QString::fromUtf8(c.committed));
                EXPECT_EQ(choice(ids::uncommittedSwitch), QString::fromUtf8(c.uncommitted));
                EXPECT_EQ(choice(ids::combinationOrder), QString::fromUtf8(c.order));
            }
        }
    }
}

TEST_F(SatellitePageTest, ASatelliteWithoutAnAntennaRecordShowsNoStaleSettings)
{
    fx::Set three = fx::small();
    fx::Set fewer = three;
    // The antenna file is built from only the first two satellites while DVBS.dat keeps three, so
    // the third satellite has no antenna record.
    fewer.satellites.resize(2);
    auto result = loadSet(std::nullopt, fx::buildDvbs(three), fx::buildAntenna(fewer));
    ASSERT_TRUE(result.set.has_value());
    show(*result.set);

    // Starting from a combination record ensures the fields hold non-default values before moving
    // to the satellite without a record.
    clickRow(satellites(), 1); // a combination record
    EXPECT_EQ(choice(ids::diseqc), QStringLiteral("Combination"));
    clickRow(satellites(), 2);
    EXPECT_EQ(text(ids::satelliteName), QStringLiteral("Hispasat 30.0W"));
    // Without a record the text fields are blank rather than zero, and the combos fall back to
    // their first choices.
    for (QLatin1StringView name : {ids::netIndex, ids::tsel, ids::lnbFrequency, ids::motorPosition})
        EXPECT_EQ(text(name), QStringLiteral("")) << name;
    EXPECT_EQ(choice(ids::diseqc), QStringLiteral("OFF"));
    EXPECT_EQ(choice(ids::motor), QStringLiteral("OFF"));
    EXPECT_EQ(choice(ids::lnbType), QStringLiteral("Universal"));
    EXPECT_FALSE(enabled(ids::committedSwitch));
}

TEST_F(SatellitePageTest, ANewSetLeavesNothingOfTheOneBefore)
{
    show(load(fx::small()));
    clickRow(satellites(), 1);
    // ASSERT because the stale-state checks below only mean something if the combination was
    // really shown first.
    ASSERT_EQ(choice(ids::diseqc), QStringLiteral("Combination"));

    fx::Set one;
    fx::Satellite sat;
    sat.name = "Thor 0.8W";
    // Positions are in tenths of a degree with negatives meaning west, so -8 is expected to show
    // as "0.8" with "W".
    sat.position = -8;
    one.satellites = {sat};
    one.longitude = 7;
    QSignalSpy status(&page, &SatellitePage::statusTextsChanged);
    show(load(one));

    EXPECT_EQ(rows(satellites()), QStringList({QStringLiteral("Thor 0.8W")}));
    EXPECT_EQ(page.selectedSatellite(), 0);
    EXPECT_EQ(count(transponders()), 0);
    // Loading a new set resets the selection to its only satellite, index 0, so the count label
    // reads 0.
    EXPECT_EQ(label(ids::satelliteCount), QStringLiteral("0"));
    EXPECT_EQ(label(ids::transponderCount), QStringLiteral("0"));
    EXPECT_EQ(text(ids::longitude), QStringLiteral("7"));
    EXPECT_EQ(text(ids::maxSatellites), QStringLiteral("1"));
    for (QLatin1StringView name : {ids::tpFrequency, ids::tpTid, ids::tpPosition})
        EXPECT_EQ(text(name), QStringLiteral("")) << name;
    EXPECT_EQ(choice(ids::diseqc), QStringLiteral("OFF"));
    EXPECT_FALSE(enabled(ids::committedSwitch));
    ASSERT_GE(status.count(), 1);
    EXPECT_EQ(status.last()[0].toString(), QStringLiteral("Satellites  : 1"));
    EXPECT_EQ(status.last()[1].toString(), QStringLiteral("Sat.Index : 0"));
    EXPECT_EQ(status.last()[2].toString(), QStringLiteral("Transponders : 0"));

    // Selecting index 0 explicitly shows the satellite's position fields, which the checks above
    // did not cover.
    page.selectSatellite(0);
    EXPECT_EQ(text(ids::satellitePosition), QStringLiteral("0.8"));
    EXPECT_EQ(choice(ids::satelliteEastWest), QStringLiteral("W"));

    // A set without DVBS.dat, then none at all, shows no satellite.
    auto withoutDvbs = loadSet(std::nullopt, std::nullopt, fx::buildAntenna(one));
    ASSERT_TRUE(withoutDvbs.set.has_value());
    show(*withoutDvbs.set);
    EXPECT_EQ(count(satellites()), 0);
    EXPECT_EQ(text(ids::satelliteName), QStringLiteral(""));
    EXPECT_EQ(text(ids::longitude), QStringLiteral("7")); // the site position is antenna_list.dat's
    // An empty document clears the site fields too and reports index -1 in the status texts.
    document.replace(nullptr);
    EXPECT_EQ(count(satellites()), 0);
    EXPECT_EQ(text(ids::longitude), QStringLiteral(""));
    EXPECT_EQ(text(ids::maxSatellites), QStringLiteral(""));
    EXPECT_EQ(label(ids::satelliteCount), QStringLiteral("0"));
    EXPECT_EQ(page.statusTexts(),
              QStringList({QStringLiteral("Satellites  : 0"), QStringLiteral("Sat.Index : -1"),
                           QStringLiteral("Transponders : 0")}));
}

TEST_F(SatellitePageTest, SelectSatelliteChoosesByIndexAndClearsOutsideTheList)
{
    show(load(fx::small()));
    QSignalSpy status(&page, &SatellitePage::statusTextsChanged);

    page.selectSatellite(1);
    EXPECT_EQ(page.selectedSatellite(), 1);
    // Selecting by index picks the satellite's remembered transponder as a click does; for
    // satellite 1 that is index 0.
    EXPECT_EQ(page.selectedTransponder(), 0);
    EXPECT_EQ(text(ids::tpFrequency), QStringLiteral("10992000"));
    EXPECT_EQ(label(ids::satelliteCount), QStringLiteral("1"));
    ASSERT_GE(status.count(), 1);
    EXPECT_EQ(status.last()[1].toString(), QStringLiteral("Sat.Index : 1"));

    // Choosing the chosen satellite again shows it afresh.
    page.selectSatellite(0);
    clickRow(transponders(), 0);
    ASSERT_EQ(page.selectedTransponder(), 0);
    page.selectSatellite(0);
    EXPECT_EQ(page.selectedTransponder(), 2);
    EXPECT_EQ(text(ids::tpFrequency), QStringLiteral("10714000"));

    // Index 3 is one past the three satellites, so everything is cleared and the index becomes -1.
    page.selectSatellite(3);
    EXPECT_EQ(page.selectedSatellite(), -1);
    EXPECT_EQ(count(transponders()), 0);
    EXPECT_EQ(text(ids::satelliteName), QStringLiteral(""));
    EXPECT_EQ(text(ids::tpFrequency), QStringLiteral(""));
    EXPECT_EQ(status.last()[1].toString(), QStringLiteral("Sat.Index : -1"));
    EXPECT_EQ(status.last()[2].toString(), QStringLiteral("Transponders : 0"));
}

TEST_F(SatellitePageTest, HoldsTheFullTableOf256Satellites)
{
    fx::Set set;
    // Satellite i gets i % 4 transponders and position i - 128, so positions run from -128 to 127
    // and each satellite's frequencies are distinct.
    for (int i = 0; i < 256; ++i) {
        fx::Satellite sat;
        sat.name = "Sat " + std::to_string(i);
        sat.position = i - 128;
        for (int t = 0; t < i % 4; ++t) {
            fx::Transponder tp;
            tp.frequency = 10700000 + 1000 * i + t;
            sat.transponders.push_back(tp);
        }
        set.satellites.push_back(sat);
    }
    show(load(set));
    ASSERT_EQ(count(satellites()), 256);
    EXPECT_EQ(rows(satellites()).last(), QStringLiteral("Sat 255"));

    // For i = 255 there are 255 % 4 = 3 transponders at 10700000 + 255000 + t, giving 10955000 to
    // 10955002. The position is 255 - 128 = 127, shown as "12.7" east.
    clickRow(satellites(), 255);
    EXPECT_EQ(page.selectedSatellite(), 255);
    EXPECT_EQ(rows(transponders()),
              QStringList({QStringLiteral("10955000"), QStringLiteral("10955001"), QStringLiteral("10955002")}));
    EXPECT_EQ(text(ids::satellitePosition), QStringLiteral("12.7"));
    EXPECT_EQ(choice(ids::satelliteEastWest), QStringLiteral("E"));
    EXPECT_EQ(page.statusTexts()[1], QStringLiteral("Sat.Index : 255"));
}

// The page must fit the smallest main window; the picture is for a look.
TEST(SatellitePageLayout, FitsTheSmallestWindow)
{
    QSize area;
    {
        // The window lives in an inner scope so that only the measured tab area outlives it; the
        // page under test is built separately afterwards.
        MainWindow window(std::make_unique<test::FakePrompter>());
        window.resize(MainWindow::kMinimumSize);
        window.show();
        auto *pages = window.findChild<QTabWidget *>(ids::pageTabs);
        ASSERT_NE(pages, nullptr);
        // Switches to the tab at index 1 so that currentWidget() reports the size of that tab's
        // content area.
        pages->setCurrentIndex(1);
        area = pages->currentWidget()->size();
    }
    // An invalid size would mean the window was never laid out, and every comparison below would
    // be meaningless.
    ASSERT_TRUE(area.isValid());

    Document document;
    test::FakePrompter prompter;
    SatellitePage page(document, prompter);
    document.replace(std::make_unique<SettingsSet>(load(fx::small())));
    // Satellite 1 is selected so that its combination record enables the switch fields and the
    // transponder side is filled for the layout check.
    page.selectSatellite(1);
    page.resize(area);
    page.show();
    EXPECT_LE(page.minimumSizeHint().width(), area.width());
    EXPECT_LE(page.minimumSizeHint().height(), area.height());
    // Each visible descendant's rectangle, mapped into page coordinates, must lie wholly inside
    // the page; hidden widgets are skipped.
    for (const auto *w : page.findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        const QRect r(w->mapTo(&page, QPoint(0, 0)), w->size());
        EXPECT_TRUE(page.rect().contains(r)) << w->objectName().toStdString();
    }
    // The saved image is only for looking at; the return value of save is not checked.
    page.grab().save(QStringLiteral(KESTROVAN_BUILD_DIR "/satellite_page.png"));
}

} // namespace
