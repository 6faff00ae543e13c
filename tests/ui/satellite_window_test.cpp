// The satellite page in the real window: a set opened from a folder, edited
// on the page, saved with "Save Files" and opened again.
#include "fake_prompter.h"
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
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrovan;
namespace fx = kestrovan::fixture;

namespace {

// Gives each test its own temporary home, source and save folders, and a shown main window whose
// prompter is a fake that the test reads through a kept raw pointer.
class SatelliteWindowTest : public ::testing::Test, protected test::WidgetDriver {
protected:
    void SetUp() override
    {
        // KESTROVAN_HOME is set before the window is built, so whatever the window reads from it
        // while it is constructed already points at the temporary home folder.
        qputenv("KESTROVAN_HOME", home.path().toLocal8Bit());
        auto p = std::make_unique<test::FakePrompter>();
        // The raw pointer is taken before the move. Once moved, the window owns the prompter, so
        // the pointer stays valid only as long as the window does.
        prompter = p.get();
        window = std::make_unique<MainWindow>(std::move(p));
        setRoot(window.get());
        window->show();
        fx::Set set = fx::small();
        set.noiseSeed = 91;
        // The fixture files are only written to disk here. Nothing is loaded until a test opens
        // all_channel.dat from this folder through the window.
        fx::writeFileSet(dir.path().toStdString(), set);
    }

    QTemporaryDir home;
    QTemporaryDir dir;
    QTemporaryDir saved;
    test::FakePrompter *prompter = nullptr;
    // Members are destroyed in reverse order, so the window goes before the three temporary
    // folders it may still have open are removed.
    std::unique_ptr<MainWindow> window;
};

TEST_F(SatelliteWindowTest, EditsMadeOnThePageAreSavedAndFoundAgain)
{
    // The queued path is what the open click is given. An empty messages list afterwards is how
    // every step in these tests is checked to have passed without a message box.
    prompter->paths.push_back(dir.filePath(QStringLiteral("all_channel.dat")));
    click(ids::openFilesButton);
    ASSERT_TRUE(prompter->messages.empty());
    find<QTabWidget>(ids::pageTabs)->setCurrentIndex(1);
    // The small fixture set has three satellites, so the count starts at 3.
    EXPECT_EQ(window->statusPanel(3), QStringLiteral("Satellites  : 3"));

    // A new satellite behind a DiSEqC switch combination, with two
    // transponders.
    type(ids::satelliteName, QStringLiteral("Eutelsat 7B"));
    // The position is typed as 7 with E picked. After the save and reopen it is expected back as
    // 70.
    type(ids::satellitePosition, QStringLiteral("7"));
    pick(ids::satelliteEastWest, QStringLiteral("E"));
    pick(ids::lnbType, QStringLiteral("USER DEF."));
    type(ids::lnbFrequency, QStringLiteral("10600"));
    pick(ids::diseqc, QStringLiteral("Combination"));
    pick(ids::committedSwitch, QStringLiteral("Switch B"));
    pick(ids::uncommittedSwitch, QStringLiteral("Switch 4"));
    pick(ids::combinationOrder, QStringLiteral("Commit/Uncomm"));
    pick(ids::motor, QStringLiteral("DiSEqC 1.2"));
    type(ids::motorPosition, QStringLiteral("12"));
    click(ids::addSatelliteButton);
    ASSERT_TRUE(prompter->messages.empty());
    // Holds the two transponders typed in order. Both get NID 1 and TID 2, and each row types
    // frequency and symbol rate and picks FEC, polarisation, system and modulation.
    const struct {
        const char *freq, *sr, *fec, *pol, *system, *modulation;
    } tps[] = {{"10721000", "22000000", "5/6", "H", "DVB-S", "QPSK"},
               {"11471000", "30000000", "3/4", "V", "DVB-S2", "8PSK"}};
    for (const auto &t : tps) {
        type(ids::tpFrequency, t.freq);
        type(ids::tpSymbolRate, t.sr);
        type(ids::tpNid, QStringLiteral("1"));
        type(ids::tpTid, QStringLiteral("2"));
        pick(ids::tpFec, t.fec);
        pick(ids::tpPolarisation, t.pol);
        pick(ids::tpSystem, t.system);
        pick(ids::tpModulation, t.modulation);
        click(ids::addTransponderButton);
    }
    // The transponder list shows one row per transponder, its frequency, in the order they were
    // added.
    EXPECT_EQ(rows(ids::transponderList), QStringList({QStringLiteral("10721000"), QStringLiteral("11471000")}));
    EXPECT_EQ(window->statusPanel(5), QStringLiteral("Transponders : 2"));

    // One of them updated, another satellite deleted.
    clickRow(ids::transponderList, 0);
    type(ids::tpFrequency, QStringLiteral("10723000"));
    type(ids::tpSymbolRate, QStringLiteral("22500000"));
    click(ids::updateTransponderButton);
    // Four satellites are listed now, the three from the fixture plus the new one. Deleting row 1
    // brings the count back to 3 and moves Eutelsat 7B to row 2.
    clickRow(ids::satelliteList, 1);
    click(ids::deleteSatelliteButton);
    ASSERT_TRUE(prompter->messages.empty());
    EXPECT_EQ(
        rows(ids::satelliteList),
        QStringList({QStringLiteral("Astra 19.2E"), QStringLiteral("Hispasat 30.0W"), QStringLiteral("Eutelsat 7B")}));
    EXPECT_EQ(window->statusPanel(3), QStringLiteral("Satellites  : 3"));

    // The page as it looks, for a look at both sizes.
    clickRow(ids::satelliteList, 2);
    window->resize(MainWindow::kMinimumSize);
    // The short wait lets the resize be laid out and painted before grab(). The EXPECT only checks
    // that the PNG file was written.
    QTest::qWait(20);
    EXPECT_TRUE(window->grab().save(QStringLiteral(KESTROVAN_BUILD_DIR "/satellite-window-min.png")));
    window->resize(1400, 900);
    QTest::qWait(20);
    EXPECT_TRUE(window->grab().save(QStringLiteral(KESTROVAN_BUILD_DIR "/satellite-window.png")));

    // Saved with the set, opened again.
    prompter->paths.push_back(QDir(saved.path()).filePath(QStringLiteral("Name is not used")));
    click(ids::saveFilesButton);
    ASSERT_TRUE(prompter->messages.empty());
    prompter->paths.push_back(QDir(saved.path()).filePath(QStringLiteral("all_channel.dat")));
    // Reopening replaces the edited set with what was written, so everything checked from here on
    // comes from the saved files.
    click(ids::openFilesButton);
    ASSERT_TRUE(prompter->messages.empty());

    EXPECT_EQ(
        rows(ids::satelliteList),
        QStringList({QStringLiteral("Astra 19.2E"), QStringLiteral("Hispasat 30.0W"), QStringLiteral("Eutelsat 7B")}));
    const auto *set = window->fileSet();
    ASSERT_NE(set, nullptr);
    const auto &sats = set->satellites.satellites;
    ASSERT_EQ(sats.size(), 3u);
    // Indices run 0, 1, 2 with no gap left by the deleted satellite.
    for (std::size_t i = 0; i < sats.size(); ++i)
        EXPECT_EQ(sats[i].index, i);
    const auto &added = sats[2];
    // The 7 typed with E comes back as 70.
    EXPECT_EQ(added.position, 70);
    ASSERT_EQ(added.transponders.size(), 2u);
    EXPECT_EQ(added.transponders[0].frequency, 10723000);
    EXPECT_EQ(added.transponders[0].symbolRate, 22500000);
    // The 5/6 pick, kept through the update, is stored as FEC code 4.
    EXPECT_EQ(added.transponders[0].fec, 4);
    EXPECT_EQ(added.transponders[1].frequency, 11471000);
    // For V, DVB-S2 and 8PSK the test expects the codes 1, 1 and 2.
    EXPECT_EQ(added.transponders[1].pol, 1);
    EXPECT_EQ(added.transponders[1].system, 1);
    EXPECT_EQ(added.transponders[1].modulation, 2);
    // Each transponder carries its satellite's position, 70, not a value of its own.
    for (const auto &t : added.transponders)
        EXPECT_EQ(t.position, 70);
    const auto &records = set->antenna.records;
    ASSERT_EQ(records.size(), 3u);
    // netIndex 2 matches the satellite's index 2. The other fields are the codes that the typed
    // LNB, DiSEqC and motor settings were saved as.
    EXPECT_EQ(records[2].netIndex, 2);
    EXPECT_EQ(records[2].lnbType, 9);
    EXPECT_EQ(records[2].lnbFreq, 10600);
    EXPECT_EQ(records[2].diseqc, 0x13);
    EXPECT_EQ(records[2].motor, 17);
    EXPECT_EQ(records[2].motorPos, 12);
    // The Hispasat record moved with its satellite.
    EXPECT_EQ(records[1].lnbType, 9);
    EXPECT_EQ(records[1].lnbFreq, 9750);

    // The page shows it as it was typed.
    clickRow(ids::satelliteList, 2);
    // Reading the saved codes back yields the same combo texts that were picked, so both
    // directions agree.
    EXPECT_EQ(find<QComboBox>(ids::diseqc)->currentText(), QStringLiteral("Combination"));
    EXPECT_EQ(find<QComboBox>(ids::uncommittedSwitch)->currentText(), QStringLiteral("Switch 4"));
    EXPECT_EQ(find<QComboBox>(ids::motor)->currentText(), QStringLiteral("DiSEqC 1.2"));
    EXPECT_EQ(find<QLineEdit>(ids::motorPosition)->text(), QStringLiteral("12"));
    EXPECT_EQ(rows(ids::transponderList), QStringList({QStringLiteral("10723000"), QStringLiteral("11471000")}));
    // The services' satellite names follow the satellites.
    EXPECT_EQ(set->satelliteNames(), std::vector<std::string>({"Astra 19.2E", "Hispasat 30.0W", "Eutelsat 7B"}));
}

// A set opened without the satellite files takes the pair from the page's
// own open, and the next "Save Files" writes it with all_channel.dat; an
// antenna_list.dat that "Add Sat" started is saved the same way.
TEST_F(SatelliteWindowTest, FilesThePagePutIntoTheSetAreSavedWithIt)
{
    // lone gets only all_channel.dat and pair gets the two satellite files. Opening lone therefore
    // starts with no satellite files.
    QTemporaryDir lone, pair;
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("all_channel.dat")),
                            QDir(lone.path()).filePath(QStringLiteral("all_channel.dat"))));
    ASSERT_TRUE(
        QFile::copy(dir.filePath(QStringLiteral("DVBS.dat")), QDir(pair.path()).filePath(QStringLiteral("DVBS.dat"))));
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("antenna_list.dat")),
                            QDir(pair.path()).filePath(QStringLiteral("antenna_list.dat"))));
    // Returns an empty array when the file can't be opened, so a missing file compares as empty
    // instead of stopping the test.
    auto readAll = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Saves into folder through the queued path and returns the folder's file names, sorted.
    // QStringList::sort is case-sensitive by default, so "DVBS.dat" sorts before
    // "all_channel.dat".
    auto savedFiles = [this](const QString &folder) {
        prompter->paths.push_back(QDir(folder).filePath(QStringLiteral("Name is not used")));
        click(ids::saveFilesButton);
        auto files = QDir(folder).entryList(QDir::Files);
        files.sort();
        return files;
    };

    prompter->paths.push_back(QDir(lone.path()).filePath(QStringLiteral("all_channel.dat")));
    click(ids::openFilesButton);
    find<QTabWidget>(ids::pageTabs)->setCurrentIndex(1);
    // The page's own open takes two paths, queued in this order: antenna_list.dat first, then
    // DVBS.dat.
    prompter->paths.push_back(QDir(pair.path()).filePath(QStringLiteral("antenna_list.dat")));
    prompter->paths.push_back(QDir(pair.path()).filePath(QStringLiteral("DVBS.dat")));
    click(ids::openSatelliteFilesButton);
    ASSERT_TRUE(prompter->messages.empty());
    // The three satellites come from pair's DVBS.dat.
    EXPECT_EQ(rows(ids::satelliteList).size(), 3);
    const QTemporaryDir out;
    EXPECT_EQ(savedFiles(out.path()),
              QStringList(
                  {QStringLiteral("DVBS.dat"), QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat")}));
    // The saved DVBS.dat must be byte for byte the file that was opened.
    EXPECT_EQ(readAll(QDir(out.path()).filePath(QStringLiteral("DVBS.dat"))),
              readAll(QDir(pair.path()).filePath(QStringLiteral("DVBS.dat"))));
    // antenna_list.dat is checked only by its size here.
    EXPECT_EQ(readAll(QDir(out.path()).filePath(QStringLiteral("antenna_list.dat"))).size(), 32804);

    // DVBS.dat beside all_channel.dat, no antenna_list.dat: "Add Sat" starts one.
    ASSERT_TRUE(
        QFile::copy(dir.filePath(QStringLiteral("DVBS.dat")), QDir(lone.path()).filePath(QStringLiteral("DVBS.dat"))));
    prompter->paths.push_back(QDir(lone.path()).filePath(QStringLiteral("all_channel.dat")));
    click(ids::openFilesButton);
    type(ids::satelliteName, QStringLiteral("Eutelsat 7B"));
    // A satellite is added with only its name typed, and no message may appear.
    click(ids::addSatelliteButton);
    ASSERT_TRUE(prompter->messages.empty());
    const QTemporaryDir out2;
    EXPECT_EQ(savedFiles(out2.path()),
              QStringList(
                  {QStringLiteral("DVBS.dat"), QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat")}));
    // Four antenna records: one each for the three satellites that the same DVBS.dat held above,
    // plus the added one.
    EXPECT_EQ(window->fileSet()->antenna.records.size(), 4u);
    EXPECT_TRUE(prompter->messages.empty());
}

} // namespace
