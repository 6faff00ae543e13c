/*
 * Drives the service properties dialog and the flag commands of the main window against an edit
 * fixture, then checks the loaded all_channel image byte by byte and the lists that show it. SetUp
 * writes the fixture to a temporary folder, keeps each service's record offset from fx::services,
 * and loads the folder, so record(kX) finds a service's bytes in image(). Services are reached
 * through their load-order row in the service list. Helpers open the dialog for a row, type into
 * its line edits, click its buttons, pick combo entries, and wait until a closed dialog no longer
 * exists. Each test then compares written bytes, list cells, selections and prompter messages.
 */
#include "fake_prompter.h"
#include "core/allch_format.h"
#include "services/service_record.h"
#include "tests/fixtures/fixture.h"
#include "tests/services/edit_fixture.h"
#include "tests/support/qt_helpers.h"
#include "ui/control_ids.h"
#include "ui/controls/image_button.h"
#include "ui/lists/channel_order_panel.h"
#include "ui/lists/drag_list_view.h"
#include "ui/main_window.h"
#include "ui/lists/organize_page.h"
#include "ui/services/service_dialog.h"
#include "ui/services/service_list_panel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrovan;
using namespace kestrovan::test;
namespace fx = kestrovan::fixture;
namespace rec = kestrovan::allch::rec;

namespace {

class ServiceEditingTest : public ::testing::Test {
protected:
    // The window is shown before the folder is loaded, and the load must succeed before any test
    // runs.
    void SetUp() override
    {
        auto p = std::make_unique<FakePrompter>();
        prompter = p.get();
        window = std::make_unique<MainWindow>(std::move(p));
        window->show();
        fx::writeFileSet(dir.path().toStdString(), set);
        // The record offsets come from the fixture's own description of the set. They stay valid
        // for any reload of files with the same layout.
        infos = fx::services(set);
        ASSERT_TRUE(window->loadFolder(dir.path(), dir.filePath(QStringLiteral("all_channel.dat"))));
    }

    template <typename T>
    T *find(QAnyStringView name)
    {
        // Looks up a window child by object name. A failed lookup is recorded but does not stop
        // the test, and null is returned.
        auto *w = window->findChild<T *>(name.toString());
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    template <typename T>
    T *field(QAnyStringView name)
    {
        // Searches only inside the service dialog. When no dialog exists the result is null and
        // the failure is recorded.
        auto *w = dialog() ? dialog()->findChild<T *>(name.toString()) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTableView *serviceList() { return find<QTableView>(ids::serviceList); }
    QString cell(int row, ServiceColumn c) { return serviceList()->model()->index(row, int(c)).data().toString(); }
    ServicePropertiesDialog *dialog() { return window->findChild<ServicePropertiesDialog *>(ids::serviceDialog); }
    // Refers to the currently loaded set, so after a reload it reads the new image. A document
    // with a set loaded is required.
    const ByteImage &image() { return window->document().set()->allCh; }
    std::size_t record(int service) { return infos[static_cast<std::size_t>(service)].offset; }

    // Clears the selection, then selects each given row as a whole row, leaving the current row
    // untouched.
    void select(std::initializer_list<int> rows)
    {
        serviceList()->clearSelection();
        for (int r : rows)
            serviceList()->selectionModel()->select(serviceList()->model()->index(r, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void run(QAnyStringView action) { find<QAction>(action)->trigger(); }
    // Selects the row and triggers the edit action. The dialog is expected to exist and be
    // visible, but null is returned if it does not.
    ServicePropertiesDialog *editRow(int row)
    {
        serviceList()->selectRow(row);
        run(ids::editServiceAction);
        auto *d = dialog();
        EXPECT_NE(d, nullptr);
        EXPECT_TRUE(d && d->isVisible());
        return d;
    }
    void setText(QAnyStringView name, const QString &text)
    {
        // selectAll() makes the typed text replace the old text. Typing an empty string types
        // nothing, so Delete then removes the selected text.
        auto *f = field<QLineEdit>(name);
        f->selectAll();
        QTest::keyClicks(f, text);
        if (text.isEmpty())
            QTest::keyClick(f, Qt::Key_Delete);
    }
    void click(QAnyStringView name)
    {
        auto *b = field<QAbstractButton>(name);
        // A real mouse click at the centre goes through Qt's event handling, so check boxes toggle
        // and buttons emit clicked just as for a user.
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    void pick(QAnyStringView name, int index)
    {
        // Sets the index directly, without typing or opening the popup.
        field<QComboBox>(name)->setCurrentIndex(index);
    }
    // Waits until the closed dialog is gone.
    bool dialogGone()
    {
        // Polls for up to 2000 ms, because the dialog counts as gone only once no child with its
        // object name is left in the window.
        return waitUntil([this] { return dialog() == nullptr; }, 2000);
    }
    QString shot(const QString &name) { return QStringLiteral(KESTROVAN_BUILD_DIR "/") + name; }

    HomeFolder home;
    QTemporaryDir dir;
    // Initialised before SetUp runs, which writes this set to disk and derives the record offsets
    // from it.
    fx::Set set = editSet();
    std::vector<fx::ServiceInfo> infos;
    FakePrompter *prompter = nullptr;
    std::unique_ptr<MainWindow> window;
};

QStringList items(QComboBox *list)
{
    // Collects every entry text in order, duplicates included, so the two "MPEG2" audio entries
    // both appear.
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

} // namespace

TEST_F(ServiceEditingTest, TheDialogShowsTheServiceWithItsCaptionsListsAndLimits)
{
    auto *d = editRow(kDas);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Kestrovan"));
    EXPECT_EQ(d->windowModality(), Qt::WindowModal);
    EXPECT_EQ(d->parentWidget(), window.get());
    QStringList captions;
    // Captions are looked up by index 0 to 17 and compared exactly as spelled.
    for (int i = 0; i < 18; ++i)
        captions << field<QLabel>(ids::service::caption(i))->text();
    EXPECT_EQ(captions,
              QStringList({QStringLiteral("Service"), QStringLiteral("country_id"), QStringLiteral("genre_id"),
                           QStringLiteral("Provider"), QStringLiteral("Satelitte :"), QStringLiteral("Freqfency :"),
                           QStringLiteral("type"), QStringLiteral("TID"), QStringLiteral("NID"), QStringLiteral("SID"),
                           QStringLiteral("Polariz"), QStringLiteral("pmt_pid"), QStringLiteral("pcr_pid"),
                           QStringLiteral("video_tag"), QStringLiteral("video_pid"), QStringLiteral("audio_tag"),
                           QStringLiteral("audio_pid"), QStringLiteral("TXT.PID")}));
    EXPECT_EQ(field<QLineEdit>(ids::service::name)->text(), QStringLiteral("Das Erste HD"));
    EXPECT_EQ(field<QLineEdit>(ids::service::name)->maxLength(), 96);
    EXPECT_EQ(field<QLineEdit>(ids::service::countryId)->text(),
              QStringLiteral("12")); // the name length, as the list shows it
    EXPECT_EQ(field<QLineEdit>(ids::service::provider)->text(), QStringLiteral("ARD"));
    // These four fields are shown but disabled, so they can't be edited.
    for (QLatin1StringView shownOnly :
         {ids::service::countryId, ids::service::genreId, ids::service::provider, ids::service::satellite})
        EXPECT_FALSE(field<QWidget>(shownOnly)->isEnabled()) << shownOnly;
    EXPECT_EQ(
        items(field<QComboBox>(ids::service::satellite)),
        QStringList({QStringLiteral("Astra 19.2E"), QStringLiteral("DVB-Cable German"), QStringLiteral("IP_CHANNEL")}));
    EXPECT_EQ(field<QComboBox>(ids::service::satellite)->currentText(), QStringLiteral("Astra 19.2E"));
    EXPECT_EQ(field<QLineEdit>(ids::service::frequency)->text(), QStringLiteral("11836"));
    EXPECT_TRUE(field<QLineEdit>(ids::service::frequency)->isVisible());
    // For a satellite service the frequency field is shown and the IP address octets are hidden.
    EXPECT_FALSE(field<QLineEdit>(ids::service::addressOctets[0])->isVisible());
    EXPECT_EQ(items(field<QComboBox>(ids::service::type)),
              QStringList({QStringLiteral("TV"), QStringLiteral("Radio")}));
    EXPECT_EQ(field<QComboBox>(ids::service::type)->currentIndex(), 0);
    EXPECT_EQ(items(field<QComboBox>(ids::service::polarisation)),
              QStringList({QStringLiteral("H"), QStringLiteral("V")}));
    EXPECT_EQ(field<QComboBox>(ids::service::polarisation)->currentIndex(), 0);
    EXPECT_EQ(items(field<QComboBox>(ids::service::videoType)),
              QStringList({QStringLiteral("Unknown"), QStringLiteral("MPEG2"), QStringLiteral("MPEG4"),
                           QStringLiteral("h264"), QStringLiteral("VC1")}));
    EXPECT_EQ(field<QComboBox>(ids::service::videoType)->currentIndex(), 1); // code 2
    EXPECT_EQ(items(field<QComboBox>(ids::service::audioType)),
              QStringList({QStringLiteral("Unknown"), QStringLiteral("MPEG2"), QStringLiteral("MPEG2"),
                           QStringLiteral("ADTS"), QStringLiteral("PCM"), QStringLiteral("AC3"), QStringLiteral("DTS"),
                           QStringLiteral("MPEG4")}));
    EXPECT_EQ(field<QComboBox>(ids::service::audioType)->currentIndex(), 2); // code 4, the second "MPEG2"
    EXPECT_EQ(field<QLineEdit>(ids::service::tid)->text(), QStringLiteral("1101"));
    EXPECT_EQ(field<QLineEdit>(ids::service::vpid)->text(), QStringLiteral("34"));
    EXPECT_EQ(field<QLineEdit>(ids::service::teletext)->text(), QStringLiteral("")); // 65535: none
    // Flags 0x141: HD and Valid; the byte at +185 has no box.
    const std::pair<QLatin1StringView, bool> boxes[] = {{ids::service::sd, false},     {ids::service::hd, true},
                                                        {ids::service::dsmcc, false},  {ids::service::autoPid, false},
                                                        {ids::service::skip, false},   {ids::service::scrambled, false},
                                                        {ids::service::locked, false}, {ids::service::valid, true}};
    for (const auto &[name, on] : boxes)
        EXPECT_EQ(field<QCheckBox>(name)->isChecked(), on) << name;
    EXPECT_EQ(field<QCheckBox>(ids::service::locked)->text(), QStringLiteral("LOCK"));
    EXPECT_EQ(field<ImageButton>(ids::service::ok)->text(), QStringLiteral("OK"));
    EXPECT_EQ(field<ImageButton>(ids::service::cancel)->text(), QStringLiteral("Cancel"));
    QTest::qWait(30);
    EXPECT_TRUE(d->grab().save(shot(QStringLiteral("service-dialog.png"))));
    window->resize(MainWindow::kMinimumSize);
    QTest::qWait(30);
    EXPECT_TRUE(window->grab().save(shot(QStringLiteral("service-dialog-window.png"))));
}

TEST_F(ServiceEditingTest, FlagBoxesAndCodeListsCarryTheirValues)
{
    auto *d = editRow(kOdd);
    ASSERT_TRUE(d);
    // Flags 0x82: bit 7 has no box.
    EXPECT_EQ(d->flags(), 2);
    EXPECT_TRUE(field<QCheckBox>(ids::service::locked)->isChecked());
    EXPECT_TRUE(field<QCheckBox>(ids::service::sd)->isChecked());
    click(ids::service::hd); // HD
    // HD and SD exclude each other. Checking HD unchecks SD and moves the value from 2 to 66,
    // which is 0x42.
    EXPECT_FALSE(field<QCheckBox>(ids::service::sd)->isChecked());
    EXPECT_EQ(d->flags(), 66);
    click(ids::service::sd); // SD takes HD away again
    EXPECT_FALSE(field<QCheckBox>(ids::service::hd)->isChecked());
    EXPECT_EQ(d->flags(), 2);
    // Codes outside the lists: no entry shown, the code kept and shown.
    EXPECT_EQ(field<QComboBox>(ids::service::videoType)->currentIndex(), -1);
    EXPECT_EQ(field<QComboBox>(ids::service::videoType)->placeholderText(), QStringLiteral("28"));
    EXPECT_EQ(field<QComboBox>(ids::service::audioType)->currentIndex(), -1);
    EXPECT_EQ(field<QComboBox>(ids::service::polarisation)->currentIndex(), -1);
    EXPECT_EQ(field<QComboBox>(ids::service::polarisation)->placeholderText(), QStringLiteral("2"));
    EXPECT_EQ(field<QComboBox>(ids::service::type)->currentText(), QStringLiteral("Radio"));
    // values() still reports the codes that have no list entry: "28", "99", and pol -1 for the
    // untouched polarisation.
    auto v = d->values();
    EXPECT_EQ(v.videoTag, "28");
    EXPECT_EQ(v.audioTag, "99");
    EXPECT_EQ(v.pol, -1);
    // Index 3 (h264) gives video code 27, and audio index 1, the first "MPEG2", gives code 3.
    pick(ids::service::videoType, 3);
    pick(ids::service::audioType, 1);
    v = d->values();
    EXPECT_EQ(v.videoTag, "27");
    EXPECT_EQ(v.audioTag, "3");
    // OK writes the picks; the type word and the polarisation that were
    // not touched keep their codes.
    click(ids::service::ok);
    ASSERT_TRUE(dialogGone());
    EXPECT_TRUE(prompter->messages.empty());
    EXPECT_EQ(image().u16(record(kOdd) + rec::videoTag), 27);
    EXPECT_EQ(image().u16(record(kOdd) + rec::audioTag), 3);
    EXPECT_EQ(image().u16(record(kOdd) + rec::typeWord), 0x0503);
    EXPECT_EQ(image().u16(record(kOdd) + rec::pol), 2);
    // The 0x82 read at open comes back as 0x02 once OK writes the dialog's flags value.
    EXPECT_EQ(image().u16(record(kOdd) + rec::flags), 0x02);
}

// Edit, OK: the record, the service's rows and every list that refers to it
// show what was written.
TEST_F(ServiceEditingTest, OkWritesTheRecordAndRedrawsEveryList)
{
    auto *tabs = find<QTabWidget>(ids::listTabs);
    // Switches the list tabs to index 1 and selects the first bouquet, so its items are on show
    // while the service is edited.
    tabs->setCurrentIndex(1);
    find<QTableView>(ids::bouquetList)->selectRow(0);
    auto *items = find<QTableView>(ids::bouquetItemList);
    ASSERT_GE(items->model()->rowCount(), 4);
    EXPECT_EQ(items->model()->index(1, 0).data().toString(), QStringLiteral("Das Erste HD"));
    // Row 3 is selected to check later that the item selection survives the redraw.
    items->selectRow(3);

    editRow(kDas);
    setText(ids::service::name, QStringLiteral("Das Erste"));
    // The typed frequency has a fraction. Below it is stored and shown as 12188, the fraction
    // dropped.
    setText(ids::service::frequency, QStringLiteral("12188.7"));
    setText(ids::service::tid, QStringLiteral("2000"));
    // An empty VPID is stored as 65535 and shown as an empty cell.
    setText(ids::service::vpid, QStringLiteral(""));
    pick(ids::service::polarisation, 1);
    click(ids::service::ok);
    ASSERT_TRUE(dialogGone());
    EXPECT_TRUE(prompter->messages.empty());

    const auto l = record(kDas);
    // The name is checked together with the byte after it, which must be zero. The length field
    // holds 9, the length of "Das Erste".
    EXPECT_EQ(image().view(l + rec::name, 10), std::string_view("Das Erste\0", 10));
    EXPECT_EQ(image().u16(l + rec::nameLength), 9);
    EXPECT_EQ(image().u32(l + rec::frequency), 12188u);
    EXPECT_EQ(image().u16(l + rec::tid), 2000);
    EXPECT_EQ(image().u16(l + rec::vpid), 65535);
    EXPECT_EQ(image().u8(l + rec::pol), 1);
    // The row shows the record as written, not the typed text.
    EXPECT_EQ(cell(kDas, ServiceColumn::Service), QStringLiteral("Das Erste"));
    EXPECT_EQ(cell(kDas, ServiceColumn::Frequency), QStringLiteral("12188"));
    EXPECT_EQ(cell(kDas, ServiceColumn::VPID), QStringLiteral(""));
    EXPECT_EQ(cell(kDas, ServiceColumn::Pol), QStringLiteral("V"));
    EXPECT_EQ(cell(kDas, ServiceColumn::NameLength), QStringLiteral("9"));
    EXPECT_TRUE(serviceList()->selectionModel()->isRowSelected(kDas, {}));
    // The bouquet items and the TV order show the new name and tuning; the
    // item selection stays.
    EXPECT_EQ(items->model()->index(1, 0).data().toString(), QStringLiteral("Das Erste"));
    EXPECT_EQ(items->model()->index(3, 0).data().toString(), QStringLiteral("Das Erste"));
    EXPECT_TRUE(items->selectionModel()->isRowSelected(3, {}));
    auto *tv = find<QTableView>(ids::tvOrderList);
    EXPECT_EQ(tv->model()->index(1, 0).data().toString(), QStringLiteral("Das Erste"));
    // Reads entry 1 of the TV order table straight from the image, to show that the reference
    // copies the new frequency, polarisation and TID.
    const auto tvEntry = allch::readServiceRef(image(), allch::kTvRefs.entry(1));
    EXPECT_EQ(tvEntry.frequency, 12188u);
    EXPECT_EQ(tvEntry.pol, 1);
    EXPECT_EQ(tvEntry.tid, 2000);
    EXPECT_EQ(tvEntry.channel, 2);
    EXPECT_EQ(tabs->currentIndex(), 1);
}

// Das Erste HD's key shares its low 24 bits with Bayern 3's, which names the
// key after the load. OK gives it the edited service's name again, and the
// TV order and the bouquet show it, through a later reorder too.
TEST_F(ServiceEditingTest, OkNamesTheServicesKeyInEveryList)
{
    QTemporaryDir shared;
    // Writes a fresh copy of the fixture, then overwrites its all_channel.dat with the shared-key
    // image, so this test loads a different set than SetUp did.
    fx::writeFileSet(shared.path().toStdString(), set);
    QFile file(shared.filePath(QStringLiteral("all_channel.dat")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const auto image = sharedKeyAllChannel(set);
    // QFile::write takes a char pointer and a qint64 length, hence the casts on the image's bytes
    // and size.
    file.write(reinterpret_cast<const char *>(image.bytes().data()), static_cast<qint64>(image.size()));
    file.close();
    ASSERT_TRUE(window->loadFolder(shared.path(), shared.filePath(QStringLiteral("all_channel.dat"))));

    auto *tv = find<QTableView>(ids::tvOrderList);
    auto *items = find<QTableView>(ids::bouquetItemList);
    find<QTableView>(ids::bouquetList)->selectRow(0);
    auto name = [](QTableView *list, int row) { return list->model()->index(row, 0).data().toString(); };
    // The all-TV order holds Kabel Eins, Das Erste HD, Odd, Stream; the first
    // bouquet Stream, Das Erste HD, Kabel Eins, Das Erste HD.
    ASSERT_EQ(name(tv, 1), QStringLiteral("Bayern 3"));
    ASSERT_EQ(name(items, 1), QStringLiteral("Bayern 3"));

    editRow(kDas);
    // OK is clicked without any change; that alone renames the key in the lists.
    click(ids::service::ok);
    ASSERT_TRUE(dialogGone());
    EXPECT_EQ(name(tv, 1), QStringLiteral("Das Erste HD"));
    EXPECT_EQ(name(items, 1), QStringLiteral("Das Erste HD"));
    EXPECT_EQ(name(items, 3), QStringLiteral("Das Erste HD"));

    // Dragged to the top of the all-TV order, it keeps the name.
    auto *order = window->organizePage()->channelOrderPanel()->tvDragView();
    order->selectionModel()->clearSelection();
    order->selectRow(1);
    // Drops the selected row 1 on the centre of row 0, the top of the all-TV order.
    ASSERT_TRUE(order->dropFrom(order, nullptr, order->visualRect(order->model()->index(0, 0)).center()));
    EXPECT_EQ(name(tv, 0), QStringLiteral("Das Erste HD"));
}

TEST_F(ServiceEditingTest, ANumberThatDoesNotFitIsRefusedAndTheDialogStays)
{
    // `const auto` from a reference return makes a copy, so before keeps the image as it was.
    const auto before = image();
    editRow(kDas);
    setText(ids::service::name, QStringLiteral("Changed"));
    setText(ids::service::tid, QStringLiteral("70000"));
    // 70000 is above 65535, so OK is refused.
    click(ids::service::ok);
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_EQ(prompter->messages[0].icon, Prompter::Icon::Exclamation);
    EXPECT_EQ(prompter->messages[0].text,
              QStringLiteral("The number in \"TID\" does not fit the field: enter a number from 0 to 65535."));
    // The image is unchanged, the typed name included: a refused OK writes no field at all.
    EXPECT_TRUE(image() == before);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->isVisible());
    // The offending text is left selected, so that typing replaces it.
    EXPECT_EQ(field<QLineEdit>(ids::service::tid)->selectedText(), QStringLiteral("70000"));
    // Mended, it goes through; Enter confirms like OK.
    setText(ids::service::tid, QStringLiteral("7000"));
    // Return in a line edit confirms like OK. The name "Changed" typed before the refusal is still
    // in the dialog and is written too.
    QTest::keyClick(field<QLineEdit>(ids::service::tid), Qt::Key_Return);
    ASSERT_TRUE(dialogGone());
    EXPECT_EQ(image().u16(record(kDas) + rec::tid), 7000);
    EXPECT_EQ(cell(kDas, ServiceColumn::Service), QStringLiteral("Changed"));
}

// The dialog writes to the service it was opened for, whatever the list
// selects meanwhile.
TEST_F(ServiceEditingTest, TheDialogKeepsItsService)
{
    editRow(kRadio);
    setText(ids::service::name, QStringLiteral("Bayern 1"));
    // The selection moves to another row while the dialog is open. The dialog still writes to the
    // radio service.
    serviceList()->selectRow(kDas);
    click(ids::service::ok);
    ASSERT_TRUE(dialogGone());
    EXPECT_EQ(cell(kRadio, ServiceColumn::Service), QStringLiteral("Bayern 1"));
    EXPECT_EQ(cell(kDas, ServiceColumn::Service), QStringLiteral("Das Erste HD"));
}

TEST_F(ServiceEditingTest, CancelAReloadOrClosingTheWindowWriteNothing)
{
    // A copy of the image, compared after each of the three ways of closing the dialog.
    const auto before = image();
    editRow(kDas);
    setText(ids::service::name, QStringLiteral("Gone"));
    click(ids::service::cancel);
    ASSERT_TRUE(dialogGone());
    EXPECT_TRUE(image() == before);

    editRow(kDas);
    setText(ids::service::name, QStringLiteral("Gone"));
    // Reloading the unchanged folder closes the dialog. image() then reads the new load, which
    // equals before because the files on disk were never written.
    ASSERT_TRUE(window->loadFolder(dir.path(), dir.filePath(QStringLiteral("all_channel.dat"))));
    ASSERT_TRUE(dialogGone());
    EXPECT_TRUE(image() == before);

    editRow(kDas);
    setText(ids::service::name, QStringLiteral("Gone"));
    // Closing the window closes the dialog without writing anything and raises no message.
    window->close();
    ASSERT_TRUE(dialogGone());
    EXPECT_TRUE(image() == before);
    EXPECT_TRUE(prompter->messages.empty());
}

TEST_F(ServiceEditingTest, AnIpServiceEditsItsAddressByOctets)
{
    editRow(kIp);
    // For an IP service, captions 5 and 7 change to the address and port captions, and the
    // frequency field gives way to four octet fields.
    EXPECT_EQ(field<QLabel>(ids::service::caption(5))->text(), QStringLiteral("IP Adress :"));
    EXPECT_EQ(field<QLabel>(ids::service::caption(7))->text(), QStringLiteral("PORT"));
    EXPECT_FALSE(field<QLineEdit>(ids::service::frequency)->isVisible());
    QStringList octets;
    for (QLatin1StringView name : ids::service::addressOctets) {
        EXPECT_TRUE(field<QLineEdit>(name)->isVisible()) << name;
        EXPECT_EQ(field<QLineEdit>(name)->maxLength(), 3);
        octets << field<QLineEdit>(name)->text();
    }
    // The address is split into four octets of up to three digits each: 10, 2, 3, 132.
    EXPECT_EQ(octets,
              QStringList({QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("132")}));
    EXPECT_EQ(items(field<QComboBox>(ids::service::satellite)), QStringList({QStringLiteral("IP_CHANNEL")}));
    QTest::qWait(30);
    EXPECT_TRUE(dialog()->grab().save(shot(QStringLiteral("service-dialog-ip.png"))));

    // 300 does not fit an octet. The refusal names the "IP Adress" field, and the dialog stays
    // open for the mended value.
    setText(ids::service::addressOctets[3], QStringLiteral("300"));
    click(ids::service::ok);
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_NE(prompter->messages[0].text.indexOf(QStringLiteral("\"IP Adress\"")), -1);
    setText(ids::service::addressOctets[3], QStringLiteral("200"));
    click(ids::service::ok);
    ASSERT_TRUE(dialogGone());
    // The four octets 10, 2, 3 and 200 are stored in order as single bytes where a satellite
    // service keeps its frequency.
    EXPECT_EQ(image().view(record(kIp) + rec::frequency, 4), std::string_view("\x0A\x02\x03\xC8", 4));

    // The next service on a satellite shows the frequency row again.
    editRow(kCable);
    EXPECT_EQ(field<QLabel>(ids::service::caption(5))->text(), QStringLiteral("Freqfency :"));
    EXPECT_EQ(field<QLabel>(ids::service::caption(7))->text(), QStringLiteral("TID"));
    EXPECT_TRUE(field<QLineEdit>(ids::service::frequency)->isVisible());
    EXPECT_FALSE(field<QLineEdit>(ids::service::addressOctets[0])->isVisible());
    EXPECT_EQ(items(field<QComboBox>(ids::service::satellite)), QStringList({QStringLiteral("DVB-Cable German")}));
}

TEST_F(ServiceEditingTest, FlagCommandsActOnEverySelectedService)
{
    // Three rows are selected and kOdd is left out, so its flags must stay 0x82.
    select({kDas, kRadio, kCable});
    run(ids::lockAction);
    // Lock sets 0x02 and leaves the other bits alone: 0x0141 becomes 0x0143, and 0x01 becomes
    // 0x03.
    EXPECT_EQ(image().u16(record(kDas) + rec::flags), 0x0143);
    EXPECT_EQ(image().u16(record(kRadio) + rec::flags), 0x03);
    EXPECT_EQ(image().u16(record(kCable) + rec::flags), 0x03);
    EXPECT_EQ(image().u16(record(kOdd) + rec::flags), 0x82);
    // The Flags column shows the value in decimal, so 0x0143 is shown as 323.
    EXPECT_EQ(cell(kDas, ServiceColumn::Flags), QString::number(0x0143));
    EXPECT_EQ(cell(kRadio, ServiceColumn::Flags), QStringLiteral("3"));
    EXPECT_EQ(serviceList()->selectionModel()->selectedRows().size(), 3);

    select({kDas, kOdd});
    run(ids::removeHdFlagAction);
    // Removing HD clears 0x40: 0x0143 becomes 0x0103. kOdd's 0x82 becomes 0x02, because the write
    // also drops 0x80.
    EXPECT_EQ(image().u16(record(kDas) + rec::flags), 0x0103);
    EXPECT_EQ(image().u16(record(kOdd) + rec::flags), 0x02);
    // The same two rows stay selected, so insert HD takes kDas back to 0x0143 and kOdd to 0x42.
    // Unlock then clears 0x02 from both.
    run(ids::insertHdFlagAction);
    EXPECT_EQ(image().u16(record(kOdd) + rec::flags), 0x42);
    run(ids::unlockAction);
    EXPECT_EQ(image().u16(record(kDas) + rec::flags), 0x0141);
    EXPECT_EQ(image().u16(record(kOdd) + rec::flags), 0x40);

    // Without a selection nothing happens.
    const auto before = image();
    serviceList()->clearSelection();
    run(ids::lockAction);
    // With nothing selected, the edit action opens no dialog.
    run(ids::editServiceAction);
    EXPECT_TRUE(image() == before);
    EXPECT_EQ(dialog(), nullptr);
}

// The whole road: open a generated set, edit a service's name, SID and VPID
// in the dialog, lock three services, save, open what was saved.
TEST_F(ServiceEditingTest, EditsAndLocksSurviveASaveAndAnOpen)
{
    // The bytes the fixture wrote to disk, used as the base for the expected file.
    const auto original = fx::buildAllChannel(set);
    editRow(kDas);
    setText(ids::service::name, QStringLiteral("Das Erste"));
    setText(ids::service::sid, QStringLiteral("4444"));
    setText(ids::service::vpid, QStringLiteral("511"));
    click(ids::service::ok);
    ASSERT_TRUE(dialogGone());
    // Sorted by name: the lock goes to the services on the rows.
    auto *model = window->findChild<ServiceListPanel *>()->model();
    // The sort is toggled twice; the assert below pins the order that results, Bayern 3 first.
    model->toggleSort(int(ServiceColumn::Service));
    model->toggleSort(int(ServiceColumn::Service));
    ASSERT_EQ(cell(0, ServiceColumn::Service), QStringLiteral("Bayern 3"));
    select({0, 1, 2});
    std::vector<std::size_t> locked;
    // The lock is tracked by record offset, read from the RecordOffset column of the sorted rows.
    // The expectation therefore follows records, not load-order rows.
    for (const auto &index : serviceList()->selectionModel()->selectedRows())
        locked.push_back(
            serviceList()->model()->index(index.row(), int(ServiceColumn::RecordOffset)).data().toULongLong());
    run(ids::lockAction);

    QTemporaryDir saved;
    prompter->paths.push_back(QDir(saved.path()).filePath(QStringLiteral("Name is not used")));
    find<QAbstractButton>(ids::saveFilesButton)->click();
    ASSERT_TRUE(prompter->messages.empty());
    ASSERT_TRUE(window->loadFolder(saved.path(), saved.filePath(QStringLiteral("all_channel.dat"))));

    // The file is the generated one with exactly these bytes changed.
    auto expected = original;
    const auto l = record(kDas);
    // The whole 96-byte name field is cleared before the new name is written, as the save leaves
    // no bytes of the old name.
    expected.fill(l + rec::name, 96, 0);
    expected.putBytes(l + rec::name, "Das Erste");
    expected.put16(l + rec::nameLength, 9);
    expected.put16(l + rec::sid, 4444);
    expected.put16(l + rec::vpid, 511);
    for (const auto offset : locked)
        expected.put8(offset + rec::flags, static_cast<std::uint8_t>((expected.u8(offset + rec::flags) | 2) & 0x7F));
    // Every reference entry whose u32 at +20 equals this key gets the new SID at +14. Five such
    // entries are expected across the all, TV, radio and bouquet 0 and 2 tables.
    const auto key = infos[kDas].flag;
    int references = 0;
    for (const auto &table : {allch::kAllRefs, allch::kTvRefs, allch::kRadioRefs, allch::bouquetItems(0),
                              allch::bouquetItems(2)})
        for (std::size_t i = 0; i < allch::refCount(expected, table); ++i)
            if (expected.u32(table.entry(i) + 20) == key) {
                expected.put16(table.entry(i) + 14, 4444);
                ++references;
            }
    EXPECT_EQ(references, 5);
    const auto file = readFile(saved.filePath(QStringLiteral("all_channel.dat")));
    // The saved file and the reloaded image must both equal the expected bytes exactly, so no
    // other byte may have changed.
    EXPECT_TRUE(file == bytesOf(expected));
    EXPECT_TRUE(image() == expected);
    EXPECT_EQ(cell(kDas, ServiceColumn::Service), QStringLiteral("Das Erste"));
    EXPECT_EQ(cell(kDas, ServiceColumn::VPID), QStringLiteral("511"));
}
