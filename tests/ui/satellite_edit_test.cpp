// The satellite page's buttons and field interlocks, driven through the
// widgets: the edits reach the images, the selection lands where it should,
// and refusals and failures say what they say.
#include "core/settings_set.h"
#include "fake_prompter.h"
#include "link/file_set.h"
#include "tests/fixtures/fixture.h"
#include "ui/control_ids.h"
#include "ui/controls/image_button.h"
#include "ui/main_window.h"
#include "ui/satellites/satellite_page.h"
#include "widget_driver.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace kestrovan;
namespace fx = kestrovan::fixture;

namespace {

using Icon = Prompter::Icon;

// Builds a SettingsSet from DVBS.dat alone or from DVBS.dat with antenna_list.dat, never with an
// all_channel.dat; withAntenna false gives the tests that need no antenna file loaded.
SettingsSet load(const fx::Set &set, bool withAntenna = true)
{
    auto result = loadSet(std::nullopt, fx::buildDvbs(set),
                          withAntenna ? std::optional(fx::buildAntenna(set)) : std::nullopt);
    EXPECT_TRUE(result.set.has_value());
    return std::move(*result.set);
}

// The page is bound to document and prompter, and WidgetDriver finds its widgets by object name
// under the root set in SetUp.
class SatelliteEditPage : public ::testing::Test, protected test::WidgetDriver {
protected:
    void SetUp() override
    {
        // The root must be set before any find, and the page is shown so that isVisible checks on
        // its buttons can hold.
        setRoot(&page);
        page.resize(980, 620);
        page.show();
    }

    QLineEdit *edit(QAnyStringView name) { return find<QLineEdit>(name); }
    QComboBox *combo(QAnyStringView name) { return find<QComboBox>(name); }
    QListView *satellites() { return find<QListView>(ids::satelliteList); }
    QListView *transponders() { return find<QListView>(ids::transponderList); }
    // The page shows whatever set the document holds, so replacing it with a copy is how each test
    // loads its data into the widgets.
    void show(const SettingsSet &set) { document.replace(std::make_unique<SettingsSet>(set)); }
    // These read the document's current set on each call, so they see every edit the page has
    // made.
    const ByteImage &dvbs() { return document.set()->dvbs; }
    const ByteImage &ant() { return document.set()->ant; }
    // at() throws for an index past the list, so a test asking for a satellite that is gone fails
    // loudly.
    const dvbs::Satellite &sat(int s) { return document.set()->satellites.satellites.at(static_cast<std::size_t>(s)); }

    // Members are built in the order declared, so document and prompter exist before page takes
    // references to them.
    Document document;
    test::FakePrompter prompter;
    SatellitePage page{document, prompter};
};

TEST_F(SatelliteEditPage, ButtonsCarryTheirCaptions)
{
    // Pairs of object name and the exact caption each button must carry.
    const std::pair<QLatin1StringView, const char *> buttons[] = {
        {ids::openSatelliteFilesButton, "Open : antenna_list.dat  &&  DVBS.dat"},
        {ids::saveSatelliteFilesButton, "Save : antenna_list.dat  &&  DVBS.dat"},
        {ids::deleteSatelliteButton, "Del Sat"},
        {ids::addSatelliteButton, "Add Sat"},
        {ids::updateSatelliteButton, "Update SAT"},
        {ids::deleteTransponderButton, "Del TP"},
        {ids::addTransponderButton, "Add TP"},
        {ids::updateTransponderButton, "Update TP"},
    };
    for (const auto &[name, caption] : buttons) {
        auto *b = find<ImageButton>(name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromLatin1(caption));
        EXPECT_TRUE(b->isVisible()) << name;
    }
}

TEST_F(SatelliteEditPage, InterlocksFollowEveryChangeOfTheirChoice)
{
    show(load(fx::small()));
    page.selectSatellite(0); // Universal, DiSEqC 1.0, motor OFF

    // LNB freq. only for "USER DEF."; another type leaves its number.
    EXPECT_FALSE(enabled(ids::lnbFrequency));
    // pick chooses an item by its text, as the user would.
    pick(ids::lnbType, QStringLiteral("USER DEF."));
    EXPECT_TRUE(enabled(ids::lnbFrequency));
    type(ids::lnbFrequency, QStringLiteral("10750"));
    // Leaving "USER DEF." disables the field but keeps the 10750 typed into it.
    pick(ids::lnbType, QStringLiteral("10600"));
    EXPECT_FALSE(enabled(ids::lnbFrequency));
    EXPECT_EQ(text(ids::lnbFrequency), QStringLiteral("10750"));

    // The motor position only for "DiSEqC 1.2", back to 0 on any other.
    EXPECT_FALSE(enabled(ids::motorPosition));
    pick(ids::motor, QStringLiteral("DiSEqC 1.2"));
    EXPECT_TRUE(enabled(ids::motorPosition));
    type(ids::motorPosition, QStringLiteral("55"));
    // Leaving "DiSEqC 1.2" puts the position back to 0, and coming back to it does not restore the
    // 55 typed before.
    pick(ids::motor, QStringLiteral("USALS"));
    EXPECT_EQ(text(ids::motorPosition), QStringLiteral("0"));
    EXPECT_FALSE(enabled(ids::motorPosition));
    pick(ids::motor, QStringLiteral("DiSEqC 1.2"));
    EXPECT_TRUE(enabled(ids::motorPosition));
    EXPECT_EQ(text(ids::motorPosition), QStringLiteral("0"));
    type(ids::motorPosition, QStringLiteral("9"));
    pick(ids::motor, QStringLiteral("OFF"));
    EXPECT_EQ(text(ids::motorPosition), QStringLiteral("0"));

    // The switches only for "Combination", their choices kept.
    for (QLatin1StringView name : {ids::committedSwitch, ids::uncommittedSwitch, ids::combinationOrder})
        EXPECT_FALSE(enabled(name));
    pick(ids::diseqc, QStringLiteral("Combination"));
    pick(ids::committedSwitch, QStringLiteral("Switch D"));
    pick(ids::uncommittedSwitch, QStringLiteral("Switch 9"));
    pick(ids::combinationOrder, QStringLiteral("Uncomm/Commit"));
    // Another DiSEqC choice disables the three fields, and the choices made in them survive.
    pick(ids::diseqc, QStringLiteral("SW44-DISH1"));
    for (QLatin1StringView name : {ids::committedSwitch, ids::uncommittedSwitch, ids::combinationOrder})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_EQ(choice(ids::committedSwitch), QStringLiteral("Switch D"));
    pick(ids::diseqc, QStringLiteral("Combination"));
    for (QLatin1StringView name : {ids::committedSwitch, ids::uncommittedSwitch, ids::combinationOrder})
        EXPECT_TRUE(enabled(name)) << name;
    EXPECT_EQ(choice(ids::uncommittedSwitch), QStringLiteral("Switch 9"));
    EXPECT_EQ(choice(ids::combinationOrder), QStringLiteral("Uncomm/Commit"));

    // The keyboard changes a choice as the mouse does.
    auto *motor = combo(ids::motor);
    motor->setFocus();
    // From index 0 one Down key must land on "DiSEqC 1.2" and enable the position, as picking with
    // the mouse does.
    motor->setCurrentIndex(0);
    QTest::keyClick(motor, Qt::Key_Down);
    EXPECT_EQ(choice(ids::motor), QStringLiteral("DiSEqC 1.2"));
    EXPECT_TRUE(enabled(ids::motorPosition));

    // Showing stored records sets the same states.
    page.selectSatellite(1); // a combination with DiSEqC 1.2
    EXPECT_TRUE(enabled(ids::committedSwitch));
    EXPECT_TRUE(enabled(ids::motorPosition));
    EXPECT_FALSE(enabled(ids::lnbFrequency));
    page.selectSatellite(2); // USER DEF. 9750
    EXPECT_TRUE(enabled(ids::lnbFrequency));
    EXPECT_EQ(text(ids::lnbFrequency), QStringLiteral("9750"));
    EXPECT_FALSE(enabled(ids::motorPosition));
    EXPECT_FALSE(enabled(ids::committedSwitch));
}

TEST_F(SatelliteEditPage, CodesOutsideTheirListsShowAsTheirOwnChoiceAndAreWrittenBack)
{
    // Each code set here is outside its list, and the checks below show how each one is displayed.
    fx::Set set;
    fx::Satellite s;
    s.antenna.lnbType = 0;
    s.antenna.motor = 5; // neither a motor nor a combination order
    s.antenna.diseqc = 0x41; // no fifth committed switch
    fx::Transponder tp;
    tp.fec = 12;
    tp.modulation = 0;
    s.transponders = {tp};
    set.satellites = {s, fx::Satellite{}};
    show(load(set));
    page.selectSatellite(0);

    const std::pair<QLatin1StringView, const char *> shown[] = {
        {ids::lnbType, "0"},          {ids::motor, "5"},  {ids::committedSwitch, "4"},
        {ids::combinationOrder, "0"}, {ids::tpFec, "12"}, {ids::tpModulation, "0"}};
    // Each out-of-list code must show as its own number and be selected, index 0 or more, so it is
    // an item of the list and not only typed text.
    for (const auto &[name, item] : shown) {
        EXPECT_EQ(choice(name), QString::fromUtf8(item)) << name;
        EXPECT_GE(combo(name)->currentIndex(), 0) << name;
    }
    EXPECT_EQ(choice(ids::diseqc), QStringLiteral("Combination"));
    EXPECT_EQ(choice(ids::uncommittedSwitch), QStringLiteral("Switch 2"));

    const auto before = *document.set();
    // Updating with nothing touched must write every odd code back unchanged, without a message.
    click(ids::updateTransponderButton);
    click(ids::updateSatelliteButton);
    EXPECT_TRUE(prompter.messages.empty());
    const auto &t = sat(0).transponders.at(0);
    EXPECT_EQ(t.fec, 12);
    EXPECT_EQ(t.modulation, 0);
    // A copy of the first antenna record, read after both updates.
    const auto r = document.set()->antenna.records.at(0);
    EXPECT_EQ(r.lnbType, 0);
    EXPECT_EQ(r.motor, 5);
    EXPECT_EQ(r.diseqc, 0x41);

    // Another record's choices leave no stored code behind.
    page.selectSatellite(1);
    // The counts, 17 and 10, are those of the lists once the extra items are gone, and satellite
    // 1, a default fixture satellite, shows "Universal".
    EXPECT_EQ(combo(ids::lnbType)->count(), 17);
    EXPECT_EQ(combo(ids::tpFec)->count(), 10);
    EXPECT_EQ(choice(ids::lnbType), QStringLiteral("Universal"));
}

TEST_F(SatelliteEditPage, EachEditLeavesTheSelectionWhereItBelongs)
{
    // small() gives three satellites, so the one added below gets index 3.
    show(load(fx::small())); // Astra 3 transponders, Hotbird 1, Hispasat 0

    // Add Sat: the new satellite, the last one, is chosen.
    type(ids::satelliteName, QStringLiteral("Thor 0.8W"));
    type(ids::satellitePosition, QStringLiteral("0.8"));
    pick(ids::satelliteEastWest, QStringLiteral("W"));
    pick(ids::diseqc, QStringLiteral("Combination"));
    pick(ids::committedSwitch, QStringLiteral("Switch B"));
    pick(ids::uncommittedSwitch, QStringLiteral("Switch 3"));
    pick(ids::combinationOrder, QStringLiteral("Uncomm/Commit"));
    // The new satellite is the one selected, with no transponder selected since it has none.
    click(ids::addSatelliteButton);
    ASSERT_TRUE(prompter.messages.empty());
    EXPECT_EQ(rows(satellites()).last(), QStringLiteral("Thor 0.8W"));
    EXPECT_EQ(page.selectedSatellite(), 3);
    EXPECT_EQ(page.selectedTransponder(), -1);
    EXPECT_EQ(text(ids::satelliteName), QStringLiteral("Thor 0.8W"));
    EXPECT_EQ(text(ids::satellitePosition), QStringLiteral("0.8"));
    EXPECT_EQ(choice(ids::satelliteEastWest), QStringLiteral("W"));
    EXPECT_EQ(choice(ids::diseqc), QStringLiteral("Combination"));
    EXPECT_EQ(choice(ids::committedSwitch), QStringLiteral("Switch B"));
    // The index field and the status texts follow the new satellite: four satellites, index 3, no
    // transponders.
    EXPECT_EQ(text(ids::netIndex), QStringLiteral("3"));
    EXPECT_EQ(page.statusTexts(),
              QStringList({QStringLiteral("Satellites  : 4"), QStringLiteral("Sat.Index : 3"),
                           QStringLiteral("Transponders : 0")}));

    // Add TP twice: the satellite stays chosen, the new transponder with it.
    for (const char *freq : {"10872000", "11034000"}) {
        type(ids::tpFrequency, freq);
        type(ids::tpSymbolRate, QStringLiteral("30000000"));
        click(ids::addTransponderButton);
        EXPECT_EQ(page.selectedSatellite(), 3);
        // The new transponder is the last row and is selected each time.
        EXPECT_EQ(page.selectedTransponder(), rows(transponders()).size() - 1);
        EXPECT_EQ(text(ids::tpFrequency), QString::fromLatin1(freq));
    }
    EXPECT_EQ(rows(transponders()), QStringList({QStringLiteral("10872000"), QStringLiteral("11034000")}));
    // 0.8 W is stored as -8, tenths of a degree with west negative, as the positions -40 for "Amos
    // 4.0W" and 260 for "Badr 26.0E" below also show.
    EXPECT_EQ(sat(3).transponders.at(0).position, -8);

    // Update TP: the same transponder.
    clickRow(transponders(), 0);
    ASSERT_EQ(page.selectedTransponder(), 0);
    type(ids::tpFrequency, QStringLiteral("10873000"));
    pick(ids::tpPolarisation, QStringLiteral("V"));
    click(ids::updateTransponderButton);
    EXPECT_EQ(page.selectedSatellite(), 3);
    EXPECT_EQ(page.selectedTransponder(), 0);
    EXPECT_EQ(rows(transponders()), QStringList({QStringLiteral("10873000"), QStringLiteral("11034000")}));
    EXPECT_EQ(choice(ids::tpPolarisation), QStringLiteral("V"));

    // Del TP of the first: the one that moved into its place.
    click(ids::deleteTransponderButton);
    EXPECT_EQ(page.selectedTransponder(), 0);
    EXPECT_EQ(text(ids::tpFrequency), QStringLiteral("11034000"));
    // Of the last and only: none.
    click(ids::deleteTransponderButton);
    EXPECT_EQ(page.selectedTransponder(), -1);
    EXPECT_EQ(rows(transponders()), QStringList());

    // Update SAT: the same satellite, with its last transponder.
    page.selectSatellite(0);
    clickRow(transponders(), 0);
    type(ids::satelliteName, QStringLiteral("Astra 1KR"));
    click(ids::updateSatelliteButton);
    EXPECT_EQ(page.selectedSatellite(), 0);
    EXPECT_EQ(page.selectedTransponder(), 2);
    EXPECT_EQ(rows(satellites()).first(), QStringLiteral("Astra 1KR"));

    // Del Sat: the satellite that moved into its place, or the new last.
    click(ids::deleteSatelliteButton);
    EXPECT_EQ(
        rows(satellites()),
        QStringList({QStringLiteral("Hotbird 13.0E"), QStringLiteral("Hispasat 30.0W"), QStringLiteral("Thor 0.8W")}));
    EXPECT_EQ(page.selectedSatellite(), 0);
    EXPECT_EQ(text(ids::satelliteName), QStringLiteral("Hotbird 13.0E"));
    // Deleting the last of three selects the new last, index 1.
    page.selectSatellite(2);
    click(ids::deleteSatelliteButton);
    EXPECT_EQ(page.selectedSatellite(), 1);
    EXPECT_EQ(text(ids::satelliteName), QStringLiteral("Hispasat 30.0W"));
    click(ids::deleteSatelliteButton);
    EXPECT_EQ(rows(satellites()), QStringList({QStringLiteral("Hotbird 13.0E")}));
    // The last satellite stays.
    click(ids::deleteSatelliteButton);
    EXPECT_EQ(rows(satellites()), QStringList({QStringLiteral("Hotbird 13.0E")}));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(SatelliteEditPage, WithoutASelectionTheButtonsDoNothing)
{
    show(load(fx::small()));
    // -1 clears the satellite selection, so the buttons clicked next have nothing to act on.
    page.selectSatellite(-1);
    // A copy taken now, so both images can be compared byte for byte after the clicks.
    const auto before = *document.set();
    for (QLatin1StringView name : {ids::deleteSatelliteButton, ids::updateSatelliteButton, ids::deleteTransponderButton,
                                   ids::addTransponderButton, ids::updateTransponderButton})
        click(name);
    // A satellite without transponders: no transponder to update or delete.
    page.selectSatellite(2);
    click(ids::deleteTransponderButton);
    click(ids::updateTransponderButton);
    EXPECT_EQ(dvbs(), before.dvbs);
    EXPECT_EQ(ant(), before.ant);
    EXPECT_TRUE(prompter.messages.empty());

    // No satellite listed: Add Sat adds nothing.
    fx::Set none;
    // With no satellite listed the DVBS.dat image stays at 128 bytes, the size of an empty set's
    // image.
    show(load(none));
    click(ids::addSatelliteButton);
    EXPECT_EQ(rows(satellites()), QStringList());
    EXPECT_EQ(dvbs().size(), 128u);
}

TEST_F(SatelliteEditPage, RefusalsSayWhyAndChangeNothing)
{
    show(load(fx::small()));
    page.selectSatellite(0);
    const auto before = *document.set();

    // 300 is outside 0 to 255, so Update SAT is refused; tsel is set back to 0 afterwards so that
    // the Add TP after it is refused only for its TID.
    type(ids::tsel, QStringLiteral("300"));
    click(ids::updateSatelliteButton);
    type(ids::tsel, QStringLiteral("0"));
    type(ids::tpTid, QStringLiteral("70000"));
    click(ids::addTransponderButton);
    // Two refusals, one message for each click, each with the exclamation icon.
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
    EXPECT_EQ(
        prompter.messages[0].text,
        QStringLiteral(
            "The number in \"tsel:\" does not fit its field: it must lie between 0 and 255. Nothing was changed."));
    EXPECT_EQ(
        prompter.messages[1].text,
        QStringLiteral("The number in \"TID :\" does not fit its field: it must lie between 0 and 65535. Nothing was "
                       "changed."));
    EXPECT_EQ(dvbs(), before.dvbs);
    EXPECT_EQ(ant(), before.ant);
    // A refusal leaves the selection as it was.
    EXPECT_EQ(page.selectedSatellite(), 0);
    // The typed texts stay for mending.
    EXPECT_EQ(text(ids::tpTid), QStringLiteral("70000"));
}

TEST_F(SatelliteEditPage, The256thSatelliteIsRefused)
{
    fx::Set full;
    // 255 default satellites fill the list, so the next Add Sat would be the 256th.
    full.satellites.resize(255);
    show(load(full));
    const auto before = *document.set();
    click(ids::addSatelliteButton);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, QStringLiteral("MAX Satellites (255) !!!"));
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_EQ(dvbs(), before.dvbs);
    EXPECT_EQ(rows(satellites()).size(), 255);
}

TEST_F(SatelliteEditPage, ADamagedDvbsRefusesStructuralEditsButTakesEditsInPlace)
{
    fx::Set set = fx::small();
    auto image = fx::buildDvbs(set);
    // Dropping the last 10 bytes leaves the last satellite incomplete, so only two are read.
    image.bytes().resize(image.size() - 10); // the last satellite does not fit
    auto loaded = loadSet(std::nullopt, image, fx::buildAntenna(set));
    ASSERT_TRUE(loaded.set.has_value());
    show(*loaded.set);
    ASSERT_EQ(rows(satellites()).size(), 2);
    page.selectSatellite(0);
    const auto before = *document.set();

    // Four clicks, each a change of structure, each refused with its own message.
    for (QLatin1StringView name :
         {ids::addSatelliteButton, ids::deleteSatelliteButton, ids::addTransponderButton, ids::deleteTransponderButton})
        click(name);
    ASSERT_EQ(prompter.messages.size(), 4u);
    for (const auto &m : prompter.messages) {
        EXPECT_EQ(m.title, QStringLiteral("Kestrovan"));
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("DVBS.dat was not read to its end."))) << m.text.toStdString();
    }
    EXPECT_EQ(dvbs(), before.dvbs);
    EXPECT_EQ(ant(), before.ant);

    // In place: the satellite and a transponder that were read.
    prompter.messages.clear();
    type(ids::satelliteName, QStringLiteral("Astra"));
    click(ids::updateSatelliteButton);
    // Satellite 0 is selected again before the transponder is edited.
    page.selectSatellite(0);
    type(ids::tpFrequency, QStringLiteral("11000000"));
    click(ids::updateTransponderButton);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(sat(0).name, "Astra");
    EXPECT_EQ(sat(0).transponders.back().frequency, 11000000);
    // The bytes after the stop are kept.
    EXPECT_EQ(dvbs().size(), before.dvbs.size());
    EXPECT_EQ(dvbs().view(sat(1).offset + 124 + 36, 20), before.dvbs.view(sat(1).offset + 124 + 36, 20));
}

TEST_F(SatelliteEditPage, ADamagedAntennaFileRefusesOnlySatelliteAddAndDelete)
{
    fx::Set set = fx::small();
    auto damaged = fx::buildAntenna(set);
    // A record count of 300 that the file has no room for stops the antenna walk.
    damaged.put16(antenna::kCountOffset, 300); // more records than the file has room for
    auto loaded = loadSet(std::nullopt, fx::buildDvbs(set), damaged);
    ASSERT_TRUE(loaded.set.has_value());
    show(*loaded.set);
    page.selectSatellite(0);
    // The transponder count before the add, to see it rise by one and fall back.
    const int tps = sat(0).tpCount;

    // The transponders are DVBS.dat's alone, whose walk did not stop.
    type(ids::tpFrequency, QStringLiteral("11000000"));
    click(ids::addTransponderButton);
    EXPECT_TRUE(prompter.messages.empty());
    ASSERT_EQ(sat(0).tpCount, tps + 1);
    // Satellite 0 is selected again, then transponder 0, so the delete has a transponder to
    // remove.
    page.selectSatellite(0);
    page.selectTransponder(0);
    click(ids::deleteTransponderButton);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(sat(0).tpCount, tps);

    // A satellite takes its antenna record with it.
    const auto before = *document.set();
    // Both clicks are refused, each with its own message, and neither image changes.
    for (QLatin1StringView name : {ids::addSatelliteButton, ids::deleteSatelliteButton})
        click(name);
    ASSERT_EQ(prompter.messages.size(), 2u);
    for (const auto &m : prompter.messages) {
        EXPECT_EQ(m.title, QStringLiteral("Kestrovan"));
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("antenna_list.dat was not read to its end.")))
            << m.text.toStdString();
    }
    EXPECT_EQ(dvbs(), before.dvbs);
    EXPECT_EQ(ant(), before.ant);
}

TEST_F(SatelliteEditPage, UpdateSatWithoutAntennaFileStoresTheSatelliteAndSaysSo)
{
    // Without antenna_list.dat the satellite is still stored; the message says its antenna
    // settings were not, and the antenna image stays empty.
    show(load(fx::small(), false));
    page.selectSatellite(1);
    type(ids::satelliteName, QStringLiteral("Hotbird 13E"));
    click(ids::updateSatelliteButton);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_EQ(prompter.messages[0].text,
              QStringLiteral(
                  "The satellite was updated. Its antenna settings were not stored: no antenna_list.dat is loaded."));
    EXPECT_EQ(sat(1).name, "Hotbird 13E");
    EXPECT_TRUE(ant().empty());
    EXPECT_EQ(page.selectedSatellite(), 1);
}

// Adds a temporary folder and a write helper that creates the folder, writes the image whole, and
// fails the test if writing fails.
class SatelliteFilesTest : public SatelliteEditPage {
protected:
    QString write(const QString &dir, const char *name, const ByteImage &image)
    {
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(QString::fromLatin1(name));
        QString error;
        EXPECT_TRUE(writeWholeFile(path, image, &error)) << error.toStdString();
        return path;
    }
    QTemporaryDir tmp;
};

TEST_F(SatelliteFilesTest, OpensThePairFromTwoFoldersOnceBothAreRead)
{
    show(load(fx::small()));
    fx::Set other;
    fx::Satellite a;
    a.name = "Amos 4.0W";
    a.position = -40;
    fx::Satellite b;
    b.name = "Badr 26.0E";
    b.position = 260;
    b.antenna.lnbType = 11;
    other.satellites = {a, b};
    // The two files sit in different folders, since each is chosen in its own dialog.
    const QString antPath = write(tmp.filePath(QStringLiteral("one")), "antenna_list.dat", fx::buildAntenna(other));
    const QString dvbsPath = write(tmp.filePath(QStringLiteral("two")), "DVBS.dat", fx::buildDvbs(other));

    // The prompter answers the file dialogs in turn from paths; once the list is empty, a dialog
    // counts as cancelled, as the cases below use.
    prompter.paths = {antPath, dvbsPath};
    click(ids::openSatelliteFilesButton);
    // antenna_list.dat is asked for first, then DVBS.dat, and lastFilter is the filter of the
    // second dialog.
    EXPECT_EQ(prompter.dialogTitles,
              QStringList({QStringLiteral("Open antenna_list.dat File"), QStringLiteral("Open DVBS.dat File")}));
    EXPECT_EQ(prompter.lastFilter, QStringLiteral("DVBS.dat (DVBS.dat)"));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(rows(satellites()), QStringList({QStringLiteral("Amos 4.0W"), QStringLiteral("Badr 26.0E")}));
    // Satellite 1 is selected after the open, and its lnbType 11 shows as "9750".
    EXPECT_EQ(page.selectedSatellite(), 1);
    EXPECT_EQ(choice(ids::lnbType), QStringLiteral("9750"));
    EXPECT_EQ(text(ids::maxSatellites), QStringLiteral("2"));
    EXPECT_EQ(dvbs(), fx::buildDvbs(other));
}

TEST_F(SatelliteFilesTest, AnOpenThatStopsHalfWayChangesNothing)
{
    show(load(fx::small()));
    const auto before = *document.set();
    fx::Set other;
    other.satellites.resize(1);
    const QString antPath = write(tmp.path(), "antenna_list.dat", fx::buildAntenna(other));
    const QString upper = write(tmp.filePath(QStringLiteral("upper")), "ANTENNA_LIST.DAT", fx::buildAntenna(other));
    const QString empty = write(tmp.path(), "DVBS.dat", ByteImage());
    const QString wrongName = write(tmp.path(), "dvbs.dat", fx::buildDvbs(other));

    // An empty message means none is expected; "*" means one message titled "Kestrovan" whatever
    // its text.
    struct Case {
        const char *what;
        QStringList paths;
        QString message; // empty: none
    };
    // Only a lowercase "dvbs.dat" and an uppercase "ANTENNA_LIST.DAT" differ from the names taken,
    // and the cases expect both refused without a word.
    const Case cases[] = {
        {"cancel in the first dialog", {}, {}},
        {"a name in other letters", {upper}, {}},
        {"cancel in the second dialog", {antPath}, {}},
        {"a wrong second name", {antPath, wrongName}, {}},
        {"an empty DVBS.dat", {antPath, empty},
         QStringLiteral("Error occured: Empty file !!!\r\n\r\n") + QDir::toNativeSeparators(empty)},
        {"a missing file", {tmp.filePath(QStringLiteral("gone/antenna_list.dat"))}, QStringLiteral("*")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompter.messages.clear();
        // Converts the case's list to the prompter's type, queueing one answer for each dialog.
        prompter.paths = {c.paths.begin(), c.paths.end()};
        click(ids::openSatelliteFilesButton);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompter.messages.empty());
        } else {
            ASSERT_EQ(prompter.messages.size(), 1u);
            if (c.message != QLatin1String("*")) {
                EXPECT_EQ(prompter.messages[0].text, c.message);
                EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Failure"));
                EXPECT_EQ(prompter.messages[0].icon, Icon::Exclamation);
            } else {
                EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Kestrovan"));
            }
        }
        // After each case both images and the three satellites of small() are as before.
        EXPECT_EQ(dvbs(), before.dvbs);
        EXPECT_EQ(ant(), before.ant);
        EXPECT_EQ(rows(satellites()).size(), 3);
    }
}

TEST_F(SatelliteFilesTest, OpeningADamagedPairWarnsOnce)
{
    fx::Set set = fx::small();
    auto image = fx::buildDvbs(set);
    // One byte short is enough to leave the last satellite unread: one warning, two satellites.
    image.bytes().resize(image.size() - 1);
    prompter.paths = {write(tmp.path(), "antenna_list.dat", fx::buildAntenna(set)),
                      write(tmp.path(), "DVBS.dat", image)};
    click(ids::openSatelliteFilesButton);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_TRUE(prompter.messages[0].text.contains(QStringLiteral("DVBS.dat: ")))
        << prompter.messages[0].text.toStdString();
    EXPECT_EQ(rows(satellites()).size(), 2);
}

TEST_F(SatelliteFilesTest, SavesBothIntoTheChosenFolderAndSkipsAFileNotLoaded)
{
    show(load(fx::small()));
    page.selectSatellite(0);
    type(ids::satelliteName, QStringLiteral("Astra"));
    click(ids::updateSatelliteButton);
    const QString folder = tmp.filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    // A file that is not part of the pair, to show the save leaves the folder's other files alone.
    write(folder, "other.bin", ByteImage(std::vector<std::uint8_t>{1, 2, 3}));

    // Only the folder of the chosen path is used; the name typed is not.
    prompter.paths = {QDir(folder).filePath(QStringLiteral("Name is not used"))};
    click(ids::saveSatelliteFilesButton);
    EXPECT_EQ(prompter.dialogTitles.last(), QStringLiteral("Select Location"));
    EXPECT_EQ(prompter.lastFilter, QStringLiteral(" (*.*)"));
    EXPECT_EQ(prompter.lastFileName, QStringLiteral("Name is not used"));
    EXPECT_TRUE(prompter.messages.empty());
    QString error;
    EXPECT_EQ(*readWholeFile(QDir(folder).filePath(QStringLiteral("DVBS.dat")), &error), dvbs());
    EXPECT_EQ(*readWholeFile(QDir(folder).filePath(QStringLiteral("antenna_list.dat")), &error), ant());
    auto files = QDir(folder).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(
        files,
        QStringList({QStringLiteral("DVBS.dat"), QStringLiteral("antenna_list.dat"), QStringLiteral("other.bin")}));

    // Without antenna_list.dat loaded, the folder's copy stays as it is.
    show(load(fx::small(), false));
    const QString keep
        = write(tmp.filePath(QStringLiteral("keep")), "antenna_list.dat", ByteImage(std::vector<std::uint8_t>{7}));
    prompter.paths = {QDir(tmp.filePath(QStringLiteral("keep"))).filePath(QStringLiteral("x"))};
    click(ids::saveSatelliteFilesButton);
    EXPECT_EQ(*readWholeFile(keep, &error), ByteImage(std::vector<std::uint8_t>{7}));
    EXPECT_TRUE(QFile::exists(QDir(tmp.filePath(QStringLiteral("keep"))).filePath(QStringLiteral("DVBS.dat"))));
    // Cancel writes nothing.
    click(ids::saveSatelliteFilesButton);
    EXPECT_TRUE(prompter.messages.empty());
}

// A save into a folder whose last save was cut off with its record in
// place completes that save first, and says that its all_channel.dat stays.
TEST_F(SatelliteFilesTest, ASaveCompletesACutOffSaveAndSaysWhatItKept)
{
    show(load(fx::small()));
    const QString folder = tmp.filePath(QStringLiteral("cut"));
    QDir().mkpath(folder);
    const ByteImage earlier(std::vector<std::uint8_t>{4, 5, 6});
    // A leftover temporary file and a journal naming it and its final name, as a save cut off
    // before its renames would leave them.
    write(folder, "all_channel.dat.kestrovan-save-AbCdEf", earlier);
    test::writeFile(QDir(folder).filePath(QStringLiteral("kestrovan-save.journal")),
                    "Kestrovan save\nall_channel.dat.kestrovan-save-AbCdEf\tall_channel.dat\nend\n");

    prompter.paths = {QDir(folder).filePath(QStringLiteral("x"))};
    click(ids::saveSatelliteFilesButton);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].icon, Prompter::Icon::Information);
    EXPECT_EQ(prompter.messages[0].text,
              QStringLiteral("The last save into this folder was cut off before all its files were in place. It has "
                             "now been completed, and its all_channel.dat stays beside the files just saved.\r\n\r\n")
                  + QDir::toNativeSeparators(folder));
    QString error;
    // The leftover's bytes are now in all_channel.dat, beside the newly saved pair.
    EXPECT_EQ(*readWholeFile(QDir(folder).filePath(QStringLiteral("all_channel.dat")), &error), earlier);
    EXPECT_EQ(*readWholeFile(QDir(folder).filePath(QStringLiteral("DVBS.dat")), &error), dvbs());
    auto files = QDir(folder).entryList(QDir::Files);
    files.sort();
    // Only three files remain: the temporary file and the journal are gone.
    EXPECT_EQ(files, QStringList({QStringLiteral("DVBS.dat"), QStringLiteral("all_channel.dat"),
                                  QStringLiteral("antenna_list.dat")}));
}

TEST_F(SatelliteFilesTest, ASaveThatFailsSaysWhyAndStops)
{
    show(load(fx::small()));
    // A folder where DVBS.dat is a folder: it cannot be written, whoever runs.
    const QString folder = tmp.filePath(QStringLiteral("blocked"));
    // A folder named DVBS.dat stands where the file would go.
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("DVBS.dat")));
    prompter.paths = {QDir(folder).filePath(QStringLiteral("x"))};
    click(ids::saveSatelliteFilesButton);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_TRUE(
        prompter.messages[0].text.endsWith(QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("DVBS.dat")))))
        << prompter.messages[0].text.toStdString();
    // The save stops at DVBS.dat: the folder stays a folder and antenna_list.dat is never written.
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("DVBS.dat"))).isDir());
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("antenna_list.dat"))));
}

} // namespace
