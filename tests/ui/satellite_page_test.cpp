#include "core/settings_set.h"
#include "fake_prompter.h"
#include "tests/fixtures/fixture.h"
#include "ui/control_ids.h"
#include "ui/main_window.h"
#include "ui/satellite_page.h"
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

SettingsSet load(const fx::Set &set, bool withAntenna = true)
{
    auto result = loadSet(std::nullopt, fx::buildDvbs(set),
                          withAntenna ? std::optional(fx::buildAntenna(set)) : std::nullopt);
    EXPECT_TRUE(result.set.has_value());
    return std::move(*result.set);
}

QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

int count(const QListView *list)
{
    return list->model()->rowCount();
}

class SatellitePageTest : public ::testing::Test, protected test::WidgetDriver {
protected:
    void SetUp() override
    {
        setRoot(&page);
        page.resize(860, 520);
        page.show();
    }

    QListView *satellites() { return find<QListView>(ids::satelliteList); }
    QListView *transponders() { return find<QListView>(ids::transponderList); }

    void show(const SettingsSet &set) { document.replace(std::make_unique<SettingsSet>(set)); }

    Document document;
    test::FakePrompter prompter;
    SatellitePage page{document, prompter};
};

TEST_F(SatellitePageTest, OptionListsHoldTheStoredCodesInOrderAndStartOnTheirFirstChoice)
{
    struct Case {
        QLatin1StringView name;
        QStringList items;
        const char *selected;
    };
    QStringList diseqc = {"OFF", "1.0 - LNB 1", "1.0 - LNB 2", "1.0 - LNB 3", "1.0 - LNB 4", "Mini - LNB 1",
                          "Mini - LNB 2"};
    for (int i = 1; i <= 16; ++i)
        diseqc << QStringLiteral("1.1 - LNB %1").arg(i);
    diseqc << QStringList{"SW21-DISH1", "SW21-DISH2", "SW42-DISH1", "SW42-DISH2", "SW44-DISH1",
                          "SW44-DISH2", "SW64-DISH1", "SW64-DISH2", "SW64-DISH3", "Combination"};
    QStringList uncommitted;
    for (int i = 1; i <= 16; ++i)
        uncommitted << QStringLiteral("Switch %1").arg(i);
    const Case cases[] = {
        {ids::nitSearch, {"Off", "On"}, "Off"},
        {ids::lnbType,
         {"Universal", "Unicable", "10000/10445", "OSC-DP", "DP-Twin 1", "DP-Twin 1", "DP-QUAD 1", "DP-QUAD 2",
          "USER DEF.", "5150", "9750", "10000", "10600", "10750", "11250", "11300", "11475"},
         "Universal"},
        {ids::power, {"Off", "On"}, "On"},
        {ids::tone22k, {"Off", "On"}, "Off"},
        {ids::switch12v, {"0V", "12V"}, "0V"},
        {ids::diseqc, diseqc, "OFF"},
        {ids::committedSwitch, {"Switch A", "Switch B", "Switch C", "Switch D"}, "Switch A"},
        {ids::uncommittedSwitch, uncommitted, "Switch 1"},
        {ids::combinationOrder, {"Commit/Uncomm", "Uncomm/Commit"}, "Commit/Uncomm"},
        {ids::motor, {"OFF", "DiSEqC 1.2", "USALS"}, "OFF"},
        {ids::satelliteEastWest, {"E", "W"}, "E"},
        {ids::tpFec, {"Auto", "1/2", "2/3", "3/4", "5/6", "7/8", "8/9", "3/5", "4/5", "9/10"}, "Auto"},
        {ids::tpPolarisation, {"H", "V"}, "H"},
        {ids::tpPilot, {"0", "1"}, "0"},
        {ids::tpSystem, {"DVB-S", "DVB-S2"}, "DVB-S"},
        {ids::tpModulation, {"QPSK", "8PSK"}, "QPSK"},
        {ids::tpEastWest, {"E", "W"}, "E"},
    };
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
    QSignalSpy status(&page, &SatellitePage::statusTextsChanged);
    show(load(fx::small()));

    EXPECT_EQ(rows(satellites()), QStringList({"Astra 19.2E", "Hotbird 13.0E", "Hispasat 30.0W"}));
    EXPECT_EQ(count(transponders()), 0);
    EXPECT_EQ(page.selectedSatellite(), 2);
    EXPECT_EQ(page.selectedTransponder(), -1);
    EXPECT_EQ(label(ids::satelliteCount), "2");
    EXPECT_EQ(text(ids::longitude), "209");
    EXPECT_EQ(text(ids::latitude), "420");
    EXPECT_EQ(text(ids::maxSatellites), "3");
    EXPECT_EQ(text(ids::satelliteName), "Hispasat 30.0W");
    const QStringList expected = {"Satellites  : 3", "Sat.Index : 2", "Transponders : 0"};
    EXPECT_EQ(page.statusTexts(), expected);
    ASSERT_GE(status.count(), 1);
    const auto last = status.last();
    EXPECT_EQ(QStringList({last[0].toString(), last[1].toString(), last[2].toString()}), expected);
}

TEST_F(SatellitePageTest, ClickingASatelliteShowsItAndItsLastTransponder)
{
    show(load(fx::small()));
    QSignalSpy status(&page, &SatellitePage::statusTextsChanged);
    clickRow(satellites(), 0);

    EXPECT_EQ(page.selectedSatellite(), 0);
    EXPECT_EQ(rows(transponders()), QStringList({"11836000", "12603000", "10714000"}));
    EXPECT_EQ(page.selectedTransponder(), 2);
    EXPECT_EQ(text(ids::tpFrequency), "10714000");
    EXPECT_EQ(text(ids::satelliteName), "Astra 19.2E");
    EXPECT_EQ(text(ids::satellitePosition), "19.2");
    EXPECT_EQ(choice(ids::satelliteEastWest), "E");
    EXPECT_EQ(label(ids::satelliteCount), "0");
    EXPECT_EQ(label(ids::transponderCount), "3");
    // Its antenna record: DiSEqC 1.0 on the first LNB, no combination.
    EXPECT_EQ(text(ids::netIndex), "0");
    EXPECT_EQ(choice(ids::lnbType), "Universal");
    EXPECT_EQ(choice(ids::power), "On");
    EXPECT_EQ(choice(ids::diseqc), "1.0 - LNB 1");
    EXPECT_EQ(choice(ids::motor), "OFF");
    EXPECT_FALSE(enabled(ids::committedSwitch));
    ASSERT_GE(status.count(), 1);
    const auto last = status.last();
    EXPECT_EQ(QStringList({last[0].toString(), last[1].toString(), last[2].toString()}),
              QStringList({"Satellites  : 3", "Sat.Index : 0", "Transponders : 3"}));
    EXPECT_EQ(page.statusTexts(), QStringList({"Satellites  : 3", "Sat.Index : 0", "Transponders : 3"}));
}

TEST_F(SatellitePageTest, ClickingATransponderShowsItsTuning)
{
    show(load(fx::small()));
    clickRow(satellites(), 0);
    clickRow(transponders(), 1);

    EXPECT_EQ(page.selectedTransponder(), 1);
    EXPECT_EQ(text(ids::tpFrequency), "12603000");
    // Ids above 32767 are shown unsigned.
    EXPECT_EQ(text(ids::tpNid), "40000");
    EXPECT_EQ(text(ids::tpTid), "40000");
    EXPECT_EQ(text(ids::tpSymbolRate), "27500000");
    EXPECT_EQ(choice(ids::tpFec), "3/4");
    EXPECT_EQ(choice(ids::tpPolarisation), "V");
    EXPECT_EQ(choice(ids::tpPilot), "0");
    EXPECT_EQ(choice(ids::tpSystem), "DVB-S2");
    EXPECT_EQ(choice(ids::tpModulation), "8PSK"); // stored as 2
    EXPECT_EQ(text(ids::tpWeFlag), "0");
    EXPECT_EQ(text(ids::tpPosition), "19.2");
    EXPECT_EQ(choice(ids::tpEastWest), "E");

    clickRow(transponders(), 0);
    EXPECT_EQ(text(ids::tpFrequency), "11836000");
    EXPECT_EQ(text(ids::tpTid), "1101");
    EXPECT_EQ(choice(ids::tpPolarisation), "H");
    EXPECT_EQ(choice(ids::tpSystem), "DVB-S");
    EXPECT_EQ(choice(ids::tpModulation), "QPSK");
    EXPECT_EQ(label(ids::transponderCount), "3");
}

TEST_F(SatellitePageTest, AWestSatelliteWithoutTranspondersEmptiesTheTransponderSide)
{
    show(load(fx::small()));
    clickRow(satellites(), 0);
    // The keyboard moves the choice as a click does.
    satellites()->setFocus();
    QTest::keyClick(satellites(), Qt::Key_Down);
    QTest::keyClick(satellites(), Qt::Key_Down);

    EXPECT_EQ(page.selectedSatellite(), 2);
    EXPECT_EQ(count(transponders()), 0);
    EXPECT_EQ(page.selectedTransponder(), -1);
    EXPECT_EQ(text(ids::satelliteName), "Hispasat 30.0W");
    EXPECT_EQ(text(ids::satellitePosition), "30.0");
    EXPECT_EQ(choice(ids::satelliteEastWest), "W");
    EXPECT_EQ(choice(ids::lnbType), "USER DEF.");
    EXPECT_EQ(text(ids::lnbFrequency), "9750");
    // Nothing of the previous satellite's transponder stays.
    for (QLatin1StringView name :
         {ids::tpFrequency, ids::tpNid, ids::tpTid, ids::tpSymbolRate, ids::tpWeFlag, ids::tpPosition})
        EXPECT_EQ(text(name), "") << name;
    EXPECT_EQ(label(ids::transponderCount), "0");
    EXPECT_EQ(page.statusTexts(), QStringList({"Satellites  : 3", "Sat.Index : 2", "Transponders : 0"}));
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
    const Case cases[] = {
        {33, 0x25, "Combination", "DiSEqC 1.2", true, "Switch C", "Switch 6", "Uncomm/Commit"},
        {17, 0x25, "Combination", "DiSEqC 1.2", true, "Switch C", "Switch 6", "Commit/Uncomm"},
        {2, 25, "SW42-DISH1", "USALS", false, nullptr, nullptr, nullptr},
        {0, 0, "OFF", "OFF", false, nullptr, nullptr, nullptr},
    };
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
            EXPECT_EQ(choice(ids::diseqc), c.diseqcText);
            EXPECT_EQ(choice(ids::motor), c.motorText);
            for (QLatin1StringView name : {ids::committedSwitch, ids::uncommittedSwitch, ids::combinationOrder})
                EXPECT_EQ(enabled(name), c.switches) << name;
            if (c.switches) {
                EXPECT_EQ(choice(ids::committedSwitch), c.committed);
                EXPECT_EQ(choice(ids::uncommittedSwitch), c.uncommitted);
                EXPECT_EQ(choice(ids::combinationOrder), c.order);
            }
        }
    }
}

TEST_F(SatellitePageTest, ASatelliteWithoutAnAntennaRecordShowsNoStaleSettings)
{
    fx::Set three = fx::small();
    fx::Set fewer = three;
    fewer.satellites.resize(2);
    auto result = loadSet(std::nullopt, fx::buildDvbs(three), fx::buildAntenna(fewer));
    ASSERT_TRUE(result.set.has_value());
    show(*result.set);

    clickRow(satellites(), 1); // a combination record
    EXPECT_EQ(choice(ids::diseqc), "Combination");
    clickRow(satellites(), 2);
    EXPECT_EQ(text(ids::satelliteName), "Hispasat 30.0W");
    for (QLatin1StringView name : {ids::netIndex, ids::tsel, ids::lnbFrequency, ids::motorPosition})
        EXPECT_EQ(text(name), "") << name;
    EXPECT_EQ(choice(ids::diseqc), "OFF");
    EXPECT_EQ(choice(ids::motor), "OFF");
    EXPECT_EQ(choice(ids::lnbType), "Universal");
    EXPECT_FALSE(enabled(ids::committedSwitch));
}

TEST_F(SatellitePageTest, ANewSetLeavesNothingOfTheOneBefore)
{
    show(load(fx::small()));
    clickRow(satellites(), 1);
    ASSERT_EQ(choice(ids::diseqc), "Combination");

    fx::Set one;
    fx::Satellite sat;
    sat.name = "Thor 0.8W";
    sat.position = -8;
    one.satellites = {sat};
    one.longitude = 7;
    QSignalSpy status(&page, &SatellitePage::statusTextsChanged);
    show(load(one));

    EXPECT_EQ(rows(satellites()), QStringList({"Thor 0.8W"}));
    EXPECT_EQ(page.selectedSatellite(), 0);
    EXPECT_EQ(count(transponders()), 0);
    EXPECT_EQ(label(ids::satelliteCount), "0");
    EXPECT_EQ(label(ids::transponderCount), "0");
    EXPECT_EQ(text(ids::longitude), "7");
    EXPECT_EQ(text(ids::maxSatellites), "1");
    for (QLatin1StringView name : {ids::tpFrequency, ids::tpTid, ids::tpPosition})
        EXPECT_EQ(text(name), "") << name;
    EXPECT_EQ(choice(ids::diseqc), "OFF");
    EXPECT_FALSE(enabled(ids::committedSwitch));
    ASSERT_GE(status.count(), 1);
    EXPECT_EQ(status.last()[0].toString(), "Satellites  : 1");
    EXPECT_EQ(status.last()[1].toString(), "Sat.Index : 0");
    EXPECT_EQ(status.last()[2].toString(), "Transponders : 0");

    page.selectSatellite(0);
    EXPECT_EQ(text(ids::satellitePosition), "0.8");
    EXPECT_EQ(choice(ids::satelliteEastWest), "W");

    // A set without DVBS.dat, then none at all, shows no satellite.
    auto withoutDvbs = loadSet(std::nullopt, std::nullopt, fx::buildAntenna(one));
    ASSERT_TRUE(withoutDvbs.set.has_value());
    show(*withoutDvbs.set);
    EXPECT_EQ(count(satellites()), 0);
    EXPECT_EQ(text(ids::satelliteName), "");
    EXPECT_EQ(text(ids::longitude), "7"); // the site position is antenna_list.dat's
    document.replace(nullptr);
    EXPECT_EQ(count(satellites()), 0);
    EXPECT_EQ(text(ids::longitude), "");
    EXPECT_EQ(text(ids::maxSatellites), "");
    EXPECT_EQ(label(ids::satelliteCount), "0");
    EXPECT_EQ(page.statusTexts(), QStringList({"Satellites  : 0", "Sat.Index : -1", "Transponders : 0"}));
}

TEST_F(SatellitePageTest, SelectSatelliteChoosesByIndexAndClearsOutsideTheList)
{
    show(load(fx::small()));
    QSignalSpy status(&page, &SatellitePage::statusTextsChanged);

    page.selectSatellite(1);
    EXPECT_EQ(page.selectedSatellite(), 1);
    EXPECT_EQ(page.selectedTransponder(), 0);
    EXPECT_EQ(text(ids::tpFrequency), "10992000");
    EXPECT_EQ(label(ids::satelliteCount), "1");
    ASSERT_GE(status.count(), 1);
    EXPECT_EQ(status.last()[1].toString(), "Sat.Index : 1");

    // Choosing the chosen satellite again shows it afresh.
    page.selectSatellite(0);
    clickRow(transponders(), 0);
    ASSERT_EQ(page.selectedTransponder(), 0);
    page.selectSatellite(0);
    EXPECT_EQ(page.selectedTransponder(), 2);
    EXPECT_EQ(text(ids::tpFrequency), "10714000");

    page.selectSatellite(3);
    EXPECT_EQ(page.selectedSatellite(), -1);
    EXPECT_EQ(count(transponders()), 0);
    EXPECT_EQ(text(ids::satelliteName), "");
    EXPECT_EQ(text(ids::tpFrequency), "");
    EXPECT_EQ(status.last()[1].toString(), "Sat.Index : -1");
    EXPECT_EQ(status.last()[2].toString(), "Transponders : 0");
}

TEST_F(SatellitePageTest, HoldsTheFullTableOf256Satellites)
{
    fx::Set set;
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
    EXPECT_EQ(rows(satellites()).last(), "Sat 255");

    clickRow(satellites(), 255);
    EXPECT_EQ(page.selectedSatellite(), 255);
    EXPECT_EQ(rows(transponders()), QStringList({"10955000", "10955001", "10955002"}));
    EXPECT_EQ(text(ids::satellitePosition), "12.7");
    EXPECT_EQ(choice(ids::satelliteEastWest), "E");
    EXPECT_EQ(page.statusTexts()[1], "Sat.Index : 255");
}

// The page must fit the smallest main window; the picture is for a look.
TEST(SatellitePageLayout, FitsTheSmallestWindow)
{
    QSize area;
    {
        MainWindow window(std::make_unique<test::FakePrompter>());
        window.resize(MainWindow::kMinimumSize);
        window.show();
        auto *pages = window.findChild<QTabWidget *>(ids::pageTabs);
        ASSERT_NE(pages, nullptr);
        pages->setCurrentIndex(1);
        area = pages->currentWidget()->size();
    }
    ASSERT_TRUE(area.isValid());

    Document document;
    test::FakePrompter prompter;
    SatellitePage page(document, prompter);
    document.replace(std::make_unique<SettingsSet>(load(fx::small())));
    page.selectSatellite(1);
    page.resize(area);
    page.show();
    EXPECT_LE(page.minimumSizeHint().width(), area.width());
    EXPECT_LE(page.minimumSizeHint().height(), area.height());
    for (const auto *w : page.findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        const QRect r(w->mapTo(&page, QPoint(0, 0)), w->size());
        EXPECT_TRUE(page.rect().contains(r)) << w->objectName().toStdString();
    }
    page.grab().save(QStringLiteral(KESTROVAN_BUILD_DIR "/satellite_page.png"));
}

} // namespace
