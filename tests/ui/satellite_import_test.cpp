// The satellite imports from the page: satellites.xml both ways, the
// KingOfSat chooser and download, and "Update TPs from KingOfSat", against
// a real HTTP server on 127.0.0.1.
#include "../satellites/kingofsat_pages.h"
#include "../satellites/kingofsat_peer.h"
#include "core/settings_set.h"
#include "fake_prompter.h"
#include "tests/fixtures/fixture.h"
#include "ui/controls/busy_bar.h"
#include "ui/control_ids.h"
#include "ui/controls/image_button.h"
#include "ui/satellites/kingofsat_chooser.h"
#include "ui/main_window.h"
#include "ui/satellites/satellite_page.h"
#include "ui/controls/status_window.h"
#include "widget_driver.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QStringConverter>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace kestrovan;
namespace fx = kestrovan::fixture;
namespace sx = kestrovan::satellites;

namespace {

using Icon = Prompter::Icon;

// Polls the condition every 10 ms until it holds or more than `ms` milliseconds (15 s by default)
// have passed, and returns false only on that timeout. The condition is tested before the clock,
// so one that already holds returns true at once.
bool waitUntil(const std::function<bool()> &condition, int ms = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        // QTest::qWait runs the event loop while it waits, so a background import can finish and
        // report back to the page. A plain sleep would block that, and the condition would never
        // change.
        QTest::qWait(10);
    }
    return true;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // The file is created or truncated. On failure the ASSERT_TRUE inside this void helper ends
    // only the helper, and the calling test goes on with the file unwritten.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so the Sel.ini checks cannot tell a
    // missing file from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two satellites: the first has two transponders, and the second, at position -300, has none. The
// tests expect the second Astra transponder (polarization="3", fec_inner="10") to arrive as pol 1
// and fec 10 through the chosen-file import, while the program-folder import leaves one of Astra's
// two transponders out.
const char *const kTwoSatellites = R"(<?xml version="1.0" encoding="UTF-8"?>
<satellites>
  <sat name="Astra 19.2E" flags="1" position="192">
    <transponder frequency="10714000" symbol_rate="22000000" polarization="0" fec_inner="4" system="0" modulation="1"/>
    <transponder frequency="10729000" symbol_rate="22000000" polarization="3" fec_inner="10" system="1" modulation="2"/>
  </sat>
  <sat name="Hispasat 30.0W" flags="1" position="-300"/>
</satellites>
)";

// n satellites "Sat 0", "Sat 1" ... of three transponders each, but for
// those `dense` gives a count.
QByteArray satellitesXml(int n, const std::map<int, int> &dense)
{
    // Builds the text piece by piece: satellite s gets position s % 1800 and transponders at
    // 10700000 + 1000 * t. For example, satellitesXml(52, {{19, 270}}) gives Sat 19 transponders
    // from 10700000 up to 10969000, and every other satellite three; for the counts used here (at
    // most 256) the positions never wrap.
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<satellites>\n";
    for (int s = 0; s < n; ++s) {
        text += "<sat name=\"Sat " + QByteArray::number(s) + "\" flags=\"0\" position=\""
              + QByteArray::number(s % 1800) + "\">\n";
        const auto it = dense.find(s);
        const int count = it == dense.end() ? 3 : it->second;
        for (int t = 0; t < count; ++t)
            text += "<transponder frequency=\"" + QByteArray::number(10700000 + 1000 * t)
                  + "\" symbol_rate=\"27500000\" polarization=\"0\" fec_inner=\"3\" system=\"0\" modulation=\"1\"/>\n";
        text += "</sat>\n";
    }
    return text + "</satellites>\n";
}

// Each test gets a fresh window whose program folder is the temporary `home`, a FakePrompter that
// records dialogs and messages instead of showing them, and a local HTTP peer that only the tests
// needing it start.
class SatelliteImportTest : public ::testing::Test, protected test::WidgetDriver {
protected:
    void SetUp() override
    {
        // Set before the window is built. The expected messages below name files under `home`, so
        // SATList.ini, Sel.ini and the program-folder satellites.xml are looked up in this
        // temporary directory.
        qputenv("KESTROVAN_HOME", home.path().toLocal8Bit());
        auto p = std::make_unique<test::FakePrompter>();
        // The window takes ownership of the prompter; this raw pointer stays valid only while
        // `window` lives.
        prompter = p.get();
        window = std::make_unique<MainWindow>(std::move(p));
        setRoot(window.get());
        window->resize(MainWindow::kMinimumSize);
        window->show();
        page = window->satellitePage();
        window->findChild<QTabWidget *>(ids::pageTabs)->setCurrentIndex(1);
        // Shorter page limits keep a failing download well inside waitUntil's 15 s: each page may
        // take at most 1500 ms and 256 KiB.
        sx::PageLimits limits;
        limits.timeLimitMs = 1500;
        limits.maxBytes = 256 * 1024;
        page->setPageLimits(limits);
    }

    void show(const fx::Set &set)
    {
        // The fixture is turned into DVBS and antenna file bytes and read back through loadSet, so
        // the page sees a set parsed as real files would be. A failed load ends only this helper,
        // through its ASSERT.
        auto loaded = loadSet(std::nullopt, fx::buildDvbs(set), fx::buildAntenna(set));
        ASSERT_TRUE(loaded.set.has_value());
        window->document().replace(std::make_unique<SettingsSet>(std::move(*loaded.set)));
    }
    // Dereferences the window's file set without a check, so it may only be called after show() or
    // after a file set was opened.
    const SettingsSet &set() { return *window->fileSet(); }
    QStringList satellites() { return rows(ids::satelliteList); }
    // The import buttons, the edit buttons and the satellite list are off
    // while an import runs, and the busy bar moves.
    void expectRunning(bool running)
    {
        // One call checks the page's own flag, the busy bar and thirteen widgets; the streamed
        // name tells which widget disagrees.
        EXPECT_EQ(page->importRunning(), running);
        EXPECT_EQ(find<BusyBar>(ids::importBusyBar)->running(), running);
        for (QLatin1StringView name :
             {ids::openSatelliteFilesButton, ids::saveSatelliteFilesButton, ids::deleteSatelliteButton,
              ids::addSatelliteButton, ids::updateSatelliteButton, ids::deleteTransponderButton,
              ids::addTransponderButton, ids::updateTransponderButton, ids::importXmlOldButton, ids::importXmlButton,
              ids::importKingOfSatButton, ids::updateTpsFromKingOfSatButton, ids::satelliteList})
            EXPECT_EQ(find<QWidget>(name)->isEnabled(), !running) << name;
    }
    bool startPeer()
    {
        // When the peer cannot run here, the tests skip rather than fail; missing() is asked
        // first, so start() is not tried at all in that case.
        if (!sx::test::KingOfSatPeer::missing().isEmpty())
            return false;
        return peer.start(3);
    }
    QString inHome(const char *name) { return QDir(home.path()).filePath(QString::fromLatin1(name)); }

    // Members are destroyed in reverse order, so the peer goes first and the window is gone before
    // either temporary directory is removed.
    QTemporaryDir home;
    QTemporaryDir files;
    test::FakePrompter *prompter = nullptr;
    std::unique_ptr<MainWindow> window;
    SatellitePage *page = nullptr;
    sx::test::KingOfSatPeer peer;
};

// --- satellites.xml ----------------------------------------------------------

TEST_F(SatelliteImportTest, ImportsAChosenSatellitesXmlAwayFromTheWindow)
{
    show(fx::small());
    const QString path = files.filePath(QStringLiteral("satellites.xml"));
    writeBytes(path, kTwoSatellites);
    prompter->paths = {path};
    // The click returns before the import ends: right after it the page reports a running import
    // with its buttons off, and results are read only after waitUntil.
    click(ids::importXmlButton);
    EXPECT_EQ(prompter->dialogTitles, QStringList({QStringLiteral("Open satelite.xml File")}));
    EXPECT_EQ(prompter->lastFilter, QStringLiteral("satellites.xml (*.xml)"));
    expectRunning(true);
    ASSERT_TRUE(waitUntil([&] { return !page->importRunning(); }));
    expectRunning(false);
    EXPECT_TRUE(prompter->messages.empty());
    // The chosen-file import replaces the three fixture satellites: only the file's two remain,
    // and the last of them is selected.
    EXPECT_EQ(satellites(), QStringList({QStringLiteral("Astra 19.2E"), QStringLiteral("Hispasat 30.0W")}));
    EXPECT_EQ(page->selectedSatellite(), 1);
    EXPECT_EQ(set().ant.size(), 32804u);
    EXPECT_EQ(set().antenna.records.size(), 2u);
    const auto &astra = set().satellites.satellites.at(0);
    ASSERT_EQ(astra.transponders.size(), 2u);
    // polarization="3" in the file is expected as pol 1, while fec_inner="10" stays fec 10.
    EXPECT_EQ(astra.transponders[1].pol, 1);
    EXPECT_EQ(astra.transponders[1].fec, 10);
    EXPECT_EQ(window->statusPanel(3), QStringLiteral("Satellites  : 2"));
}

TEST_F(SatelliteImportTest, ASatellitesXmlThatCannotBeImportedChangesNothing)
{
    show(fx::small());
    // A copy of the set taken before any attempt; every case below must leave the DVBS and antenna
    // bytes equal to it.
    const auto before = set();
    // Same content under a capitalised file name; choosing it ends with no message and no change,
    // as the second case checks.
    writeBytes(files.filePath(QStringLiteral("Satellites.xml")), kTwoSatellites);
    QDir().mkpath(files.filePath(QStringLiteral("bad")));
    writeBytes(QDir(files.filePath(QStringLiteral("bad"))).filePath(QStringLiteral("satellites.xml")),
               "<satellites><sat name=\"A\"></satellites>");
    QDir().mkpath(files.filePath(QStringLiteral("none")));
    writeBytes(QDir(files.filePath(QStringLiteral("none"))).filePath(QStringLiteral("satellites.xml")),
               "<satellites/>");
    QDir().mkpath(files.filePath(QStringLiteral("empty")));
    writeBytes(QDir(files.filePath(QStringLiteral("empty"))).filePath(QStringLiteral("satellites.xml")), "");
    QDir().mkpath(files.filePath(QStringLiteral("many")));
    writeBytes(QDir(files.filePath(QStringLiteral("many"))).filePath(QStringLiteral("satellites.xml")),
               satellitesXml(256, {}));
    QDir().mkpath(files.filePath(QStringLiteral("other")));
    writeBytes(QDir(files.filePath(QStringLiteral("other"))).filePath(QStringLiteral("satellites.xml")),
               "<lamedb><sat name=\"A\" position=\"1\"/></lamedb>");
    // Never created, so this path and the empty file lead to the same empty-file message, with the
    // path in native separators.
    const QString missing = files.filePath(QStringLiteral("gone/satellites.xml"));
    const QString empty = QDir(files.filePath(QStringLiteral("empty"))).filePath(QStringLiteral("satellites.xml"));

    struct Case {
        QString path;
        QString title; // empty: no message
        QString text; // the start of it
    };
    // An empty path stands for a cancelled dialog, and 256 satellites is one over the 255 that
    // DVBS.dat holds. The last file has its satellite element under a root other than
    // <satellites>. Only each message's start is compared, since a message may go on past it.
    const Case cases[] = {
        {QString(), {}, {}},
        {files.filePath(QStringLiteral("Satellites.xml")), {}, {}},
        {missing, QStringLiteral("Failure"),
         QStringLiteral("Error occured: Empty file !!!\r\n\r\n") + QDir::toNativeSeparators(missing)},
        {empty, QStringLiteral("Failure"),
         QStringLiteral("Error occured: Empty file !!!\r\n\r\n") + QDir::toNativeSeparators(empty)},
        {QDir(files.filePath(QStringLiteral("bad"))).filePath(QStringLiteral("satellites.xml")),
         QStringLiteral("Failure"), QStringLiteral("satellites.xml could not be read: ")},
        {QDir(files.filePath(QStringLiteral("none"))).filePath(QStringLiteral("satellites.xml")),
         QStringLiteral("Kestrovan"), QStringLiteral("The file holds no satellite. Nothing was changed.")},
        {QDir(files.filePath(QStringLiteral("many"))).filePath(QStringLiteral("satellites.xml")),
         QStringLiteral("Kestrovan"),
         QStringLiteral("The import holds 256 satellites, and DVBS.dat holds no more than 255. Nothing was changed.")},
        {QDir(files.filePath(QStringLiteral("other"))).filePath(QStringLiteral("satellites.xml")),
         QStringLiteral("Kestrovan"),
         QStringLiteral("The file holds no satellite. Nothing was changed.\r\n\r\n1 satellite element was skipped: the "
                        "file's root "
                        "element is <lamedb>, not <satellites>.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Messages and the chosen path are reset for each case, so one case's message cannot be
        // counted for the next.
        prompter->messages.clear();
        prompter->paths = {c.path};
        click(ids::importXmlButton);
        // Each case waits for the import to end, however it ends, before its messages are read.
        ASSERT_TRUE(waitUntil([&] { return !page->importRunning(); }));
        if (c.title.isEmpty()) {
            EXPECT_TRUE(prompter->messages.empty());
        } else {
            // An ASSERT inside the loop ends the whole test, so later cases are not run after a
            // wrong message count.
            ASSERT_EQ(prompter->messages.size(), 1u);
            EXPECT_EQ(prompter->messages[0].title, c.title);
            EXPECT_TRUE(prompter->messages[0].text.startsWith(c.text)) << prompter->messages[0].text.toStdString();
        }
        EXPECT_EQ(set().dvbs, before.dvbs);
        EXPECT_EQ(set().ant, before.ant);
    }
}

TEST_F(SatelliteImportTest, ImportOldAddsTheProgramFoldersFileAsTheFieldsWould)
{
    show(fx::small());
    // Without the file: the empty-file message.
    click(ids::importXmlOldButton);
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].text,
              QStringLiteral("Error occured: Empty file !!!\r\n\r\n")
                  + QDir::toNativeSeparators(inHome("satellites.xml")));

    prompter->messages.clear();
    writeBytes(inHome("satellites.xml"), kTwoSatellites);
    click(ids::importXmlOldButton);
    // Unlike the chosen-file import, this one appends: the three fixture satellites stay and the
    // file's two follow them.
    EXPECT_EQ(
        satellites(),
        QStringList({QStringLiteral("Astra 19.2E"), QStringLiteral("Hotbird 13.0E"), QStringLiteral("Hispasat 30.0W"),
                     QStringLiteral("Astra 19.2E"), QStringLiteral("Hispasat 30.0W")}));
    // As after the last "Add Sat": the last satellite, chosen.
    EXPECT_EQ(page->selectedSatellite(), 4);
    // Position -300 in the file shows in the fields as 30.0 with W chosen.
    EXPECT_EQ(find<QLineEdit>(ids::satellitePosition)->text(), QStringLiteral("30.0"));
    EXPECT_EQ(find<QComboBox>(ids::satelliteEastWest)->currentText(), QStringLiteral("W"));
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_EQ(prompter->messages[0].text,
              QStringLiteral(
                  "1 transponders were not imported: their FEC, system or modulation is none of the choices of the "
                  "lists."));
    // Index 3 is the appended Astra. One of its two transponders was refused, which is the one
    // transponder the message counts.
    EXPECT_EQ(set().satellites.satellites.at(3).transponders.size(), 1u);
}

// An import is never taken half-way: a satellite of more than 255
// transponders keeps its first 255 and the rest of the file follows it,
// with one message at the end that names it.
TEST_F(SatelliteImportTest, ASatelliteOf270TranspondersIsCutAndTheWholeFileImported)
{
    show(fx::small());
    const QString path = files.filePath(QStringLiteral("satellites.xml"));
    // Worked numbers: Sat 19 holds 270 transponders, so 255 are kept and 270 - 255 = 15 are named
    // as left out. The 32 satellites after it are still imported.
    writeBytes(path, satellitesXml(52, {{19, 270}}));
    prompter->paths = {path};
    click(ids::importXmlButton);
    ASSERT_TRUE(waitUntil([&] { return !page->importRunning(); }));
    ASSERT_EQ(satellites().size(), 52);
    EXPECT_EQ(satellites().last(), QStringLiteral("Sat 51"));
    const auto &sats = set().satellites.satellites;
    for (std::size_t s = 0; s < sats.size(); ++s)
        EXPECT_EQ(sats[s].transponders.size(), s == 19 ? 255u : 3u) << s;
    // One antenna record per imported satellite, 52 in all.
    EXPECT_EQ(set().antenna.records.size(), 52u);
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_EQ(prompter->messages[0].text,
              QStringLiteral(
                  "A satellite holds no more than 255 transponders: only the first 255 of these were imported.\r\n\r\n"
                  "Sat 19 : 15 transponders left out"));
}

TEST_F(SatelliteImportTest, ImportOldIsRefusedWholeBeyond255AndCutsWhatIsTooDense)
{
    show(fx::small()); // three satellites
    const auto before = set();
    // 3 loaded + 253 = 256, one over the limit of 255, so the whole import is refused before
    // anything changes, and both counts appear in the message.
    writeBytes(inHome("satellites.xml"), satellitesXml(253, {}));
    click(ids::importXmlOldButton);
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_EQ(prompter->messages[0].text,
              QStringLiteral("The import adds 253 satellites to the 3 loaded, which would make 256, and "
                             "DVBS.dat holds no more than 255. Nothing was changed."));
    EXPECT_EQ(set().dvbs, before.dvbs);
    EXPECT_EQ(set().ant, before.ant);
    EXPECT_EQ(satellites().size(), 3);

    // 252 more make 255; one of them keeps its first 255 transponders, and
    // an element without a position is counted, all in one message.
    prompter->messages.clear();
    // 252 + 3 = 255 fits exactly. Sat 7 has 260 transponders, so 5 are left out, and the added
    // "Nowhere" element has no position and is skipped rather than counted as a 256th satellite.
    QByteArray text = satellitesXml(252, {{7, 260}});
    text.replace("</satellites>", "<sat name=\"Nowhere\"/></satellites>");
    writeBytes(inHome("satellites.xml"), text);
    click(ids::importXmlOldButton);
    ASSERT_EQ(satellites().size(), 255);
    // Sat 7 follows the three fixture satellites, so it lands at index 3 + 7 = 10.
    EXPECT_EQ(set().satellites.satellites.at(10).transponders.size(), 255u);
    EXPECT_EQ(set().antenna.records.size(), 255u);
    // The last of the 255, index 254, ends up selected.
    EXPECT_EQ(page->selectedSatellite(), 254);
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(
        prompter->messages[0].text,
        QStringLiteral(
            "A satellite holds no more than 255 transponders: only the first 255 of these were imported.\r\n\r\n"
            "Sat 7 : 5 transponders left out\r\n\r\n1 satellite element was skipped: an element without a position "
            "is no satellite."));
}

// A satellite tag of 200,000 attributes is read as any tag is, by both
// imports, in UTF-8 and in UTF-16 alike.
TEST_F(SatelliteImportTest, BothImportsReadASatelliteTagOf200000Attributes)
{
    const auto utf8 = QString::fromStdString(fx::satellitesXmlOfManyAttributes(200000));
    // Re-encodes the same document and rewrites its XML declaration to match, so each file
    // declares the encoding it is written in.
    const auto utf16 = [&](QStringConverter::Encoding encoding, QLatin1StringView name) {
        return QByteArray(QStringEncoder(encoding).encode(
            QString(utf8).replace(QLatin1String("encoding=\"UTF-8\""), QStringLiteral("encoding=\"%1\"").arg(name))));
    };
    const std::pair<const char *, QByteArray> encoded[] = {
        {"UTF-8", utf8.toUtf8()},
        {"UTF-16 LE", utf16(QStringConverter::Utf16LE, QLatin1StringView("UTF-16LE"))},
        {"UTF-16 BE", utf16(QStringConverter::Utf16BE, QLatin1StringView("UTF-16BE"))},
    };
    const QString chosen = files.filePath(QStringLiteral("satellites.xml"));
    // The same bytes go to both places: the chosen path for the chosen-file import and the program
    // folder for the other.
    for (const auto &[encoding, crafted] : encoded) {
        writeBytes(chosen, crafted);
        writeBytes(inHome("satellites.xml"), crafted);
        for (const auto button : {ids::importXmlButton, ids::importXmlOldButton}) {
            SCOPED_TRACE(std::string(encoding) + " " + button.data());
            // A fresh fixture set for each run, so the row counts follow from the import alone:
            // one row after the replacing import, three plus one after the appending one.
            show(fx::small());
            prompter->paths = {chosen};
            prompter->messages.clear();
            click(button);
            ASSERT_TRUE(waitUntil([&] { return !page->importRunning(); }));
            EXPECT_TRUE(prompter->messages.empty());
            const auto shown = satellites();
            ASSERT_EQ(shown.size(), button == ids::importXmlButton ? 1 : 4);
            EXPECT_EQ(shown.back(), QStringLiteral("A"));
        }
    }
}

// --- KingOfSat ---------------------------------------------------------------

TEST_F(SatelliteImportTest, MoreThan255ChosenSatellitesAreRefusedWhole)
{
    // No page is asked for: the addresses lead nowhere.
    QByteArray lines;
    // 256 lines at port 9 of the loopback address. The refusal must come before any request, so
    // these addresses are never fetched.
    for (int i = 0; i < 256; ++i)
        lines += "http://127.0.0.1:9/?pos=" + QByteArray::number(i) + "&a\r\n";
    writeBytes(inHome("SATList.ini"), lines);
    show(fx::small());
    const auto before = set();
    click(ids::importKingOfSatButton);
    ASSERT_NE(page->chooser(), nullptr);
    page->chooser()->list()->selectAll();
    QTest::mouseClick(page->chooser()->downloadButton(), Qt::LeftButton, {},
                      page->chooser()->downloadButton()->rect().center());
    // The refusal happens within the click: no import starts, and the single message reports 256
    // against the limit of 255.
    EXPECT_FALSE(page->importRunning());
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_EQ(
        prompter->messages[0].text,
        QStringLiteral("The import holds 256 satellites, and DVBS.dat holds no more than 255. Nothing was changed."));
    EXPECT_EQ(set().dvbs, before.dvbs);
    EXPECT_EQ(set().ant, before.ant);
    // The choice is kept to be narrowed down.
    EXPECT_EQ(readBytes(inHome("Sel.ini")).count("\r\n"), 256);
}


TEST_F(SatelliteImportTest, WithoutSatListTheChooserDoesNotOpen)
{
    // No SATList.ini was written in this test's fresh home, so opening the chooser fails with the
    // empty-file message and an exclamation icon, and no chooser is created.
    click(ids::importKingOfSatButton);
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Failure"));
    EXPECT_EQ(prompter->messages[0].icon, Icon::Exclamation);
    EXPECT_EQ(prompter->messages[0].text,
              QStringLiteral("Error occured: Empty file !!!\r\n\r\n")
                  + QDir::toNativeSeparators(inHome("SATList.ini")));
    EXPECT_EQ(page->chooser(), nullptr);
}

TEST_F(SatelliteImportTest, TheChooserShowsTheRowsAndTheLastChoiceAndDownloadsTheChosenPages)
{
    if (!startPeer())
        GTEST_SKIP() << "no HTTP peer: " << sx::test::KingOfSatPeer::missing().toStdString()
                     << peer.error().toStdString();
    const auto astra = sx::test::kingOfSatPageFrom(QStringLiteral("0192.ini"));
    const auto hotbird = sx::test::kingOfSatPageFrom(QStringLiteral("0130-old.ini"));
    if (!astra || !hotbird)
        GTEST_SKIP() << "no " KESTROVAN_TESTDATA "/transponder-ini here";
    // The peer serves each page under a name; peer.address() gives the URL line that SATList.ini
    // holds for that name.
    peer.putPage(QStringLiteral("19.2E"), astra->text.toLatin1());
    peer.putPage(QStringLiteral("13.0E"), hotbird->text.toLatin1());
    // Four lines: two served pages, one name the peer has no page for, and one line with no
    // position in it.
    writeBytes(inHome("SATList.ini"),
               (peer.address(QStringLiteral("13.0E")) + QStringLiteral("\r\n") + peer.address(QStringLiteral("404"))
                + QStringLiteral("\r\nno position here\r\n") + peer.address(QStringLiteral("19.2E"))
                + QStringLiteral("\r\n"))
                   .toLatin1());
    // Sel.ini holds the row numbers of the last choice. Row 7 is past the four rows and is
    // dropped, so only rows 1 and 3 come back chosen.
    writeBytes(inHome("Sel.ini"), "1\r\n3\r\n7\r\n");
    show(fx::small());
    const auto before = set();

    click(ids::importKingOfSatButton);
    auto *chooser = page->chooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->objectName(), ids::kingOfSatChooser);
    EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
    auto *list = chooser->findChild<QListWidget *>(ids::chooser::list);
    ASSERT_NE(list, nullptr);
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    // The line without a position is listed as "NOK" rather than by its text.
    EXPECT_EQ(
        texts,
        QStringList({QStringLiteral("13.0E"), QStringLiteral("404"), QStringLiteral("NOK"), QStringLiteral("19.2E")}));
    EXPECT_EQ(chooser->chosenRows(), std::vector<int>({1, 3}));
    EXPECT_EQ(chooser->findChild<ImageButton *>(ids::chooser::download)->text(), QStringLiteral("Download"));

    // Row 0 chosen too; "Download" stores the choice and fetches in file order.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    // The click adds row 0 to the rows already chosen instead of replacing them.
    EXPECT_EQ(chooser->chosenRows(), std::vector<int>({0, 1, 3}));
    auto *download = chooser->findChild<ImageButton *>(ids::chooser::download);
    // The click writes Sel.ini at once, rows in ascending order, before the download has finished.
    QTest::mouseClick(download, Qt::LeftButton, {}, download->rect().center());
    EXPECT_EQ(readBytes(inHome("Sel.ini")), QByteArray("0\r\n1\r\n3\r\n"));
    expectRunning(true);
    EXPECT_TRUE(window->statusWindow()->isVisible());
    EXPECT_TRUE(window->statusWindow()->status().startsWith(QStringLiteral("DL : ")));
    QStringList seen;
    // Records each distinct status text while the status window is visible, so the first entry
    // shows which page was fetched first.
    ASSERT_TRUE(waitUntil([&] {
        const QString s = window->statusWindow()->status();
        if (window->statusWindow()->isVisible() && (seen.isEmpty() || seen.last() != s))
            seen << s;
        return !page->importRunning();
    }));
    expectRunning(false);
    EXPECT_FALSE(window->statusWindow()->isVisible());
    // 13.0E is fetched first because it comes first in SATList.ini.
    EXPECT_EQ(seen.first(), QStringLiteral("DL : 13.0E"));
    EXPECT_EQ(page->chooser(), nullptr);

    // The download replaces the three fixture satellites with the two pages that arrived. The 404
    // row is only reported, and the NOK row, which was not chosen, is never fetched.
    EXPECT_EQ(satellites(),
              QStringList({QStringLiteral("Hotbird 1, 2, 3, 4, 5"), QStringLiteral("Astra 1KR,1L,1M,1N")}));
    const auto &sats = set().satellites.satellites;
    ASSERT_EQ(sats.size(), 2u);
    EXPECT_EQ(sats[0].position, 130);
    EXPECT_EQ(sats[0].transponders.size(), 94u);
    EXPECT_EQ(sats[1].transponders.size(), 133u);
    EXPECT_EQ(set().antenna.records.size(), 2u);
    EXPECT_NE(set().dvbs, before.dvbs);
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_EQ(
        prompter->messages[0].text,
        QStringLiteral("These satellites could not be downloaded from KingOfSat:\r\n\r\n404 : HTTP 404 Not Found"));

    // Opened again: the last choice comes back.
    click(ids::importKingOfSatButton);
    ASSERT_NE(page->chooser(), nullptr);
    // The stored Sel.ini brings rows 0, 1 and 3 back chosen.
    EXPECT_EQ(page->chooser()->chosenRows(), std::vector<int>({0, 1, 3}));
    page->chooser()->close();
}

TEST_F(SatelliteImportTest, ADownloadWithoutAnyPageChangesNothing)
{
    if (!startPeer())
        GTEST_SKIP() << "no HTTP peer";
    // Neither line yields a page: the message below shows an HTTP 500 for one and an empty page
    // for the other.
    writeBytes(inHome("SATList.ini"),
               (peer.address(QStringLiteral("500")) + QStringLiteral("\r\n") + peer.address(QStringLiteral("empty"))
                + QStringLiteral("\r\n"))
                   .toLatin1());
    writeBytes(inHome("Sel.ini"), "0\r\n1\r\n");
    show(fx::small());
    const auto before = set();
    click(ids::importKingOfSatButton);
    ASSERT_NE(page->chooser(), nullptr);
    QTest::mouseClick(page->chooser()->downloadButton(), Qt::LeftButton, {},
                      page->chooser()->downloadButton()->rect().center());
    ASSERT_TRUE(waitUntil([&] { return !page->importRunning(); }));
    EXPECT_EQ(set().dvbs, before.dvbs);
    EXPECT_EQ(set().ant, before.ant);
    ASSERT_EQ(prompter->messages.size(), 1u);
    // With no page at all, both failures are listed and the message ends with "Nothing was
    // changed.".
    EXPECT_EQ(
        prompter->messages[0].text,
        QStringLiteral("These satellites could not be downloaded from KingOfSat:\r\n\r\n500 : HTTP 500 Internal Server "
                       "Error\r\nempty : the page is empty\r\n\r\nNothing was changed."));

    // Nothing chosen: Sel.ini empties and nothing else happens.
    prompter->messages.clear();
    click(ids::importKingOfSatButton);
    ASSERT_NE(page->chooser(), nullptr);
    page->chooser()->list()->clearSelection();
    QTest::mouseClick(page->chooser()->downloadButton(), Qt::LeftButton, {},
                      page->chooser()->downloadButton()->rect().center());
    // With nothing chosen, the click only empties Sel.ini: no import runs and no message appears.
    EXPECT_FALSE(page->importRunning());
    EXPECT_EQ(readBytes(inHome("Sel.ini")), QByteArray());
    EXPECT_TRUE(prompter->messages.empty());
    EXPECT_EQ(set().dvbs, before.dvbs);
}

TEST_F(SatelliteImportTest, TheChooserClosesWithANewSetOrTheWindowWithoutDownloading)
{
    // Port 9 on the loopback address; this test never downloads, so the address is never reached.
    writeBytes(inHome("SATList.ini"), "http://127.0.0.1:9/?pos=19.2E&a\r\n");
    show(fx::small());
    click(ids::importKingOfSatButton);
    // QPointer turns null if the chooser is deleted, so the checks below hold whether it closes by
    // hiding or by being destroyed.
    QPointer<KingOfSatChooser> chooser = page->chooser();
    ASSERT_FALSE(chooser.isNull());
    chooser->list()->item(0)->setSelected(true);
    // Loading a new set must close the chooser without downloading and without storing the row
    // chosen above.
    show(fx::small()); // a new set
    QTest::qWait(20);
    EXPECT_TRUE(chooser.isNull() || !chooser->isVisible());
    EXPECT_FALSE(page->importRunning());
    // Sel.ini may be missing or hold anything but the row 0 just chosen.
    EXPECT_FALSE(QFile::exists(inHome("Sel.ini")) && readBytes(inHome("Sel.ini")) == "0\r\n");

    click(ids::importKingOfSatButton);
    chooser = page->chooser();
    ASSERT_FALSE(chooser.isNull());
    window->close();
    QTest::qWait(20);
    EXPECT_TRUE(chooser.isNull() || !chooser->isVisible());
    EXPECT_FALSE(page->importRunning());
}

TEST_F(SatelliteImportTest, UpdateTpsReplacesTheChosenSatellitesTranspondersFromItsPage)
{
    if (!startPeer())
        GTEST_SKIP() << "no HTTP peer";
    // Two transponder lines, 10714 H DVB-S2 8PSK and 10744 V DVB-S, which the transponder list
    // later shows as 10714000 and 10744000.
    peer.putPage(QStringLiteral("19.2E"), "[SATTYPE]\r\n1=0192\r\n2=Astra\r\n\r\n[DVB]\r\n0=2\r\n"
                          "1=10714,H,22000,23,DVB-S2,8PSK\r\n2=10744,V,22000,56,DVB-S\r\n");
    // 19.2E comes after a line whose position ends in the same characters.
    writeBytes(inHome("SATList.ini"),
               (peer.address(QStringLiteral("9.2E")) + QStringLiteral("\r\n") + peer.address(QStringLiteral("19.2E"))
                + QStringLiteral("\r\n") + peer.address(QStringLiteral("404")) + QStringLiteral("\r\n"))
                   .toLatin1());
    // A fourth satellite "Nine" at position 92 is added to the fixture, with two default
    // transponders.
    fx::Set s = fx::small();
    fx::Satellite nine;
    nine.name = "Nine";
    nine.position = 92;
    nine.transponders.resize(2);
    s.satellites.push_back(nine);
    show(s);
    const auto before = set();

    page->selectSatellite(0);
    click(ids::updateTpsFromKingOfSatButton);
    // The download starts within the click: the page is busy at once, and the status window
    // already names 19.2E, not 9.2E.
    expectRunning(true);
    EXPECT_EQ(window->statusWindow()->status(), QStringLiteral("DL : 19.2E"));
    ASSERT_TRUE(waitUntil([&] { return !page->importRunning(); }));
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].icon, Icon::None);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_EQ(prompter->messages[0].text, QStringLiteral("Satellite : Astra 19.2E - update successful."));
    EXPECT_EQ(page->selectedSatellite(), 0);
    // Only the selected satellite's transponders are replaced, by the page's two lines in order.
    // The satellite is renamed as the message shows, and the antenna bytes do not change.
    EXPECT_EQ(rows(ids::transponderList), QStringList({QStringLiteral("10714000"), QStringLiteral("10744000")}));
    const auto &astra = set().satellites.satellites.at(0);
    EXPECT_EQ(astra.name, "Astra 19.2E");
    EXPECT_EQ(astra.transponders[0].system, 1);
    EXPECT_EQ(astra.transponders[1].pol, 1);
    EXPECT_EQ(set().ant, before.ant);
    // The other satellites keep their transponders.
    EXPECT_EQ(set().satellites.satellites.at(1).transponders.size(), 1u);

    // A satellite whose position no line holds exactly: 9.2E is not 19.2E's.
    prompter->messages.clear();
    const auto afterAstra = set();
    // Index 3 is Nine, at position 92, which matches the 9.2E line. The peer has no page under
    // that name, so the 404 is reported and nothing changes.
    page->selectSatellite(3);
    click(ids::updateTpsFromKingOfSatButton);
    ASSERT_TRUE(waitUntil([&] { return !page->importRunning(); }));
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].text,
              QStringLiteral("Satellite : Nine - its transponders could not be downloaded from "
                             "KingOfSat: HTTP 404 Not Found. Nothing was changed."));
    EXPECT_EQ(prompter->messages[0].icon, Icon::Exclamation);
    EXPECT_EQ(set().dvbs, afterAstra.dvbs);

    prompter->messages.clear();
    // 13.0E has no line in this SATList.ini, so the update is refused within the click with a
    // critical icon and no download.
    page->selectSatellite(1); // 13.0E
    click(ids::updateTpsFromKingOfSatButton);
    EXPECT_FALSE(page->importRunning());
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].icon, Icon::Critical);
    EXPECT_EQ(prompter->messages[0].text, QStringLiteral("Sorry, selected Satellite is not in KingOfSat Database !!!"));
    EXPECT_EQ(set().dvbs, afterAstra.dvbs);
}

// --- In the real window, with the real data ------------------------------------

TEST_F(SatelliteImportTest, RealSatellitesXmlAndTwoPagesAreSavedAndFoundAgain)
{
    const QString xmlPath = QStringLiteral(KESTROVAN_TESTDATA "/satellites-xml/satellites.xml");
    const auto astra = sx::test::kingOfSatPageFrom(QStringLiteral("0192.ini"));
    const auto hotbird = sx::test::kingOfSatPageFrom(QStringLiteral("0130-old.ini"));
    // Skips when this checkout lacks the test data or the peer cannot run.
    if (!QFile::exists(xmlPath) || !astra || !hotbird)
        GTEST_SKIP() << "no " KESTROVAN_TESTDATA " here";
    if (!startPeer())
        GTEST_SKIP() << "no HTTP peer";
    peer.putPage(QStringLiteral("19.2E"), astra->text.toLatin1());
    peer.putPage(QStringLiteral("13.0E"), hotbird->text.toLatin1());
    writeBytes(inHome("SATList.ini"),
               (peer.address(QStringLiteral("13.0E")) + QStringLiteral("\r\n") + peer.address(QStringLiteral("19.2E"))
                + QStringLiteral("\r\n"))
                   .toLatin1());

    QTemporaryDir setDir;
    fx::writeFileSet(setDir.path().toStdString(), fx::small());
    // The fixture file set is written to disk and opened through the real open-files button, so
    // the set comes from files rather than from show().
    prompter->paths = {QDir(setDir.path()).filePath(QStringLiteral("all_channel.dat"))};
    click(ids::openFilesButton);
    ASSERT_TRUE(prompter->messages.empty());

    prompter->paths = {xmlPath};
    click(ids::importXmlButton);
    ASSERT_TRUE(waitUntil([&] { return !page->importRunning(); }));
    ASSERT_TRUE(prompter->messages.empty());
    // The real file's 212 satellites replace the fixture's, and status panel 3 counts them.
    ASSERT_EQ(satellites().size(), 212);
    EXPECT_EQ(window->statusPanel(3), QStringLiteral("Satellites  : 212"));

    // The two satellites of the pages brought up to date.
    for (const char *name : {"19.2E Astra 1N/1P", "13.0E Hotbird 13F/13G"}) {
        const int s = static_cast<int>(satellites().indexOf(QString::fromLatin1(name)));
        ASSERT_GE(s, 0) << name;
        // Each update is awaited before the next, and its single message names the satellite by
        // its full row text.
        page->selectSatellite(s);
        click(ids::updateTpsFromKingOfSatButton);
        ASSERT_TRUE(waitUntil([&] { return !page->importRunning(); }));
        ASSERT_EQ(prompter->messages.size(), 1u);
        EXPECT_EQ(prompter->messages[0].text,
                  QStringLiteral("Satellite : %1 - update successful.").arg(QString::fromLatin1(name)));
        prompter->messages.clear();
    }
    const int astraRow = static_cast<int>(satellites().indexOf(QStringLiteral("19.2E Astra 1N/1P")));
    page->selectSatellite(astraRow);
    QTest::qWait(20);
    // Screenshots at the minimum size and at 1400×900 go to the build directory; only the success
    // of saving them is checked.
    EXPECT_TRUE(window->grab().save(QStringLiteral(KESTROVAN_BUILD_DIR "/satellite-import-min.png")));
    window->resize(1400, 900);
    QTest::qWait(20);
    EXPECT_TRUE(window->grab().save(QStringLiteral(KESTROVAN_BUILD_DIR "/satellite-import.png")));

    QTemporaryDir saved;
    // The reopen below finds all_channel.dat in `saved`, so only the folder of this chosen path
    // matters.
    prompter->paths = {QDir(saved.path()).filePath(QStringLiteral("Name is not used"))};
    click(ids::saveFilesButton);
    ASSERT_TRUE(prompter->messages.empty());
    // Reading the saved files back checks what was written, not what was held in memory.
    prompter->paths = {QDir(saved.path()).filePath(QStringLiteral("all_channel.dat"))};
    click(ids::openFilesButton);
    ASSERT_TRUE(prompter->messages.empty());

    const auto &sats = set().satellites.satellites;
    ASSERT_EQ(sats.size(), 212u);
    EXPECT_EQ(set().antenna.records.size(), 212u);
    // The reloaded set must report no damage.
    EXPECT_TRUE(set().damage.empty());
    int total = 0;
    for (const auto &s : sats)
        total += s.tpCount;
    // astraRow, taken before the save, still indexes the same satellite, as its 133 transponders
    // starting at 10714000 with position 192 confirm.
    const auto &a = sats.at(static_cast<std::size_t>(astraRow));
    EXPECT_EQ(a.tpCount, 133);
    EXPECT_EQ(a.transponders.front().frequency, 10714000);
    EXPECT_EQ(a.transponders.front().system, 1);
    // Each transponder of the updated satellite carries the satellite's position, 192.
    for (const auto &t : a.transponders)
        EXPECT_EQ(t.position, 192);
    const auto h = std::find_if(sats.begin(), sats.end(), [](const auto &s) { return s.position == 130; });
    ASSERT_NE(h, sats.end());
    EXPECT_EQ(h->tpCount, 94);
    // The sum of tpCount over all 212 satellites must exceed 3000.
    EXPECT_GT(total, 3000);
    EXPECT_EQ(sats.front().name, "177.0W C-band NSS 9");
}

} // namespace
