// The developer tab: there only when asked for, and none of its aids
// changes the loaded images.
#include "core/developer_aids.h"
#include "fake_prompter.h"
#include "services/service_model.h"
#include "tests/fixtures/fixture.h"
#include "tests/support/qt_helpers.h"
#include "ui/control_ids.h"
#include "ui/developer/developer_page.h"
#include "ui/main_window.h"
#include "ui/lists/organize_page.h"
#include "ui/satellites/satellite_page.h"
#include "ui/services/service_list_panel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace kestrovan;
namespace fx = kestrovan::fixture;

namespace {

// The second satellite is the one the filter test narrows to, and a
// service carries the third one's name. Its antenna record differs from
// the others.
fx::Set developerSet()
{
    // Three satellites get two, two and one services in that order, so rows 0 to 4 of the full
    // list are the services in this order. Only the fourth service gets a second argument; the
    // copy test expects it, alone, listed as Radio, while the others show TV.
    auto set = fx::threeSatellites(
        {{fx::namedService("Das Erste"), fx::namedService("ZDF")}, {fx::namedService("Eins"), fx::namedService("Zwei", 2)}, {fx::namedService("Westsat")}});
    set.noiseSeed = 11;
    // Only the record at index 1 is changed. The antenna-record click test reads these four values
    // back from row 1 as the texts noted beside them.
    auto &antenna = set.satellites[1].antenna;
    antenna.lnbType = 9; // "USER DEF."
    antenna.lnbFreq = 10600;
    antenna.motor = 2; // "USALS"
    antenna.diseqc = 25; // "SW42-DISH1"
    return set;
}

// Holds the switch for the developer tab for one scope. The destructor unsets the variable rather
// than restoring it, so any value it had before the test is gone afterwards.
struct DeveloperEnvironment {
    explicit DeveloperEnvironment(const QByteArray &value) { qputenv("KESTROVAN_DEVELOPER", value); }
    ~DeveloperEnvironment() { qunsetenv("KESTROVAN_DEVELOPER"); }
};

// Each test builds a fresh window over a freshly written set. It keeps the bytes of the three
// loaded images so that every test can end by proving that nothing it did reached them.
class DeveloperPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The raw pointer is kept while ownership moves into the window. It stays valid only as
        // long as `window` lives, and it lets the tests read the messages the window would have
        // shown.
        auto p = std::make_unique<test::FakePrompter>();
        prompter = p.get();
        window = std::make_unique<MainWindow>(std::move(p));
        // The window is shown so that widgets get real geometry: the mouse clicks aim at rectangle
        // centres, and the width checks need laid-out lists.
        window->show();
        set = developerSet();
        // The fixture files are written into the temporary folder and loaded from there, the same
        // way a user's folder is.
        fx::writeFileSet(dir.path().toStdString(), set);
        ASSERT_TRUE(window->loadFolder(dir.path(), dir.filePath(QStringLiteral("all_channel.dat"))));
        // Non-null only because the `developer` member set the variable to "1" before `SetUp`
        // built the window.
        ASSERT_NE(window->developerPage(), nullptr);
        // The baseline for every closing `snapshot() == images` check.
        images = snapshot();
    }

    // A missing widget records a failure but still returns null. Callers that go on to use the
    // pointer must check it themselves, as `click` and `clickItem` do with ASSERT.
    template <typename T>
    T *find(QAnyStringView name)
    {
        auto *w = window->findChild<T *>(name.toString());
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // An ASSERT in a void helper ends only the helper, not the test. The test goes on without the
    // click, with the failure already recorded.
    void click(QAnyStringView name)
    {
        auto *b = find<QAbstractButton>(name);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    // Gives an empty list when the widget is missing, so comparisons fail instead of crashing.
    QStringList items(QAnyStringView name)
    {
        QStringList out;
        auto *list = find<QListWidget>(name);
        for (int i = 0; list && i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // The row is scrolled into view first: for a row outside the viewport, `visualItemRect` lies
    // outside it and the click would land on another row or on nothing. Item views take mouse
    // events on their viewport, not on the list itself.
    void clickItem(QAnyStringView name, int row)
    {
        auto *list = find<QListWidget>(name);
        ASSERT_NE(list, nullptr);
        ASSERT_LT(row, list->count()) << name;
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    // Shows the developer tab with its inner page `page`.
    void showDeveloperPage(int page)
    {
        find<QTabWidget>(ids::pageTabs)->setCurrentWidget(window->developerPage());
        find<QTabWidget>("devTabs")->setCurrentIndex(page);
    }
    // Reads whichever kind of text widget carries the name. Any other widget type yields an empty
    // string, so an expectation fails rather than the test crashing.
    QString text(QAnyStringView name)
    {
        auto *w = window->findChild<QWidget *>(name.toString());
        EXPECT_NE(w, nullptr) << name;
        if (auto *label = qobject_cast<QLabel *>(w))
            return label->text();
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            return edit->text();
        if (auto *combo = qobject_cast<QComboBox *>(w))
            return combo->currentText();
        if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
            return plain->toPlainText();
        return {};
    }
    QTableView *serviceList() { return find<QTableView>(ids::serviceList); }
    ServiceTableModel *services() { return window->organizePage()->serviceModel(); }
    // Column 0 of every model row, top to bottom. This is what the list shows after its filters,
    // not the records in the image.
    QStringList names()
    {
        QStringList out;
        for (int r = 0; r < services()->rowCount(); ++r)
            out << services()->index(r, 0).data().toString();
        return out;
    }
    // ClearAndSelect with Rows replaces any earlier selection with the whole row, and also makes
    // that row current.
    void selectRow(int row)
    {
        serviceList()->selectionModel()->setCurrentIndex(services()->index(row, 0), QItemSelectionModel::ClearAndSelect
                                                                                     | QItemSelectionModel::Rows);
    }
    // The three images as they stand.
    QList<QByteArray> snapshot()
    {
        // The order is all_channel, DVBS, antenna. The dump test relies on it when it compares
        // `images[1]` and `images[2]` with the copied files.
        const auto *s = window->fileSet();
        return {test::bytesOf(s->allCh), test::bytesOf(s->dvbs), test::bytesOf(s->ant)};
    }

    // Declared first: it is built before the window, and it is destroyed after the window and the
    // temporary folder.
    DeveloperEnvironment developer{"1"};
    test::HomeFolder home;
    // The folder and the fixture files in it are removed when the fixture is destroyed.
    QTemporaryDir dir;
    // The fixture is kept so tests can compute expected offsets and flags from it with
    // `fx::services`.
    fx::Set set;
    test::FakePrompter *prompter = nullptr;
    std::unique_ptr<MainWindow> window;
    QList<QByteArray> images;
};

} // namespace

TEST(DeveloperTab, IsThereOnlyWhenAskedFor)
{
    // Only the exact value "1" turns the tab on. An empty value, "0" and "yes" must all leave it
    // out.
    for (const char *value : {"", "0", "yes", "1"}) {
        SCOPED_TRACE(value);
        const bool wanted = QByteArray(value) == "1";
        // Each pass sets its own value, and the object's destructor clears it before the next
        // pass.
        DeveloperEnvironment env(value);
        // The window is built while the variable holds this pass's value, so this checks what the
        // window decides at construction.
        MainWindow window(std::make_unique<test::FakePrompter>());
        auto *pages = window.findChild<QTabWidget *>(ids::pageTabs);
        ASSERT_NE(pages, nullptr);
        // One extra page tab, and no developer widget at all when the tab is off.
        EXPECT_EQ(pages->count(), wanted ? 4 : 3);
        EXPECT_EQ(window.developerPage() != nullptr, wanted);
        EXPECT_EQ(window.findChild<QTabWidget *>(QStringLiteral("devTabs")) != nullptr, wanted);
        for (QLatin1StringView button :
             {ids::developer::listSatellitesButton, ids::developer::satelliteFilterTestButton,
              ids::developer::dumpSatelliteFilesButton, ids::developer::copyServiceExtractButton,
              ids::developer::listAllChannelButton, ids::developer::readLamedbButton,
              ids::developer::restrictToFilterSatelliteButton})
            EXPECT_EQ(window.findChild<QAbstractButton *>(button) != nullptr, wanted) << button;
        for (QLatin1StringView list :
             {ids::developer::antennaRecords, ids::developer::providerRecords, ids::developer::transponderCounts,
              ids::developer::genreRecords, ids::developer::countryRecords, ids::developer::bouquetRecords,
              ids::developer::allRefEntries, ids::developer::satelliteTable, ids::developer::lamedbUnused,
              ids::developer::lamedbProviders})
            EXPECT_EQ(window.findChild<QListWidget *>(list) != nullptr, wanted) << list;
        EXPECT_EQ(window.findChild<QPlainTextEdit *>(ids::developer::lamedbText) != nullptr, wanted);
        EXPECT_EQ(window.findChild<QLabel *>(ids::developer::clickedIndex) != nullptr, wanted);
        // The developer tab is the fourth, at index 3. The button captions are checked as they
        // stand.
        if (wanted) {
            EXPECT_EQ(pages->tabText(3), QStringLiteral("Developer"));
            EXPECT_EQ(window.findChild<QAbstractButton *>(ids::developer::copyServiceExtractButton)->text(),
                      QStringLiteral("Clipboard"));
            EXPECT_EQ(window.findChild<QAbstractButton *>(ids::developer::dumpSatelliteFilesButton)->text(),
                      QStringLiteral("SNIMI"));
            EXPECT_EQ(window.findChild<QAbstractButton *>(ids::developer::restrictToFilterSatelliteButton)->text(),
                      QStringLiteral("Button14"));
        }
    }
}

TEST_F(DeveloperPageTest, ListsTheSatelliteTable)
{
    // Each satellite gives three lines: its name, a raw position and that position as text.
    // Worked: 192 reads as 19.2E, 0 as 0.0E, and -50 as 5.0W, so a negative value is west.
    click(ids::developer::listSatellitesButton);
    EXPECT_EQ(items(ids::developer::satelliteTable),
              QStringList({QStringLiteral("Astra 19.2E"), QStringLiteral("192"), QStringLiteral("19.2E"),
                           QStringLiteral("EUTELSAT W2 - Europe"), QStringLiteral("0"), QStringLiteral("0.0E"),
                           QStringLiteral("Westsat"), QStringLiteral("-50"), QStringLiteral("5.0W")}));
    // Still nine lines after a second click, so the list is emptied before it is filled, not
    // appended to.
    click(ids::developer::listSatellitesButton); // cleared first
    EXPECT_EQ(items(ids::developer::satelliteTable).size(), 9);
    EXPECT_EQ(snapshot(), images);
}

TEST_F(DeveloperPageTest, CopiesTheRowsAfterTheSelectedOne)
{
    // Row indices below depend on this order.
    ASSERT_EQ(names(),
              QStringList({QStringLiteral("Das Erste"), QStringLiteral("ZDF"), QStringLiteral("Eins"),
                           QStringLiteral("Zwei"), QStringLiteral("Westsat")}));
    // Sentinel text: if it is still there after a click, the button did not write the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // With no current row the clipboard is not touched at all.
    click(ids::developer::copyServiceExtractButton); // no row selected: nothing
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    // Row 1 is selected, and the copy holds rows 2 to 4 but not row 1. Each line ends in CR LF and
    // starts with the service's satellite index: 1, 1 and then 2 for the third satellite's
    // service.
    selectRow(1);
    click(ids::developer::copyServiceExtractButton);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("1 - -1 - Eins - TV\r\n1 - 0 - Zwei - Radio\r\n2 - -1 - Westsat - TV\r\n"));
    // With the last row selected there are no rows after it. The clipboard is still written, now
    // with an empty string rather than left as it was.
    selectRow(4);
    click(ids::developer::copyServiceExtractButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral(""));
    EXPECT_EQ(snapshot(), images);
}

// The row the filter test appends holds no record: dragging, locating and
// every entry of the service popup pass over it, and no image changes.
TEST_F(DeveloperPageTest, TheFilterTestRowHoldsNoRecordAndEveryServiceActionPassesOverIt)
{
    // Narrowing to the second satellite leaves its two services.
    auto *satellites = find<QComboBox>(ids::satelliteFilter);
    satellites->setCurrentText(QStringLiteral("EUTELSAT W2 - Europe"));
    ASSERT_EQ(names(), QStringList({QStringLiteral("Eins"), QStringLiteral("Zwei")}));
    // The filter-test button replaces the rows with a single row that carries the chosen
    // satellite's name and an empty key.
    click(ids::developer::satelliteFilterTestButton);
    ASSERT_EQ(names(), QStringList({QStringLiteral("EUTELSAT W2 - Europe")}));
    EXPECT_EQ(services()->index(0, int(ServiceColumn::ServiceKey)).data().toString(), QStringLiteral(""));
    selectRow(0);

    // Dragging carries nothing.
    EXPECT_FALSE(services()->flags(services()->index(0, 0)) & Qt::ItemIsDragEnabled);
    // The model's result is owned here and freed at the end of the scope.
    std::unique_ptr<QMimeData> mime(services()->mimeData(serviceList()->selectionModel()->selectedIndexes()));
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->data(QString::fromLatin1(ServiceTableModel::kMimeType)).isEmpty());
    // Nothing is selected for the service actions; locating never lands on it.
    auto *panel = window->organizePage()->servicePanel();
    // The view has row 0 selected, but the panel reports no services. Actions that work on the
    // selection therefore find nothing.
    EXPECT_TRUE(panel->selectedServices().empty());
    EXPECT_FALSE(panel->locate(services()->rowAt(0)->flag));

    // Each popup entry: no box, no dialog, no change.
    QStringList opened;
    // Each of the five service-menu entries is triggered on the test row.
    for (QLatin1StringView entry : {ids::lockAction, ids::unlockAction, ids::insertHdFlagAction,
                                    ids::removeHdFlagAction, ids::editServiceAction}) {
        SCOPED_TRACE(entry);
        auto *action = panel->serviceMenu()->findChild<QAction *>(QString::fromLatin1(entry));
        ASSERT_NE(action, nullptr);
        // An entry that opened a modal dialog would block `trigger` in the dialog's own event
        // loop. This timer fires inside that loop, records the dialog's name and closes it, so the
        // test cannot hang.
        QTimer::singleShot(200, [&] {
            if (auto *modal = QApplication::activeModalWidget()) {
                opened << modal->objectName();
                modal->close();
            }
        });
        action->trigger();
        // Non-modal dialogs do not block. Visible ones are found after the events have run,
        // recorded and closed.
        QApplication::processEvents();
        for (auto *w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(w) && w->isVisible()) {
                opened << w->objectName();
                w->close();
            }
        // Checked after each entry, so a failure points at the entry named by the trace.
        EXPECT_EQ(snapshot(), images);
    }
    // Names any dialog that did open, so the failure shows which.
    EXPECT_TRUE(opened.isEmpty()) << opened.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(prompter->messages.empty());
    EXPECT_EQ(names(), QStringList({QStringLiteral("EUTELSAT W2 - Europe")}));

    // A choice a service carries the name of shows no row.
    satellites->setCurrentText(QStringLiteral("Westsat"));
    click(ids::developer::satelliteFilterTestButton);
    EXPECT_EQ(services()->rowCount(), 0);
    // The next refill drops it.
    satellites->setCurrentText(QStringLiteral("EUTELSAT W2 - Europe"));
    click(ids::developer::satelliteFilterTestButton);
    satellites->setCurrentText(QStringLiteral("- All Satellites -"));
    EXPECT_EQ(services()->rowCount(), 5);
}

TEST_F(DeveloperPageTest, NarrowingToOneSatelliteKeepsEachRowWithItsRecord)
{
    // The restriction does not refill by itself, so the five rows shown stay.
    click(ids::developer::restrictToFilterSatelliteButton);
    // What shows stays until the list is filled again.
    EXPECT_EQ(services()->rowCount(), 5);
    auto *types = find<QComboBox>(ids::typeFilter);
    // Changing the type filter refills the list, and now only the second satellite's services come
    // back. "TV" keeps only the first of them.
    types->setCurrentText(QStringLiteral("TV"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("Eins")}));
    types->setCurrentText(QStringLiteral("- All Types -"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("Eins"), QStringLiteral("Zwei")}));
    // Row 1 of the narrowed list is the fourth service overall, index 3. Its offset and key
    // columns match that record, so rows are not renumbered by the narrowing. The key column shows
    // the flag as a signed 32-bit number.
    const auto infos = fx::services(set);
    EXPECT_EQ(services()->index(1, int(ServiceColumn::RecordOffset)).data().toString(),
              QString::number(infos[3].offset));
    EXPECT_EQ(services()->index(1, int(ServiceColumn::ServiceKey)).data().toString(),
              QString::number(static_cast<std::int32_t>(infos[3].flag)));
    EXPECT_EQ(snapshot(), images);

    // An edit of that record shows on its row.
    window->document().editChannels([&](ByteImage &allCh) {
        allCh.put8(infos[3].offset + allch::rec::name, 'X');
        Change change(Change::Services);
        change.records = {infos[3].offset};
        return EditResult::changed(change);
    });
    EXPECT_EQ(names(), QStringList({QStringLiteral("Eins"), QStringLiteral("Xwei")}));

    // A new set lifts the narrowing.
    ASSERT_TRUE(window->loadFolder(dir.path(), dir.filePath(QStringLiteral("all_channel.dat"))));
    EXPECT_EQ(services()->rowCount(), 5);
}

TEST_F(DeveloperPageTest, CopiesTheSatelliteFilesAsTheyStandIntoTheTestFolder)
{
    // The target folder does not exist before the first dump.
    const QString folder = QDir(home.tmp()).filePath(QStringLiteral("test"));
    EXPECT_FALSE(QDir(folder).exists());
    // Two dumps in a row: the second overwrites, and the folder still holds just the two files.
    click(ids::developer::dumpSatelliteFilesButton);
    click(ids::developer::dumpSatelliteFilesButton);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("DVBS.dat"), QStringLiteral("antenna_list.dat")}));
    // Byte for byte the loaded images: `images[2]` is the antenna file and `images[1]` is
    // DVBS.dat.
    EXPECT_EQ(test::readFile(QDir(folder).filePath(QStringLiteral("antenna_list.dat"))), images[2]);
    EXPECT_EQ(test::readFile(QDir(folder).filePath(QStringLiteral("DVBS.dat"))), images[1]);
    EXPECT_EQ(snapshot(), images);
    EXPECT_TRUE(prompter->messages.empty());

    // A set without antenna_list.dat: no copy of it stays behind.
    QFile::remove(dir.filePath(QStringLiteral("antenna_list.dat")));
    ASSERT_TRUE(window->loadFolder(dir.path(), dir.filePath(QStringLiteral("all_channel.dat"))));
    click(ids::developer::dumpSatelliteFilesButton);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({QStringLiteral("DVBS.dat")}));

    // Nothing loaded: nothing written.
    const QString other = QDir(home.path()).filePath(QStringLiteral("elsewhere/test"));
    // Called directly with no set: nothing is written and no error is reported, yet the target
    // folder is created.
    const auto none = dumpSatelliteImages(nullptr, other);
    EXPECT_TRUE(none.written.isEmpty());
    EXPECT_TRUE(none.error.isEmpty());
    EXPECT_TRUE(QDir(other).exists());
    EXPECT_TRUE(QDir(other).entryList(QDir::Files).isEmpty());
}

TEST_F(DeveloperPageTest, ReadsTheLamedbInTheTmpFolderAndChangesNothingLoaded)
{
    // The path comes from the build's test-data location. Without the file the test is skipped,
    // not failed.
    const QString real = QStringLiteral(KESTROVAN_TESTDATA "/lamedb/lamedb");
    if (!QFile::exists(real))
        GTEST_SKIP() << "The real lamedb is not in " << real.toStdString();
    // The reader takes the file from its fixed place, so the real database is copied there.
    ASSERT_TRUE(QFile::copy(real, DeveloperPage::lamedbPath()));
    find<QTabWidget>("devTabs")->setCurrentIndex(1);
    click(ids::developer::readLamedbButton);
    EXPECT_TRUE(prompter->messages.empty());
    // The text box shows the file as read, decoded as UTF-8.
    EXPECT_EQ(text(ids::developer::lamedbText), QString::fromUtf8(test::readFile(real)));
    EXPECT_EQ(find<QLabel>(ids::developer::lamedbVersion)->text(), QStringLiteral("4"));
    // The satellite table is reused for the lamedb transponders. Each entry is a key line followed
    // by its tab-indented data line, and each line ends in a newline.
    const auto lines = items(ids::developer::satelliteTable);
    ASSERT_EQ(lines.size(), 198);
    EXPECT_EQ(lines[0], QStringLiteral("00820000:1ce8:0071\n\ts 12188000:27500000:1:3:130:2:0:1:2:2:2:0:0:1\n"));
    // Provider names are listed in the order they are met in the file, duplicates apart or not as
    // the reader decides; the count pins it.
    const auto providers = items(ids::developer::lamedbProviders);
    ASSERT_EQ(providers.size(), 206);
    EXPECT_EQ(providers.mid(0, 3),
              QStringList({QStringLiteral("TSA"), QStringLiteral("BetaDigital"), QStringLiteral("SkyItalia")}));
    bool ok = false;
    // Both timing labels must parse as numbers. Only their order is checked: the service time is
    // never less than the transponder time.
    const double transponders = find<QLabel>(ids::developer::lamedbTransponderSeconds)->text().toDouble(&ok);
    EXPECT_TRUE(ok);
    const double all = find<QLabel>(ids::developer::lamedbServiceSeconds)->text().toDouble(&ok);
    EXPECT_TRUE(ok);
    EXPECT_GE(all, transponders);
    EXPECT_EQ(snapshot(), images);

    // A click on a provider puts its name in the line edit; row 2 is the third name listed above.
    auto *list = find<QListWidget>(ids::developer::lamedbProviders);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(find<QLineEdit>(ids::developer::lamedbProvider)->text(), QStringLiteral("SkyItalia"));
}

TEST_F(DeveloperPageTest, TheLamedbReaderSaysWhenThereIsNoFileAndShowsAnEmptyProviderList)
{
    // The satellite table is filled first, so the check below shows that the failed read empties
    // it.
    click(ids::developer::listSatellitesButton);
    find<QTabWidget>("devTabs")->setCurrentIndex(1);
    auto *richText = find<QPlainTextEdit>(ids::developer::lamedbText);
    ASSERT_NE(richText, nullptr);
    EXPECT_TRUE(richText->isReadOnly());
    // Read-only keeps the user out, while `setPlainText` still works; this marks the text so a
    // failed read can be seen to keep it.
    richText->setPlainText(QStringLiteral("before"));
    click(ids::developer::readLamedbButton);
    EXPECT_EQ(text(ids::developer::lamedbText), QStringLiteral("before"));
    // One message for the missing file: an exclamation icon, the title "Failure", and CR LF twice
    // before the path in native separators.
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].icon, Prompter::Icon::Exclamation);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Failure"));
    EXPECT_EQ(prompter->messages[0].text,
              QStringLiteral("Error occured: Empty file !!!\r\n\r\n")
                  + QDir::toNativeSeparators(DeveloperPage::lamedbPath()));
    // The list is emptied even though the text box kept "before".
    EXPECT_TRUE(items(ids::developer::satelliteTable).isEmpty());

    // A minimal database: the version header, one transponder "k" with its data line, and one
    // service. It gives one transponder entry, one provider entry that is an empty string, no
    // unused entries, and no new message.
    test::writeFile(DeveloperPage::lamedbPath(), "eDVB services /4/\ntransponders\nk\n\tp\n/\nend\nservices\n"
                                                 "1:0\nName\nc:00\nend\n");
    click(ids::developer::readLamedbButton);
    EXPECT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(items(ids::developer::satelliteTable), QStringList({QStringLiteral("k\n\tp\n")}));
    EXPECT_EQ(items(ids::developer::lamedbProviders), QStringList({QStringLiteral("")}));
    EXPECT_TRUE(items(ids::developer::lamedbUnused).isEmpty());
    EXPECT_EQ(text(ids::developer::lamedbText),
              QStringLiteral("eDVB services /4/\ntransponders\nk\n\tp\n/\nend\nservices\n1:0\nName\nc:00\nend\n"));

    // Text that is no database: the lists are cleared, the labels stay.
    test::writeFile(DeveloperPage::lamedbPath(), "hello");
    click(ids::developer::readLamedbButton);
    EXPECT_EQ(prompter->messages.size(), 1u);
    EXPECT_TRUE(items(ids::developer::satelliteTable).isEmpty());
    EXPECT_TRUE(items(ids::developer::lamedbProviders).isEmpty());
    EXPECT_EQ(find<QLabel>(ids::developer::lamedbVersion)->text(), QStringLiteral("4"));
    EXPECT_EQ(text(ids::developer::lamedbText), QStringLiteral("hello"));
    // Gone again: the text stays.
    QFile::remove(DeveloperPage::lamedbPath());
    click(ids::developer::readLamedbButton);
    EXPECT_EQ(prompter->messages.size(), 2u);
    EXPECT_EQ(text(ids::developer::lamedbText), QStringLiteral("hello"));
    EXPECT_EQ(snapshot(), images);
}

// The all_channel.dat in the tmp folder is read into an image of its own:
// its tables are only listed, and the loaded set, its provider names and its
// bouquets stay as they were.
TEST_F(DeveloperPageTest, ListsTheTablesOfTheAllChannelInTheTmpFolderAndLeavesTheLoadedSetAlone)
{
    // A set of its own, written only to the tmp folder: the first provider name is empty, and the
    // second bouquet holds no service.
    auto other = fx::threeSatellites({{fx::namedService("Other")}});
    other.providers = {"", "ARD", "ZDFvision"};
    other.genres = {"News", "Sport", "Kids"};
    other.countries = {"Deutschland", "Austria"};
    other.bouquets = {{"Favourites", {0}}, {"Sport", {}}};
    test::writeFile(DeveloperPage::allChannelPath(), test::bytesOf(fx::buildAllChannel(other)));
    // The loaded set has no bouquets; this is checked again at the end to show that listing did
    // not load any.
    auto *bouquets = find<QAbstractItemView>(ids::bouquetList);
    ASSERT_NE(bouquets, nullptr);
    ASSERT_EQ(bouquets->model()->rowCount(), 0);

    showDeveloperPage(2);
    click(ids::developer::listAllChannelButton);
    EXPECT_TRUE(prompter->messages.empty());
    // Header fields are joined with " * ", as every line below is.
    EXPECT_EQ(text("allChHeader"), QStringLiteral("9 * 0 * 0 * 0 * 0 * 0 * 0"));
    // In these lines the field before the name is the name's length. Worked: the providers give 0,
    // 3 and 9, the genres 4, 5 and 4, the countries 11 and 7, and the bouquets 10 and 5.
    EXPECT_EQ(items(ids::developer::providerRecords),
              QStringList({QStringLiteral("0 * 0 * 0 * "), QStringLiteral("0 * 1 * 3 * ARD"),
                           QStringLiteral("0 * 2 * 9 * ZDFvision")}));
    EXPECT_EQ(
        items(ids::developer::genreRecords),
        QStringList({QStringLiteral("1 * 4 * News"), QStringLiteral("2 * 5 * Sport"), QStringLiteral("3 * 4 * Kids")}));
    EXPECT_EQ(items(ids::developer::countryRecords),
              QStringList({QStringLiteral("1 * 11 * Deutschland"), QStringLiteral("2 * 7 * Austria")}));
    EXPECT_EQ(items(ids::developer::bouquetRecords),
              QStringList({QStringLiteral("0 * 10 * Favourites"), QStringLiteral("1 * 5 * Sport")}));
    // A single reference entry, for the one service, ending with that service's flag.
    EXPECT_EQ(items(ids::developer::allRefEntries),
              QStringList({QStringLiteral("0 * 1 * 0 * 0 * 11727 * 0 * 1 * 1 * 1 * ")
                           + QString::number(fx::services(other)[0].flag)}));

    // A click in the provider, genre or country records shows its index.
    const struct {
        QLatin1StringView list;
        int row;
    } clicks[] = {{ids::developer::providerRecords, 2},
                  {ids::developer::genreRecords, 1},
                  {ids::developer::countryRecords, 0},
                  {ids::developer::providerRecords, 0}};
    for (const auto &c : clicks) {
        clickItem(c.list, c.row);
        EXPECT_EQ(text(ids::developer::clickedIndex), QString::number(c.row)) << c.list;
    }

    // A click in the antenna records shows that record on the satellite page.
    ASSERT_EQ(window->satellitePage()->selectedSatellite(), 2);
    showDeveloperPage(3);
    // Record 1 is the one `developerSet` changed. Its values show in the satellite page's fields
    // without the page's selection moving.
    clickItem(ids::developer::antennaRecords, 1);
    EXPECT_EQ(text(ids::satelliteCount), QStringLiteral("1"));
    EXPECT_EQ(text(ids::netIndex), QStringLiteral("1"));
    EXPECT_EQ(text(ids::lnbType), QStringLiteral("USER DEF."));
    EXPECT_EQ(text(ids::lnbFrequency), QStringLiteral("10600"));
    EXPECT_EQ(text(ids::motor), QStringLiteral("USALS"));
    EXPECT_EQ(text(ids::diseqc), QStringLiteral("SW42-DISH1"));
    EXPECT_EQ(window->satellitePage()->selectedSatellite(), 2);

    // The loaded images, the loaded set's provider column and its empty bouquet list are all
    // untouched by listing the other file.
    EXPECT_EQ(snapshot(), images);
    EXPECT_EQ(services()->index(0, int(ServiceColumn::Provider)).data().toString(), QStringLiteral(""));
    EXPECT_EQ(bouquets->model()->rowCount(), 0);
    EXPECT_TRUE(prompter->messages.empty());
}

TEST_F(DeveloperPageTest, AnAllChannelThatWouldNotOpenIsNotListed)
{
    // The messages give the path in native separators.
    const QString path = DeveloperPage::allChannelPath();
    const QString native = QDir::toNativeSeparators(path);
    const QByteArray good = test::bytesOf(fx::buildAllChannel(set));
    QByteArray old = good;
    // A copy of a good file whose first byte is 5, which the reader refuses with its version
    // message.
    old[0] = 5;
    // A good file is listed first. Its five reference entries are the listing that every failure
    // below must leave in place.
    test::writeFile(path, good);
    click(ids::developer::listAllChannelButton);
    const QStringList listed = items(ids::developer::allRefEntries);
    ASSERT_EQ(listed.size(), 5);

    const struct {
        const char *what;
        std::function<void()> make;
        const char *title;
        QString text;
    } cases[] = {
        {"missing", [&] { QFile::remove(path); }, "Kestrovan", QStringLiteral("Empty file !!!")},
        {"empty", [&] { test::writeFile(path, {}); }, "Kestrovan", QStringLiteral("Empty file !!!")},
        {"too short", [&] { test::writeFile(path, good.left(1596295)); }, "Failure",
         QStringLiteral(
             "The file is too short to be an all_channel.dat: it holds 1596295 bytes, and the fixed tables alone take "
             "1596296.\r\n\r\n")
             + native},
        {"version 5", [&] { test::writeFile(path, old); }, "Kestrovan", QStringLiteral("Version < 6 is not supported")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Messages are cleared per case so that each must raise exactly one.
        prompter->messages.clear();
        c.make();
        click(ids::developer::listAllChannelButton);
        ASSERT_EQ(prompter->messages.size(), 1u);
        EXPECT_EQ(prompter->messages[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(prompter->messages[0].text, c.text);
        // A refused file does not clear or replace the earlier listing.
        EXPECT_EQ(items(ids::developer::allRefEntries), listed); // as they were
    }
    // A folder in its place cannot be read.
    QFile::remove(path);
    // A folder with the file's name cannot be read. Only the message's ending is fixed: CR LF
    // twice and the native path.
    ASSERT_TRUE(QDir().mkpath(path));
    prompter->messages.clear();
    click(ids::developer::listAllChannelButton);
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_TRUE(prompter->messages[0].text.endsWith(QStringLiteral("\r\n\r\n") + native));
    EXPECT_EQ(snapshot(), images);
}

// The antenna records and the transponder counts are those of the loaded
// set after every load and satellite edit; after an edit that computed
// DVBS.dat's links again, the links follow the antenna records.
TEST_F(DeveloperPageTest, TheAntennaAndTransponderListsFollowTheLoadedSet)
{
    // After a load there is one "NNN." line per antenna record and one transponder count per
    // satellite.
    const QStringList records = {QStringLiteral("000."), QStringLiteral("001."), QStringLiteral("002.")};
    EXPECT_EQ(items(ids::developer::antennaRecords), records);
    EXPECT_EQ(items(ids::developer::transponderCounts),
              QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));

    auto *page = window->satellitePage();
    // A transponder is added to satellite 0. Its count becomes 2 and four link lines follow the
    // three records.
    page->selectSatellite(0);
    find<QLineEdit>(ids::tpFrequency)->setText(QStringLiteral("11000000"));
    page->addTransponder();
    EXPECT_EQ(items(ids::developer::transponderCounts),
              QStringList({QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")}));
    const QStringList links = {QStringLiteral("10337158 - 10344500"), QStringLiteral("10344500 - 10337130"),
                               QStringLiteral("1053DDD8 - 1053DDD8"), QStringLiteral("1053DE80 - 1053DE80")};
    EXPECT_EQ(items(ids::developer::antennaRecords), records + links);
    // A click on a link line shows no record.
    page->selectSatellite(2);
    showDeveloperPage(3);
    clickItem(ids::developer::antennaRecords, 3);
    EXPECT_EQ(text(ids::satelliteCount), QStringLiteral("2"));

    // The next edit's links replace the earlier ones.
    page->selectSatellite(1);
    page->addTransponder();
    EXPECT_EQ(items(ids::developer::transponderCounts),
              QStringList({QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(items(ids::developer::antennaRecords).size(), 3 + 5);
    // An update in place computes no links.
    page->updateSatellite();
    EXPECT_EQ(items(ids::developer::antennaRecords), records);

    // A set without antenna_list.dat has no antenna records.
    QFile::remove(dir.filePath(QStringLiteral("antenna_list.dat")));
    ASSERT_TRUE(window->loadFolder(dir.path(), dir.filePath(QStringLiteral("all_channel.dat"))));
    EXPECT_TRUE(items(ids::developer::antennaRecords).isEmpty());
    EXPECT_EQ(items(ids::developer::transponderCounts),
              QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_TRUE(prompter->messages.empty());
}

// A satellite's add, update and delete end by reading antenna_list.dat
// again: the antenna records stand alone after them, whether the edit
// computed links or not. A transponder edit lists the links it wrote after
// the records.
TEST_F(DeveloperPageTest, AfterASatelliteEditTheAntennaListHoldsTheRecordsAloneAfterATransponderEditTheLinksFollow)
{
    auto *page = window->satellitePage();
    // The expected links are computed from the satellites as they stand after each step, with the
    // same helper the page uses.
    auto links = [&] {
        QStringList out;
        for (const auto &line : devaids::linkLines(window->fileSet()->satellites))
            out << QString::fromStdString(line);
        return out;
    };
    // Zero-padded to three digits: `records(2)` gives "000." and "001.".
    auto records = [](int n) {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QStringLiteral("%1.").arg(i, 3, 10, QLatin1Char('0'));
        return out;
    };
    // Each step has an edit, the number of satellites expected after it, and whether link lines
    // must follow the records.
    const struct {
        const char *edit;
        std::function<void()> run;
        int records;
        bool links;
    } steps[] = {
        {"add a transponder", [&] { page->selectSatellite(0); page->addTransponder(); }, 3, true},
        {"add a satellite", [&] { page->addSatellite(); }, 4, false},
        {"add a transponder to it", [&] { page->addTransponder(); }, 4, true},
        {"update that transponder",
         [&] {
             page->selectTransponder(0);
             find<QLineEdit>(ids::tpFrequency)->setText(QStringLiteral("12000000"));
             page->updateTransponder();
         },
         4, true},
        {"update the satellite",
         [&] {
             find<QLineEdit>(ids::satelliteName)->setText(QStringLiteral("Renamed"));
             page->updateSatellite();
         },
         4, false},
        {"delete the transponder", [&] { page->selectTransponder(0); page->deleteTransponder(); }, 4, true},
        {"delete the satellite", [&] { page->selectSatellite(3); page->deleteSatellite(); }, 3, false},
        {"delete a transponder", [&] { page->selectSatellite(0); page->selectTransponder(1); page->deleteTransponder(); },
         3, true},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.edit);
        // DVBS.dat is compared before and after, so a step that did nothing fails here and not in
        // a misleading list check.
        const QByteArray before = test::bytesOf(window->fileSet()->dvbs);
        step.run();
        ASSERT_NE(test::bytesOf(window->fileSet()->dvbs), before) << "the edit did not run";
        ASSERT_EQ(window->fileSet()->satellites.satellites.size(), static_cast<std::size_t>(step.records));
        const auto shown = items(ids::developer::antennaRecords);
        EXPECT_EQ(shown, records(step.records) + (step.links ? links() : QStringList()));
        if (step.links) {
            // Where links are expected they must not be empty, or the equality above would prove
            // nothing.
            EXPECT_GT(shown.size(), step.records);
        }
    }

    // The last satellite without an antenna record: its delete changes only
    // DVBS.dat, and still leaves the records alone.
    ByteImage ant = fx::buildAntenna(set);
    ant.put16(antenna::kCountOffset, 2);
    test::writeFile(dir.filePath(QStringLiteral("antenna_list.dat")), test::bytesOf(ant));
    ASSERT_TRUE(window->loadFolder(dir.path(), dir.filePath(QStringLiteral("all_channel.dat"))));
    ASSERT_EQ(items(ids::developer::antennaRecords), records(2));
    // A transponder on satellite 2 first adds links, so the delete below can be seen to remove
    // them.
    page->selectSatellite(2);
    page->addTransponder();
    ASSERT_EQ(items(ids::developer::antennaRecords), records(2) + links());
    page->deleteSatellite();
    ASSERT_EQ(window->fileSet()->satellites.satellites.size(), 2u);
    // The antenna image is byte for byte what was written: deleting the satellite without a record
    // changed only DVBS.dat.
    EXPECT_EQ(test::bytesOf(window->fileSet()->ant), test::bytesOf(ant));
    EXPECT_EQ(items(ids::developer::antennaRecords), records(2));
    EXPECT_TRUE(prompter->messages.empty());
}

namespace {

// True when the list shows its line `row` whole: the line is laid out as
// wide as its text, and scrolled fully to the right its end lies within the
// view.
::testing::AssertionResult showsWhole(QListWidget *list, int row)
{
    // Elided lines would never be wider than the view, so the check below could not fail; it is
    // refused up front.
    if (list->textElideMode() != Qt::ElideNone)
        return ::testing::AssertionFailure() << "lines may be cut short";
    const QModelIndex index = list->model()->index(row, 0);
    // The width the delegate asks for, taken as the width of the whole text.
    const int textWidth = list->sizeHintForIndex(index).width();
    const int viewWidth = list->viewport()->width();
    // A line that fits proves nothing about scrolling, so it counts as a failure.
    if (textWidth <= viewWidth)
        return ::testing::AssertionFailure() << "the line fits the view: nothing is shown by this";
    if (list->visualRect(index).width() < textWidth)
        return ::testing::AssertionFailure()
               << "the line is laid out " << list->visualRect(index).width() << " wide for " << textWidth;
    // Scrolling fully right must bring the line's end into view. Worked: a text 900 wide in a view
    // 300 wide, scrolled by 600, starts at -600 and ends at 300, which passes.
    auto *bar = list->horizontalScrollBar();
    if (bar->maximum() <= 0)
        return ::testing::AssertionFailure() << "the view does not scroll sideways";
    bar->setValue(bar->maximum());
    const int end = list->visualRect(index).left() + textWidth;
    // The bar is put back so that later checks start from the left.
    bar->setValue(0);
    if (end > viewWidth)
        return ::testing::AssertionFailure() << "the end of the line lies at " << end << " in a view " << viewWidth
                                             << " wide";
    return ::testing::AssertionSuccess();
}

} // namespace

// A provider name of 98 bytes is listed whole, and every list of the tab
// shows a line wider than itself whole and scrolls to its end.
TEST_F(DeveloperPageTest, EveryListShowsItsLinesWholeAndScrollsToTheEndOfTheLongest)
{
    // Padded with '!' to exactly 98 bytes, checked by the assertion.
    std::string longName = "Regionaler Kabel- und Satellitenanbieter mit einem Namen, der weit ueber die Liste reicht";
    longName.append(98 - longName.size(), '!');
    ASSERT_EQ(longName.size(), 98u);
    auto other = fx::threeSatellites({{fx::namedService("Other")}});
    // The long name is provider 2, and its listed line gives 98 as its length field.
    other.providers = {"", "ARD", longName, "ZDF"};
    test::writeFile(DeveloperPage::allChannelPath(), test::bytesOf(fx::buildAllChannel(other)));
    showDeveloperPage(2);
    click(ids::developer::listAllChannelButton);
    ASSERT_TRUE(prompter->messages.empty());
    auto *providers = find<QListWidget>(ids::developer::providerRecords);
    ASSERT_EQ(providers->count(), 4);
    EXPECT_EQ(providers->item(2)->text(), QStringLiteral("0 * 2 * 98 * ") + QString::fromStdString(longName));
    EXPECT_TRUE(showsWhole(providers, 2));

    auto *tabs = find<QTabWidget>("devTabs");
    // The tab holds ten lists; each is checked on the inner page that holds it, since a hidden
    // list has no usable geometry.
    const auto lists = window->developerPage()->findChildren<QListWidget *>();
    ASSERT_EQ(lists.size(), 10);
    for (auto *list : lists) {
        SCOPED_TRACE(list->objectName().toStdString());
        for (int page = 0; page < tabs->count(); ++page)
            if (tabs->widget(page)->isAncestorOf(list))
                tabs->setCurrentIndex(page);
        ASSERT_TRUE(list->isVisible());
        // Filled as the page fills its lists, the long line among short ones.
        list->clear();
        list->addItems({QStringLiteral("short"),
                        QStringLiteral("A line far wider than the list: ") + QString(120, QLatin1Char('x'))
                            + QStringLiteral(" and its end"),
                        QStringLiteral("short")});
        QApplication::processEvents();
        EXPECT_TRUE(showsWhole(list, 1));
    }
    // Clearing and refilling the lists changed only widgets, never the loaded images.
    EXPECT_EQ(snapshot(), images);
}
