/*
 * Drives the main window through its real widgets to check opening, showing, filtering, sorting
 * and saving a file set, with a fake prompter that answers file dialogs with queued paths and
 * records dialog titles and messages. Each test gets a fresh window and a temporary folder holding
 * a small fixture set, and opens or saves by pushing a path onto the prompter and clicking the
 * matching button. Several tests build a save that stops once its record is written, move some
 * files by hand, and check what the next open completes or reports. One test holds an flock on the
 * folder to see an open turned away, and the last checks that text fits at the smallest window
 * size.
 */
#include "fake_prompter.h"
#include "tests/fixtures/fixture.h"
#include "tests/support/qt_helpers.h"
#include "text/name_text.h"
#include "ui/controls/balloon_tip.h"
#include "ui/control_ids.h"
#include "ui/controls/elided_label.h"
#include "ui/main_window.h"
#include "ui/lists/organize_page.h"
#include "ui/services/service_list_panel.h"
#include "widget_driver.h"
#include "services/service_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace kestrovan;
using namespace kestrovan::test;
namespace fx = kestrovan::fixture;

namespace {

// Per-test window, folder and fixture set. The members are destroyed in reverse order, so the
// window goes first, while dir and home still exist for anything it writes on close.
class MainWindowTest : public ::testing::Test {
protected:
    // The raw prompter pointer is taken before ownership moves into the window, so tests can queue
    // paths and read recorded messages for as long as the window lives.
    void SetUp() override
    {
        auto p = std::make_unique<test::FakePrompter>();
        prompter = p.get();
        window = std::make_unique<MainWindow>(std::move(p));
        window->show();
        // set keeps the written fixture so tests can build the expected byte images from it and
        // compare them with what the window saves or shows.
        set = fx::small();
        set.noiseSeed = 77;
        fx::writeFileSet(dir.path().toStdString(), set);
    }

    // Looks a child up by object name anywhere under the window. A miss is recorded as a non-fatal
    // failure carrying the name, and the null pointer is still returned.
    template <typename T>
    T *find(QAnyStringView name)
    {
        auto *w = window->findChild<T *>(name.toString());
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTableView *serviceList() { return find<QTableView>(ids::serviceList); }
    // The view's model, so rows and cells are as currently shown, after any filter or sort.
    QAbstractItemModel *services() { return serviceList()->model(); }
    // Display text of one shown cell, row and column counted from zero.
    QString cell(int row, int column) { return services()->index(row, column).data().toString(); }

    // The queued path is what the next file dialog answers with; an empty path is treated as a
    // cancelled dialog by the test that queues one.
    void openThrough(const QString &path)
    {
        prompter->paths.push_back(path);
        QTest::mouseClick(find<QWidget>(ids::openFilesButton), Qt::LeftButton, {},
                          find<QWidget>(ids::openFilesButton)->rect().center());
    }
    // Only the folder part of the queued path matters; one test checks that no file with this name
    // appears in the folder.
    void saveInto(const QString &folder)
    {
        prompter->paths.push_back(QDir(folder).filePath(QStringLiteral("Name is not used")));
        QTest::mouseClick(find<QWidget>(ids::saveFilesButton), Qt::LeftButton, {},
                          find<QWidget>(ids::saveFilesButton)->rect().center());
    }
    QString allChPath() { return dir.filePath(QStringLiteral("all_channel.dat")); }
    // A save of `saved` into `folder`, which first holds the window's set,
    // cut off once its record is in place: nothing is renamed yet.
    std::optional<PreparedSave> cutOffSave(const QString &folder, const fx::Set &saved)
    {
        // The folder first holds the window's own set, so there are old files for the save's
        // renames to replace.
        fx::writeFileSet(folder.toStdString(), set);
        // The saved set is loaded from freshly built images rather than from disk, so the prepared
        // save carries exactly the bytes of saved.
        auto loaded = loadSet(fx::buildAllChannel(saved), fx::buildDvbs(saved), fx::buildAntenna(saved));
        // A set that does not load is a fixture problem; returning nullopt lets the caller's
        // ASSERT_TRUE stop the test.
        if (!loaded.set) {
            ADD_FAILURE() << "the saved set does not load";
            return std::nullopt;
        }
        FileSetMessage failure;
        // prepareSave writes the new files and the save record and returns the pending renames as
        // written-name and target-name pairs; none of them are carried out here.
        auto prepared = prepareSave(*loaded.set, folder, &failure);
        if (!prepared)
            ADD_FAILURE() << failure.text.toStdString();
        return prepared;
    }
    Document &document() { return window->document(); }

    // Gives the folder where the profile file and tmp are looked for on exit.
    test::HomeFolder home;
    QTemporaryDir dir;
    fx::Set set;
    test::FakePrompter *prompter = nullptr;
    std::unique_ptr<MainWindow> window;
};

} // namespace

// Checks a fresh window before anything is opened: page and tab choice, caption, minimum width,
// zero counts in the status panels and the menu bar captions.
TEST_F(MainWindowTest, StartsEmptyOnTheListPageWithTheBouquetTab)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kestrovan   v.0.9.2880c"));
    EXPECT_EQ(find<QTabWidget>(ids::pageTabs)->currentIndex(), 0);
    EXPECT_EQ(find<QTabWidget>(ids::listTabs)->currentIndex(), 1);
    // The doubled ampersand shows one literal '&' in the tab caption.
    EXPECT_EQ(find<QTabWidget>(ids::pageTabs)->tabText(1), QStringLiteral("Organize Sat && TP"));
    EXPECT_GE(window->minimumWidth(), 873);
    EXPECT_EQ(window->statusPanel(3), QStringLiteral("Total Services : 0"));
    EXPECT_EQ(window->statusPanel(4), QStringLiteral("Items in Bouquet : 0"));
    EXPECT_EQ(window->statusPanel(5), QStringLiteral("Bouquets : 0"));
    QStringList menus;
    // Removing every '&' drops mnemonic markers and both ampersands of an escaped one, so a
    // caption of "Organize Sat && TP" compares as "Organize Sat  TP" with two spaces.
    for (auto *a : window->menuBar()->actions())
        menus << a->text().remove(QLatin1Char('&'));
    EXPECT_EQ(menus,
              QStringList({QStringLiteral("File"), QStringLiteral("Organize List"),
                           QStringLiteral("Receive Files from AZBox"), QStringLiteral("Send Files to AZBox"),
                           QStringLiteral("Organize Sat  TP"), QStringLiteral("Options"), QStringLiteral("About")}));
    // Saving with nothing loaded asks nothing.
    saveInto(dir.path());
    // No dialog title was recorded, so the save click asked for no folder while nothing was
    // loaded.
    EXPECT_TRUE(prompter->dialogTitles.isEmpty());
}

// Opening all_channel.dat through the dialog fills the service list with the five fixture services
// and puts the native path in the caption.
TEST_F(MainWindowTest, OpensAFolderAndShowsEveryService)
{
    openThrough(allChPath());
    EXPECT_EQ(prompter->dialogTitles, QStringList({QStringLiteral("Open")}));
    EXPECT_EQ(prompter->lastFilter, QStringLiteral(" (all_channel.dat)"));
    EXPECT_EQ(prompter->lastFileName, QStringLiteral("all_channel.dat"));
    EXPECT_TRUE(prompter->messages.empty());
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Kestrovan   v.0.9.2880c  -  [") + QDir::toNativeSeparators(allChPath())
                  + QStringLiteral("]"));
    // Five services in the small fixture; the table has 24 columns, and column 15 is headed FLAG.
    ASSERT_EQ(services()->rowCount(), 5);
    EXPECT_EQ(services()->columnCount(), 24);
    EXPECT_EQ(services()->headerData(15, Qt::Horizontal).toString(), QStringLiteral("FLAG"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("Das Erste HD"));
    EXPECT_EQ(cell(3, 0), QString::fromUtf8("Canal\u00e9 \u20acuro"));
    EXPECT_EQ(cell(3, 3), QStringLiteral("Astra 19.2E"));
    EXPECT_EQ(cell(4, 1), QStringLiteral(""));
    EXPECT_EQ(window->statusPanel(3), QStringLiteral("Total Services : 5"));

    // The satellite filter lists an "all" entry first, then each satellite name of the set in its
    // stored order.
    auto *sats = find<QComboBox>(ids::satelliteFilter);
    QStringList choices;
    for (int i = 0; i < sats->count(); ++i)
        choices << sats->itemText(i);
    EXPECT_EQ(choices,
              QStringList({QStringLiteral("- All Satellites -"), QStringLiteral("Astra 19.2E"),
                           QStringLiteral("Hotbird 13.0E"), QStringLiteral("Hispasat 30.0W")}));

    // A second open replaces the path in the caption.
    QTemporaryDir other;
    // A second fixture folder, so the next open has a different path to put in the caption.
    fx::writeFileSet(other.path().toStdString(), fx::small());
    openThrough(QDir(other.path()).filePath(QStringLiteral("all_channel.dat")));
    EXPECT_TRUE(window->windowTitle().endsWith(
        QStringLiteral("[") + QDir::toNativeSeparators(QDir(other.path()).filePath(QStringLiteral("all_channel.dat")))
        + QStringLiteral("]")));
    // A single '[' shows the new path replaced the old one rather than being added beside it.
    EXPECT_EQ(window->windowTitle().count(QLatin1Char('[')), 1);
}

// The status bar shows the first profile; closing the window writes the profile file back even
// after it was deleted.
TEST_F(MainWindowTest, ShowsTheFirstProfileAndSavesProfilesOnExit)
{
    EXPECT_EQ(window->statusPanel(1), QStringLiteral("Profile : TEST Connection"));
    EXPECT_TRUE(window->statusPanel(2).startsWith(QStringLiteral("IP Address : ")));
    EXPECT_TRUE(window->statusPanel(2).endsWith(QStringLiteral(" / FTP Port : 21 / Telnet Port : 23")));
    EXPECT_EQ(find<QComboBox>(ids::profileCombo)->currentText(), QStringLiteral("TEST Connection"));
    const QString ini = QDir(home.path()).filePath(QStringLiteral("Profiles.ini"));
    // Removing the file first means its presence after close can only come from the close itself.
    ASSERT_TRUE(QFile::remove(ini));
    window->close();
    EXPECT_TRUE(QFile::exists(ini));
    EXPECT_TRUE(QDir(home.path()).exists(QStringLiteral("tmp")));
}

// On the satellite page the same status panels show satellite counts, with the last satellite of
// the opened set chosen.
TEST_F(MainWindowTest, ShowsTheLastSatelliteOfAnOpenedSet)
{
    openThrough(allChPath());
    find<QTabWidget>(ids::pageTabs)->setCurrentIndex(1);
    EXPECT_EQ(window->statusPanel(3), QStringLiteral("Satellites  : 3"));
    // Three satellites, index counted from zero, so the last one is index 2 and its name,
    // Hispasat, fills the name box.
    EXPECT_EQ(window->statusPanel(4), QStringLiteral("Sat.Index : 2"));
    EXPECT_EQ(window->statusPanel(5), QStringLiteral("Transponders : 0"));
    EXPECT_EQ(find<QLineEdit>(ids::satelliteName)->text(), QStringLiteral("Hispasat 30.0W"));
    EXPECT_EQ(find<QLineEdit>(ids::lnbFrequency)->text(), QStringLiteral("9750")); // its antenna record is shown
    // Back on the list page the bouquet counts return.
    find<QTabWidget>(ids::listTabs)->setCurrentIndex(0);
    // Back on the list page, with the first list tab chosen, panel 4 again counts the chosen
    // bouquet's items.
    find<QTabWidget>(ids::pageTabs)->setCurrentIndex(0);
    // The first bouquet comes up chosen with its items.
    EXPECT_EQ(window->statusPanel(4),
              QStringLiteral("Items in Bouquet : %1").arg(find<QTableView>(ids::bouquetItemList)->model()->rowCount()));
    EXPECT_EQ(find<QTableView>(ids::bouquetList)->selectionModel()->selectedRows().value(0).row(), 0);

    // A set without DVBS.dat leaves nothing of the earlier satellites.
    QTemporaryDir lone;
    // Only all_channel.dat is copied, so this second open has no satellite file to read.
    QFile::copy(allChPath(), QDir(lone.path()).filePath(QStringLiteral("all_channel.dat")));
    openThrough(QDir(lone.path()).filePath(QStringLiteral("all_channel.dat")));
    find<QTabWidget>(ids::pageTabs)->setCurrentIndex(1);
    // The satellite view is emptied rather than keeping the satellites of the earlier set.
    EXPECT_EQ(window->statusPanel(3), QStringLiteral("Satellites  : 0"));
    EXPECT_EQ(find<QLineEdit>(ids::satelliteName)->text(), QStringLiteral(""));
}

// Renaming a satellite on the satellite page rebuilds the filter choices on the list page, keeping
// the choice unless the chosen satellite itself was renamed.
TEST_F(MainWindowTest, TheSatelliteFilterFollowsTheSatelliteNames)
{
    openThrough(allChPath());
    auto *sats = find<QComboBox>(ids::satelliteFilter);
    auto choices = [sats] {
        QStringList out;
        for (int i = 0; i < sats->count(); ++i)
            out << sats->itemText(i);
        return out;
    };
    // Goes to the satellite page, picks a satellite row, edits its name, presses update and comes
    // back to the list page.
    auto rename = [this](int satellite, const QString &name) {
        find<QTabWidget>(ids::pageTabs)->setCurrentIndex(1);
        WidgetDriver::clickRow(find<QListView>(ids::satelliteList), satellite);
        find<QLineEdit>(ids::satelliteName)->setText(name);
        QTest::mouseClick(find<QWidget>(ids::updateSatelliteButton), Qt::LeftButton, {},
                          find<QWidget>(ids::updateSatelliteButton)->rect().center());
        find<QTabWidget>(ids::pageTabs)->setCurrentIndex(0);
    };
    // Index 2 is Hotbird, after the "all" entry and Astra; one fixture service is on it.
    sats->setCurrentIndex(2);
    ASSERT_EQ(sats->currentText(), QStringLiteral("Hotbird 13.0E"));
    ASSERT_EQ(services()->rowCount(), 1);

    // Another satellite renamed: the choice stays, with its services.
    rename(0, QStringLiteral("Astra 1KR"));
    EXPECT_EQ(choices(),
              QStringList({QStringLiteral("- All Satellites -"), QStringLiteral("Astra 1KR"),
                           QStringLiteral("Hotbird 13.0E"), QStringLiteral("Hispasat 30.0W")}));
    EXPECT_EQ(sats->currentText(), QStringLiteral("Hotbird 13.0E"));
    EXPECT_EQ(services()->rowCount(), 1);
    // The new name chooses its services.
    sats->setCurrentIndex(1);
    // Astra, now named "Astra 1KR", carries four of the five services, and column 3 shows the new
    // name.
    EXPECT_EQ(services()->rowCount(), 4);
    EXPECT_EQ(cell(0, 3), QStringLiteral("Astra 1KR"));

    // The chosen satellite renamed: every satellite is shown again.
    rename(0, QStringLiteral("Astra 19.2E"));
    EXPECT_EQ(choices(),
              QStringList({QStringLiteral("- All Satellites -"), QStringLiteral("Astra 19.2E"),
                           QStringLiteral("Hotbird 13.0E"), QStringLiteral("Hispasat 30.0W")}));
    EXPECT_EQ(sats->currentText(), QStringLiteral("- All Satellites -"));
    EXPECT_EQ(services()->rowCount(), 5);
    EXPECT_TRUE(prompter->messages.empty());
}

// Satellite, type and HD filters combine, header clicks sort, and typing into the search box moves
// to the first name that begins with the typed text.
TEST_F(MainWindowTest, FiltersSortAndSearch)
{
    openThrough(allChPath());
    auto *sats = find<QComboBox>(ids::satelliteFilter);
    auto *types = find<QComboBox>(ids::typeFilter);
    sats->setCurrentIndex(1);
    // Astra and TV together leave three services.
    types->setCurrentIndex(1); // TV
    ASSERT_EQ(services()->rowCount(), 3);
    EXPECT_EQ(cell(2, 0), QString::fromUtf8("Canal\u00e9 \u20acuro"));
    types->setCurrentIndex(2);
    EXPECT_EQ(services()->rowCount(), 1);

    // The HD box shows the HD services whatever the satellite and type choices are, two here;
    // unchecking it brings back the one row of the other two filters.
    find<QCheckBox>(ids::onlyHdCheck)->setChecked(true); // HD of every satellite and type
    EXPECT_EQ(services()->rowCount(), 2);
    find<QCheckBox>(ids::onlyHdCheck)->setChecked(false);
    EXPECT_EQ(services()->rowCount(), 1);
    sats->setCurrentIndex(0);
    types->setCurrentIndex(0);
    EXPECT_EQ(services()->rowCount(), 5);

    // Each header click sorts in the order opposite to the last one.
    auto *header = serviceList()->horizontalHeader();
    // Five pixels inside the section's left edge, so the click lands in the frequency column's
    // header and not on its border.
    const int freqX = header->sectionViewportPosition(4) + 5;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(freqX, 5));
    // The first click puts the highest frequency, 12603, first and 10992 last; the second click
    // reverses that.
    EXPECT_EQ(cell(0, 4), QStringLiteral("12603"));
    EXPECT_EQ(cell(4, 4), QStringLiteral("10992"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(freqX, 5));
    EXPECT_EQ(cell(0, 4), QStringLiteral("10992"));
    // A filter drops the sort.
    types->setCurrentIndex(1);
    types->setCurrentIndex(0);
    // Changing a filter and setting it back shows the services in loaded order again, with no sort
    // applied.
    EXPECT_EQ(cell(0, 0), QStringLiteral("Das Erste HD"));

    auto *search = find<QLineEdit>(ids::serviceSearch);
    // "zd" matches ZDF HD, shown row 1, which becomes current.
    QTest::keyClicks(search, QStringLiteral("zd"));
    ASSERT_TRUE(serviceList()->currentIndex().isValid());
    EXPECT_EQ(serviceList()->currentIndex().row(), 1);
    QTest::keyClicks(search, QStringLiteral("x")); // nothing begins so: the selection stays
    EXPECT_EQ(serviceList()->currentIndex().row(), 1);
}

// Hovering a row shows a channel tip for it, leaving the row or the list hides the tip, the right
// button opens the service popup, and a drag carries row numbers.
TEST_F(MainWindowTest, ChannelTipPopupAndDrag)
{
    openThrough(allChPath());
    auto *page = window->findChild<OrganizeListPage *>();
    auto *viewport = serviceList()->viewport();
    const QPoint row1 = serviceList()->visualRect(services()->index(1, 0)).center();
    QTest::mouseMove(viewport, row1);
    // listTipRow counts from one, so shown row 1 reports 2; the tip text uses CRLF line ends.
    EXPECT_EQ(page->listTipRow(), 2);
    EXPECT_EQ(page->listTip()->title(), QStringLiteral("Channel Info"));
    EXPECT_EQ(
        page->listTip()->tipText(),
        QStringLiteral("ZDF HD\r\n------------------\r\nHD Ch.\r\nScrambled Ch.\r\nValid Ch.\r\n------------------"));
    EXPECT_EQ(page->listTip()->target(), viewport);
    // Below the last row the tip goes.
    QTest::mouseMove(viewport, QPoint(10, viewport->height() - 3));
    EXPECT_EQ(page->listTipRow(), 0);
    EXPECT_EQ(page->listTip()->target(), nullptr);
    // Leaving the list and coming back to the same row shows it again.
    QTest::mouseMove(viewport, row1);
    ASSERT_EQ(page->listTip()->target(), viewport);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport, &leave);
    EXPECT_EQ(page->listTip()->target(), nullptr);
    // Coming back six pixels off the earlier point, on the same row, still shows the tip again
    // after the Leave event.
    QTest::mouseMove(viewport, row1 + QPoint(6, 0));
    EXPECT_EQ(page->listTipRow(), 2);
    EXPECT_EQ(page->listTip()->target(), viewport);

    // A right-button release opens the service popup, a left one does not.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, row1);
    EXPECT_FALSE(page->servicePanel()->serviceMenu()->isVisible());
    QTest::mouseClick(viewport, Qt::RightButton, {}, row1);
    EXPECT_TRUE(page->servicePanel()->serviceMenu()->isVisible());
    QStringList items;
    for (auto *a : page->servicePanel()->serviceMenu()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : QString(a->objectName() + QLatin1Char(' ') + a->text()));
    EXPECT_EQ(items,
              QStringList({QStringLiteral("D3_1 LOCK"), QStringLiteral("D3_2 UnLOCK"), QStringLiteral("-"),
                           QStringLiteral("D3_3 Insert HD Flag"), QStringLiteral("D3_4 Remove HD Flag"),
                           QStringLiteral("-"), QStringLiteral("D3_0 Edit")}));
    page->servicePanel()->serviceMenu()->close();

    // A drag carries the row numbers of the selected services.
    serviceList()->selectRow(3);
    serviceList()->selectionModel()->select(services()->index(0, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    std::unique_ptr<QMimeData> mime(services()->mimeData(serviceList()->selectionModel()->selectedIndexes()));
    // The mime data lists one-based positions in the loaded service table, ascending, each ending
    // in a newline: rows 3 and 0 give "1\n4\n" whatever order they were selected in.
    EXPECT_EQ(mime->data(QString::fromLatin1(ServiceTableModel::kMimeType)), "1\n4\n");
}

// A save writes back the loaded images byte for byte, leaves other files of the target folder
// alone, and writes only the files the set was loaded from.
TEST_F(MainWindowTest, SavesExactlyTheLoadedImages)
{
    // With the old antenna layout the saved antenna_list.dat is expected to be the upgraded image,
    // built below with antenna::upgradeLayout.
    set.oldAntennaLayout = true;
    fx::writeFileSet(dir.path().toStdString(), set);
    // genre.dat sits in the source folder, but the check below shows the save does not copy it.
    QFile::copy(allChPath(), dir.filePath(QStringLiteral("genre.dat")));
    openThrough(allChPath());
    ASSERT_TRUE(prompter->messages.empty());

    QTemporaryDir out;
    // An unrelated file in the target folder, which the save must leave as it is.
    writeFile(QDir(out.path()).filePath(QStringLiteral("DVBT.dat")), "keep me");
    saveInto(out.path());
    EXPECT_EQ(prompter->dialogTitles.last(), QStringLiteral("Select Location"));
    EXPECT_EQ(prompter->lastFileName, QStringLiteral("Name is not used"));
    EXPECT_TRUE(prompter->messages.empty());
    EXPECT_EQ(readFile(QDir(out.path()).filePath(QStringLiteral("all_channel.dat"))),
              bytesOf(fx::buildAllChannel(set)));
    EXPECT_EQ(readFile(QDir(out.path()).filePath(QStringLiteral("DVBS.dat"))), bytesOf(fx::buildDvbs(set)));
    auto upgraded = fx::buildAntenna(set);
    antenna::upgradeLayout(upgraded);
    EXPECT_EQ(readFile(QDir(out.path()).filePath(QStringLiteral("antenna_list.dat"))), bytesOf(upgraded));
    EXPECT_EQ(readFile(QDir(out.path()).filePath(QStringLiteral("DVBT.dat"))), "keep me");
    EXPECT_FALSE(QFile::exists(QDir(out.path()).filePath(QStringLiteral("genre.dat"))));
    EXPECT_FALSE(QFile::exists(QDir(out.path()).filePath(QStringLiteral("Name is not used"))));

    // A set of all_channel.dat alone saves all_channel.dat alone.
    QTemporaryDir lone, out2;
    // A folder with only all_channel.dat, so the save must write no satellite or antenna file.
    QFile::copy(allChPath(), QDir(lone.path()).filePath(QStringLiteral("all_channel.dat")));
    openThrough(QDir(lone.path()).filePath(QStringLiteral("all_channel.dat")));
    saveInto(out2.path());
    EXPECT_EQ(QDir(out2.path()).entryList(QDir::Files), QStringList({QStringLiteral("all_channel.dat")}));
}

// Each broken folder is turned away with one message, while the caption and the five shown
// services of the set loaded earlier stay.
TEST_F(MainWindowTest, RefusedSetsLeaveTheLoadedOneInPlace)
{
    openThrough(allChPath());
    const QString caption = window->windowTitle();
    const QByteArray allCh = readFile(allChPath());

    struct Case {
        const char *what;
        std::function<void(const QDir &)> make;
        const char *title;
        QString text;
        Prompter::Icon icon;
        // When set, the message must end with a blank line and then this native path.
        QString file; // the path the message ends with; empty: none
    };
    QTemporaryDir bad;
    const QDir b(bad.path());
    auto oldVersion = allCh;
    // The first byte of all_channel.dat set to 5 makes the open report that versions below 6 are
    // not read.
    oldVersion[0] = 5;
    const QString allChHere = QDir::toNativeSeparators(b.filePath(QStringLiteral("all_channel.dat")));
    const Case cases[] = {
        {"empty DVBS.dat",
         [&](const QDir &d) {
             writeFile(d.filePath(QStringLiteral("all_channel.dat")), allCh);
             writeFile(d.filePath(QStringLiteral("DVBS.dat")), "");
         },
         "Failure",
         QStringLiteral("Error occured: Empty file !!!\r\n\r\n")
             + QDir::toNativeSeparators(b.filePath(QStringLiteral("DVBS.dat"))),
         Prompter::Icon::Exclamation, QDir::toNativeSeparators(b.filePath(QStringLiteral("DVBS.dat")))},
        {"version 5", [&](const QDir &d) { writeFile(d.filePath(QStringLiteral("all_channel.dat")), oldVersion); },
         "Kestrovan", QStringLiteral("Version < 6 is not supported\r\n\r\n") + allChHere, Prompter::Icon::None,
         allChHere},
        {"too short",
         [&](const QDir &d) { writeFile(d.filePath(QStringLiteral("all_channel.dat")), allCh.left(1000)); }, "Failure",
         QStringLiteral("too short"), Prompter::Icon::Exclamation, allChHere},
        {"no all_channel.dat", [&](const QDir &d) { QFile::remove(d.filePath(QStringLiteral("all_channel.dat"))); },
         "Failure", QStringLiteral("There is no all_channel.dat"), Prompter::Icon::Exclamation, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied before each case, so no file of an earlier case reaches the next
        // one.
        for (const auto &f : b.entryList(QDir::Files))
            QFile::remove(b.filePath(f));
        c.make(b);
        prompter->messages.clear();
        openThrough(b.filePath(QStringLiteral("all_channel.dat")));
        // Exactly one message per refused folder, with the case's title, text and icon.
        ASSERT_EQ(prompter->messages.size(), 1u);
        EXPECT_EQ(prompter->messages[0].title, QString::fromUtf8(c.title));
        EXPECT_TRUE(prompter->messages[0].text.contains(c.text)) << prompter->messages[0].text.toStdString();
        EXPECT_EQ(prompter->messages[0].icon, c.icon);
        if (!c.file.isEmpty()) {
            EXPECT_TRUE(prompter->messages[0].text.endsWith(QStringLiteral("\r\n\r\n") + c.file))
                << prompter->messages[0].text.toStdString();
        }
        EXPECT_EQ(window->windowTitle(), caption);
        EXPECT_EQ(services()->rowCount(), 5);
    }

    // A cancelled dialog changes nothing and says nothing.
    prompter->messages.clear();
    // An empty path is a cancelled dialog: no message and no change to the list.
    openThrough(QString());
    EXPECT_TRUE(prompter->messages.empty());
    EXPECT_EQ(services()->rowCount(), 5);

    // Saving into a folder that cannot be written says so.
    saveInto(dir.filePath(QStringLiteral("no/such/folder")));
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Kestrovan"));
}

// Saves two pictures of the window with the largest fixture, at a roomy size and at the minimum
// size, into the build folder.
TEST_F(MainWindowTest, Screenshot)
{
    set = fx::maximal();
    fx::writeFileSet(dir.path().toStdString(), set);
    openThrough(allChPath());
    window->resize(1180, 760);
    // The wait lets the resize and layout settle before the window is grabbed.
    QTest::qWait(50);
    const QString path = QStringLiteral(KESTROVAN_BUILD_DIR "/main-window.png");
    EXPECT_TRUE(window->grab().save(path));
    window->resize(MainWindow::kMinimumSize);
    QTest::qWait(50);
    EXPECT_TRUE(window->grab().save(QStringLiteral(KESTROVAN_BUILD_DIR "/main-window-min.png")));
}

// Two chosen services stay selected, with ZDF HD current, through every header sort; a filter
// keeps only those it still shows.
TEST_F(MainWindowTest, TheSelectionStaysOnItsServicesThroughEverySortAndFilter)
{
    openThrough(allChPath());
    auto selectedNames = [this] {
        QStringList names;
        for (const auto &index : serviceList()->selectionModel()->selectedRows())
            names << index.data().toString();
        names.sort();
        return names;
    };
    // Finds a shown row by name, or -1 when no shown row has it.
    auto rowOf = [this](const QString &name) {
        for (int r = 0; r < services()->rowCount(); ++r)
            if (cell(r, 0) == name)
                return r;
        return -1;
    };
    serviceList()->selectionModel()->setCurrentIndex(services()->index(rowOf(QStringLiteral("ZDF HD")), 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    serviceList()->selectionModel()->select(services()->index(rowOf(QStringLiteral("Bayern 3")), 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QStringList chosen = {QStringLiteral("Bayern 3"), QStringLiteral("ZDF HD")};
    ASSERT_EQ(selectedNames(), chosen);

    auto *header = serviceList()->horizontalHeader();
    // Column 0 twice gives both sort orders on names; the other columns each sort once, in turn.
    for (int column : {0, 0, 4, 3, 15, 9}) {
        SCOPED_TRACE(column);
        // The click is made at half the header's height and five pixels inside the section's left
        // edge.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        EXPECT_EQ(selectedNames(), chosen);
        EXPECT_EQ(serviceList()->currentIndex().data().toString(), QStringLiteral("ZDF HD"));
        // A drag carries the chosen services, wherever the sort put them.
        std::unique_ptr<QMimeData> mime(services()->mimeData(serviceList()->selectionModel()->selectedIndexes()));
        const auto rowNumbers = mime->data(QString::fromLatin1(ServiceTableModel::kMimeType)).split('\n');
        QStringList dragged;
        for (const auto &rowNumber : rowNumbers)
            if (!rowNumber.isEmpty())
                dragged << nameText(document().set()->services.rows()[rowNumber.toUInt() - 1].name);
        dragged.sort();
        EXPECT_EQ(dragged, chosen);
    }

    // A filter keeps the chosen services that it still shows.
    find<QComboBox>(ids::typeFilter)->setCurrentText(QStringLiteral("TV"));
    EXPECT_EQ(selectedNames(), QStringList({QStringLiteral("ZDF HD")}));
    EXPECT_EQ(serviceList()->currentIndex().data().toString(), QStringLiteral("ZDF HD"));
    find<QComboBox>(ids::typeFilter)->setCurrentText(QStringLiteral("- All Types -"));
    // Going back to all types does not restore Bayern 3 to the selection.
    EXPECT_EQ(selectedNames(), QStringList({QStringLiteral("ZDF HD")}));
}

// When one file cannot be written, the save reports it and leaves the files that were already in
// the target folder untouched.
TEST_F(MainWindowTest, ASaveThatCannotWriteEveryFileLeavesEveryTargetAsItWas)
{
    openThrough(allChPath());
    QTemporaryDir out;
    const QDir folder(out.path());
    writeFile(folder.filePath(QStringLiteral("all_channel.dat")), "the old set");
    writeFile(folder.filePath(QStringLiteral("antenna_list.dat")), "the old antennas");
    // A directory named DVBS.dat stands where the file would go, so writing it fails.
    ASSERT_TRUE(folder.mkdir(QStringLiteral("DVBS.dat"))); // written last, and cannot be
    saveInto(out.path());

    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_TRUE(prompter->messages[0].text.contains(QStringLiteral("DVBS.dat")));
    EXPECT_TRUE(prompter->messages[0].text.contains(QStringLiteral("Nothing was saved.")));
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("all_channel.dat"))), "the old set");
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("antenna_list.dat"))), "the old antennas");
    // QDir::Files leaves the DVBS.dat directory out of the listing, so only the two old files
    // count.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("all_channel.dat"),
                           QStringLiteral("antenna_list.dat")})); // no half-written file left

    // With room for all of them, the set is saved whole.
    ASSERT_TRUE(folder.rmdir(QStringLiteral("DVBS.dat")));
    saveInto(out.path());
    // The message list is not cleared, so a count still of one means the second save reported
    // nothing.
    EXPECT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("DVBS.dat"))), bytesOf(fx::buildDvbs(set)));
}

// A save cut off between its renames: the next open of the folder puts
// the rest in place, says so, and shows the saved set.
TEST_F(MainWindowTest, AnOpenCompletesASaveThatWasCutOff)
{
    // The window never opened anything here; the folder holds the fixture set until cutOffSave
    // writes the new files beside it.
    QTemporaryDir out;
    auto saved = set;
    saved.satellites[0].name = "Saved";
    const auto prepared = cutOffSave(out.path(), saved);
    ASSERT_TRUE(prepared);
    // The first rename is for all_channel.dat; doing it by hand stands for a save that got that
    // far.
    const auto &[written, target] = prepared->renames.first(); // all_channel.dat made it
    // The old target is removed first so the rename can take its name.
    ASSERT_TRUE(QFile::remove(QDir(out.path()).filePath(target)));
    ASSERT_TRUE(QFile::rename(QDir(out.path()).filePath(written), QDir(out.path()).filePath(target)));

    openThrough(QDir(out.path()).filePath(QStringLiteral("all_channel.dat")));
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Kestrovan"));
    // The open carries out the two renames left, names their targets, and then shows the saved
    // set.
    EXPECT_TRUE(prompter->messages[0].text.startsWith(
        QStringLiteral("The last save into this folder was cut off before all its files were in place. It has now been "
        "completed: antenna_list.dat, DVBS.dat.")))
        << prompter->messages[0].text.toStdString();
    EXPECT_EQ(window->fileSet()->satellites.satellites[0].name, "Saved");
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files),
              QStringList(
                  {QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat"), QStringLiteral("DVBS.dat")}));
}

// A save cut off after two of its renames, whose last written file is then
// gone (removed by hand as an odd-named leftover): the open puts nothing
// more in place, says which file of the folder is of which save, and shows
// the files as they lie, the new bouquets beside the old satellites.
TEST_F(MainWindowTest, AnOpenOfACutOffSaveWithAFileGoneSaysWhichSaveEachFileIsOf)
{
    QTemporaryDir out;
    auto saved = set;
    saved.satellites[0].name = "Saved";
    saved.bouquets[0].name = "Saved";
    const auto prepared = cutOffSave(out.path(), saved);
    ASSERT_TRUE(prepared);
    const QDir folder(out.path());
    // The save has three renames, in the order all_channel.dat, antenna_list.dat, DVBS.dat.
    ASSERT_EQ(prepared->renames.size(), 3);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(QFile::remove(folder.filePath(prepared->renames[i].second))
                    && QFile::rename(folder.filePath(prepared->renames[i].first),
                                     folder.filePath(prepared->renames[i].second)));
    // The third written file is deleted, so the last rename has nothing left to move.
    ASSERT_TRUE(QFile::remove(folder.filePath(prepared->renames[2].first)));

    openThrough(folder.filePath(QStringLiteral("all_channel.dat")));
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].text,
              QStringLiteral("The last save into this folder was cut off before all its files were in place. It could "
                             "not be completed: its DVBS.dat is no longer in the folder. Before it was cut off, it had "
                             "put its all_channel.dat, antenna_list.dat in place, and the files they replaced are "
                             "gone: the folder now holds files of two saves, that save's all_channel.dat, "
                             "antenna_list.dat, and the DVBS.dat from before it.\r\n\r\n")
                  + QDir::toNativeSeparators(out.path()));
    ASSERT_NE(window->fileSet(), nullptr);
    // all_channel.dat is of the saved set while DVBS.dat is still the fixture's, so the first
    // satellite keeps its old name.
    EXPECT_EQ(bytesOf(window->fileSet()->allCh), bytesOf(fx::buildAllChannel(saved)));
    EXPECT_EQ(bytesOf(window->fileSet()->dvbs), bytesOf(fx::buildDvbs(set)));
    EXPECT_EQ(window->fileSet()->satellites.satellites[0].name, set.satellites[0].name);
    // The listing includes hidden files, and only the three data files are left in the folder.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden),
              QStringList(
                  {QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat"), QStringLiteral("DVBS.dat")}));
}

// A save cut off before its renames, then DVBS.dat removed from the
// folder: nothing stands in the way of the saved DVBS.dat, so the open
// puts it in place with the rest, says so, and shows the saved set whole.
TEST_F(MainWindowTest, AnOpenPutsTheSavedFileInPlaceOfOneRemovedAfterTheCut)
{
    QTemporaryDir out;
    auto saved = set;
    saved.satellites[0].name = "Saved";
    // cutOffSave leaves all three renames to be done; none is carried out here.
    ASSERT_TRUE(cutOffSave(out.path(), saved));
    const QDir folder(out.path());
    // With DVBS.dat gone, no old file stands in the way of the saved one.
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("DVBS.dat"))));

    openThrough(folder.filePath(QStringLiteral("all_channel.dat")));
    ASSERT_EQ(prompter->messages.size(), 1u);
    // All three files are named as put in place, DVBS.dat too, even though it had no old file to
    // replace.
    EXPECT_EQ(prompter->messages[0].text,
              QStringLiteral("The last save into this folder was cut off before all its files were in place. It has "
                             "now been completed: all_channel.dat, antenna_list.dat, DVBS.dat.\r\n\r\n")
                  + QDir::toNativeSeparators(out.path()));
    ASSERT_NE(window->fileSet(), nullptr);
    EXPECT_EQ(bytesOf(window->fileSet()->dvbs), bytesOf(fx::buildDvbs(saved)));
    EXPECT_EQ(window->fileSet()->satellites.satellites[0].name, "Saved");
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden),
              QStringList(
                  {QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat"), QStringLiteral("DVBS.dat")}));
}

// An open of a folder while another Kestrovan's save into it holds it, its
// record in place: the window says that a save is running and keeps the
// set it shows; the save's files stay as they are. Once the save lets the
// folder go, the folder opens.
TEST_F(MainWindowTest, AnOpenWhileASaveIsRunningKeepsTheShownSet)
{
    openThrough(allChPath());
    const QString shownTitle = window->windowTitle();
    QTemporaryDir out;
    auto saved = set;
    saved.satellites[0].name = "Saved";
    ASSERT_TRUE(cutOffSave(out.path(), saved));
    const QStringList files = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
    // The listing includes hidden files so the save record written by cutOffSave shows up.
    ASSERT_TRUE(files.contains(kSaveRecord));

    // Restores the folder wait limit and closes the descriptor when the test ends, also when an
    // ASSERT returns early.
    struct HeldFolder {
        int fd;
        // The default member initializer reads the limit before it is shortened below, so the
        // destructor puts back the value from before the test.
        std::chrono::milliseconds limit = folderWaitLimit();
        ~HeldFolder()
        {
            setFolderWaitLimit(limit);
            if (fd >= 0)
                ::close(fd);
        }
    } held{::open(QFile::encodeName(out.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    ASSERT_GE(held.fd, 0);
    // An exclusive flock on the folder's own descriptor holds the folder for as long as the
    // descriptor is open.
    ASSERT_EQ(::flock(held.fd, LOCK_EX), 0);
    // A short wait makes the open give up after 200 ms instead of waiting for the default time.
    setFolderWaitLimit(std::chrono::milliseconds(200));

    prompter->messages.clear();
    openThrough(QDir(out.path()).filePath(QStringLiteral("all_channel.dat")));
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_EQ(prompter->messages[0].text,
              QStringLiteral("A save into this folder, or another open of it, is running right now. Nothing was "
                             "opened, and what was loaded before stays; open the folder again once it has finished."
                             "\r\n\r\n")
                  + QDir::toNativeSeparators(out.path()));
    EXPECT_EQ(window->fileSet()->satellites.satellites[0].name, set.satellites[0].name);
    EXPECT_EQ(window->windowTitle(), shownTitle);
    // The listing is unchanged, so the refused open touched neither the save's files nor its
    // record.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), files);

    ::close(held.fd);
    // Marking the descriptor closed keeps the destructor from closing it a second time.
    held.fd = -1;
    prompter->messages.clear();
    openThrough(QDir(out.path()).filePath(QStringLiteral("all_channel.dat")));
    // With the lock released the same open goes through and shows the saved set.
    EXPECT_EQ(window->fileSet()->satellites.satellites[0].name, "Saved");
}

// On Linux, writes to /dev/full fail for lack of space; the test is skipped where the device is
// missing.
TEST(FileSet, AFullDiskIsReportedAsSuch)
{
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "/dev/full is not here";
    QString error;
    // The 100000-byte image gives the write enough bytes to reach the device and fail.
    EXPECT_FALSE(writeImage(full, ByteImage(std::size_t(100000)), &error));
    EXPECT_EQ(error, QStringLiteral("The disk is full."));
}

// At the smallest size every caption, button and chosen item can be read
// whole; only the status panels may cut their text, and then show it whole
// as their tip. The pictures are for a look.
TEST_F(MainWindowTest, EveryTextReadsWholeAtTheSmallestSize)
{
    // On each page, and on each list tab of the first page, every visible widget is checked
    // against its own text.
    openThrough(allChPath());
    window->resize(MainWindow::kMinimumSize);
    auto *pages = find<QTabWidget>(ids::pageTabs);
    auto *inner = find<QTabWidget>(ids::listTabs);
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        // Only the first page has list tabs to walk through; the other pages are checked once
        // each.
        for (int tab = 0; tab < (page == 0 ? inner->count() : 1); ++tab) {
            inner->setCurrentIndex(tab);
            // Events are processed so the layout of the newly shown tab is in place before widths
            // are read.
            QApplication::processEvents();
            SCOPED_TRACE(QStringLiteral("page %1 tab %2").arg(page).arg(tab).toStdString());
            for (auto *w : window->findChildren<QWidget *>()) {
                if (!w->isVisible() || w->isWindow())
                    continue;
                // Widgets without an object name are named in the trace by their class.
                const auto name = (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                             : w->objectName())
                                      .toStdString();
                // Plain labels without word wrap must be at least as wide as their text; elided
                // labels are checked on their own below.
                if (auto *label = qobject_cast<QLabel *>(w); label && !qobject_cast<ElidedLabel *>(w)) {
                    if (!label->text().isEmpty() && !label->wordWrap()) {
                        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                            << name << " " << label->text().toStdString();
                    }
                } else if (auto *elided = qobject_cast<ElidedLabel *>(w)) {
                    // An elided label carries a tip exactly when it cut its text.
                    EXPECT_EQ(elided->toolTip().isEmpty(), !elided->isElided()) << name;
                } else if (qobject_cast<QAbstractButton *>(w)) {
                    // Buttons must be at least as wide as their minimum size hint asks.
                    EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name;
                } else if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->isEnabled()) {
                    // Enabled combo boxes must be 20 pixels wider than their current text.
                    EXPECT_GE(combo->width(), combo->fontMetrics().horizontalAdvance(combo->currentText()) + 20)
                        << name << " " << combo->currentText().toStdString();
                }
            }
            // The picture of each page and tab is saved under the build folder, named by page and
            // tab number.
            window->grab().save(QStringLiteral(KESTROVAN_BUILD_DIR "/smallest_%1_%2.png").arg(page).arg(tab));
        }
    }
}
