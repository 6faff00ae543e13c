// The "Options" page driven through its controls' object names.
#include "fake_prompter.h"
#include "tests/support/qt_helpers.h"
#include "ui/control_ids.h"
#include "ui/controls/image_button.h"
#include "ui/options/options_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrovan;
using kestrovan::test::readFile;

namespace {

// Joins the lines as Profiles.ini holds them, each followed by CR LF, so that expected file
// contents can be built line by line.
QByteArray crlf(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out;
}

// Builds one nine-line profile: name, host, user "root", a password made from the name, FTP port
// 21, Telnet port 23, passive flag 0, prompt "#" and the given colour line. For "Two" the password
// line is "pw-Two".
QByteArray profileLines(const QByteArray &name, const QByteArray &host, const QByteArray &color)
{
    return crlf({name, host, "root", "pw-" + name, "21", "23", "0", "#", color});
}

// Four profiles, each with its own colour: 0x0000FF red, 0x00FF00 green,
// 0xFF0000 blue, and none.
QByteArray fourProfiles()
{
    // The fourth profile's colour line is empty, which reads as no colour.
    return profileLines("One", "10.0.0.1", "255") + profileLines("Two", "10.0.0.2", "65280") +
           profileLines("Three", "10.0.0.3", "16711680") + profileLines("Four", "10.0.0.4", "");
}

// Each test gets its own home folder, a fake prompter that records messages and answers colour
// dialogs, and a free-standing combo box that stands for the chooser of the other page. A test
// either writes Profiles.ini and then calls start(), or calls start() on an empty home to get the
// default profile.
class OptionsPageTest : public ::testing::Test {
protected:
    // Destroys the page while the home folder, prompter and chooser it was given still exist.
    void TearDown() override { page.reset(); }

    // Profiles.ini sits directly in the test's home folder; the page reads it when built and
    // writes it on each edit.
    QString profilesPath() const { return home.filePath(QStringLiteral("Profiles.ini")); }
    void writeProfiles(const QByteArray &bytes) { test::writeFile(profilesPath(), bytes); }

    // The page as the main window holds it, with the chooser of the
    // "Organize List" page beside it.
    void start()
    {
        // Building the page loads or creates Profiles.ini, so any file a test wants read must be
        // written before this call.
        page = std::make_unique<OptionsPage>(prompter);
        page->attachChooser(&chooser);
        page->resize(850, 500);
        page->show();
        // The page must be exposed before mouse clicks and visual rectangles give usable
        // coordinates.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    template <typename T>
    T *find(QAnyStringView name)
    {
        // Controls are looked up by object name, so the tests depend only on the names in ids and
        // not on the layout. A missing name records a failure that carries the name, and the
        // lookup returns null.
        auto *w = page->findChild<T *>(name.toString());
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(QAnyStringView name) { return find<QLineEdit>(name)->text(); }
    void setText(QAnyStringView name, const QString &value)
    {
        // Clearing and then typing key by key sends the text through the same input handling a
        // user's typing takes, unlike setText.
        auto *edit = find<QLineEdit>(name);
        edit->clear();
        QTest::keyClicks(edit, value);
    }
    void click(QAnyStringView name)
    {
        auto *w = find<QWidget>(name);
        // Clicks the centre of the widget, which is enough to trigger both the buttons and the
        // swatch label.
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    QListView *list() { return find<QListView>(ids::profileList); }
    void clickProfile(int row)
    {
        // Clicks the row's centre in the viewport, so the selection goes through the list's own
        // mouse handling, as a user's click would.
        const QRect r = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, r.center());
    }
    QStringList listNames()
    {
        QStringList names;
        // Reads the names from the list model, row by row, in display order.
        for (int r = 0; r < list()->model()->rowCount(); ++r)
            names << list()->model()->index(r, 0).data().toString();
        return names;
    }
    QStringList chooserNames()
    {
        QStringList names;
        for (int i = 0; i < chooser.count(); ++i)
            names << chooser.itemText(i);
        return names;
    }
    // The swatch shows its colour as the Window role of its palette, so that role is what the
    // tests compare.
    QColor swatch() { return find<QLabel>(ids::colorSwatch)->palette().color(QPalette::Window); }
    // The selection both choosers show.
    void expectSelected(int row)
    {
        // One selection is held in three places: the page's current profile, the list's current
        // row and the chooser's index. Each edit must leave all three equal.
        EXPECT_EQ(page->currentProfile(), row);
        EXPECT_EQ(list()->currentIndex().row(), row);
        EXPECT_EQ(chooser.currentIndex(), row);
    }

    // Home and prompter are built with the fixture, before start() builds the page that uses them.
    test::HomeFolder home;
    test::FakePrompter prompter;
    QComboBox chooser;
    std::unique_ptr<OptionsPage> page;
};

TEST_F(OptionsPageTest, FirstStartCreatesAndShowsTheDefaultProfile)
{
    start();
    // Without a Profiles.ini, the page writes the default profile's nine lines and selects that
    // profile. Its colour line holds the stored kActiveTitleBarColor value, so the swatch and the
    // list text take that colour.
    EXPECT_EQ(readFile(profilesPath()), crlf({"TEST Connection", "192.168.1.100", "root", "vekru", "21", "23",
                                              "0", "[~]$", "-2147483646"}));
    EXPECT_EQ(QFile(profilesPath()).permissions() & 0x0077, 0); // nothing for group or others
    EXPECT_EQ(listNames(), QStringList{QStringLiteral("TEST Connection")});
    EXPECT_EQ(chooserNames(), QStringList{QStringLiteral("TEST Connection")});
    expectSelected(0);
    EXPECT_EQ(text(ids::profileName), QStringLiteral("TEST Connection"));
    EXPECT_EQ(text(ids::host), QStringLiteral("192.168.1.100"));
    EXPECT_EQ(text(ids::user), QStringLiteral("root"));
    EXPECT_EQ(text(ids::password), QStringLiteral("vekru"));
    // The password field hides what is typed.
    EXPECT_EQ(find<QLineEdit>(ids::password)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(text(ids::ftpPort), QStringLiteral("21"));
    EXPECT_EQ(text(ids::telnetPort), QStringLiteral("23"));
    EXPECT_EQ(text(ids::prompt), QStringLiteral("[~]$"));
    EXPECT_FALSE(find<QCheckBox>(ids::passiveCheck)->isChecked());
    EXPECT_EQ(swatch(), colorFromStored(kActiveTitleBarColor));
    EXPECT_EQ(page->listTextColor(), colorFromStored(kActiveTitleBarColor));
    // Creating the file on a first start is silent: no message reaches the prompter.
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(OptionsPageTest, ThreeProfilesReadFirstSelectedWithItsStatusTexts)
{
    // Cellar has an empty password, an empty colour line, passive flag 1 and non-default ports, so
    // each kind of field is read from a non-default value.
    writeProfiles(crlf({"Living room", "10.0.0.5", "root", "pw1", "21", "23", "0", "# ", "255",
                        "Cellar", "azbox.lan", "admin", "", "2121", "2323", "1", "[root@azbox ~]#", "",
                        "Roof", "192.168.0.9", "root", "secret", "21", "23", "0", "$", "-2147483646"}));
    start();
    EXPECT_EQ(listNames(),
              (QStringList{QStringLiteral("Living room"), QStringLiteral("Cellar"), QStringLiteral("Roof")}));
    EXPECT_EQ(chooserNames(), listNames());
    expectSelected(0);
    EXPECT_EQ(page->profileStatusText(), QStringLiteral("Profile : Living room"));
    EXPECT_EQ(page->hostStatusText(), QStringLiteral("IP Address : 10.0.0.5 / FTP Port : 21 / Telnet Port : 23"));
    // The stored colour 255 is 0x0000FF, whose low byte is red, so the swatch shows pure red.
    EXPECT_EQ(swatch(), QColor(255, 0, 0));

    // The link and the status bar read the fields as they stand.
    setText(ids::host, QStringLiteral("10.9.9.9"));
    setText(ids::ftpPort, QStringLiteral("2100"));
    EXPECT_EQ(page->host(), QStringLiteral("10.9.9.9"));
    EXPECT_EQ(page->ftpPortText(), QStringLiteral("2100"));
    EXPECT_EQ(page->hostStatusText(), QStringLiteral("IP Address : 10.9.9.9 / FTP Port : 2100 / Telnet Port : 23"));

    // Choosing in the chooser shows the profile in both places.
    QSignalSpy status(page.get(), &OptionsPage::statusTextsChanged);
    QSignalSpy colours(page.get(), &OptionsPage::listTextColorChanged);
    // Down on the focused chooser moves it to the next row, which must also drive the page's
    // selection and the list's.
    chooser.setFocus();
    QTest::keyClick(&chooser, Qt::Key_Down);
    expectSelected(1);
    // One selection change emits the status signal once and the colour signal once, not once for
    // each synchronised widget.
    EXPECT_EQ(status.count(), 1);
    ASSERT_EQ(colours.count(), 1);
    EXPECT_EQ(colours[0][0].value<QColor>(), QColor(0, 0, 0)); // no colour is black
    // The second argument of listTextColorChanged is true here, where a selection sent the colour.
    // The colour buttons further down send false.
    EXPECT_TRUE(colours[0][1].toBool());
    EXPECT_EQ(page->profileStatusText(), QStringLiteral("Profile : Cellar"));
    EXPECT_EQ(page->hostStatusText(), QStringLiteral("IP Address : azbox.lan / FTP Port : 2121 / Telnet Port : 2323"));
    EXPECT_EQ(page->user(), QStringLiteral("admin"));
    EXPECT_EQ(page->password(), QStringLiteral(""));
    EXPECT_EQ(page->telnetPortText(), QStringLiteral("2323"));
    // Passive line "1" reads as checked.
    EXPECT_TRUE(page->passive());
    EXPECT_EQ(page->prompt(), QStringLiteral("[root@azbox ~]#"));

    // And choosing in the list moves the chooser.
    clickProfile(2);
    expectSelected(2);
    EXPECT_EQ(text(ids::profileName), QStringLiteral("Roof"));
    EXPECT_EQ(status.count(), 2);
}

TEST_F(OptionsPageTest, AddAppendsTheFormAsAProfileWithoutColour)
{
    // Keeps the bytes up to "Four", so the file holds only One, Two and Three.
    writeProfiles(fourProfiles().left(fourProfiles().indexOf("Four")));
    start();
    setText(ids::profileName, QStringLiteral("Five"));
    setText(ids::host, QStringLiteral("10.0.0.5"));
    setText(ids::ftpPort, QStringLiteral("2121"));
    // Ticks the passive box, so the new profile stores 1 on its passive line.
    QTest::mouseClick(find<QCheckBox>(ids::passiveCheck), Qt::LeftButton);
    click(ids::addProfileButton);

    EXPECT_EQ(
        listNames(),
        (QStringList{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"), QStringLiteral("Five")}));
    EXPECT_EQ(chooserNames(), listNames());
    expectSelected(3);
    // Add takes every field as the form stands. Fields that were not typed keep One's values, such
    // as user root and password pw-One. The colour line is written empty, although One's is 255.
    EXPECT_EQ(readFile(profilesPath()), fourProfiles().left(fourProfiles().indexOf("Four")) +
                                            crlf({"Five", "10.0.0.5", "root", "pw-One", "2121", "23", "1", "#", ""}));

    // At the next start the added profile's colour is black.
    page.reset();
    start();
    clickProfile(3);
    // An empty colour line reads back as black.
    EXPECT_EQ(swatch(), QColor(0, 0, 0));
}

TEST_F(OptionsPageTest, AddIsRefusedAt101Profiles)
{
    QByteArray file;
    // Builds 101 profiles, named P0 to P100, each with an empty colour, which is the most the list
    // takes.
    for (int i = 0; i < 101; ++i)
        file += profileLines("P" + QByteArray::number(i), "h", "");
    writeProfiles(file);
    start();
    // Add at the limit is refused with one exclamation message titled with the program name. The
    // list, the selection and the file stay unchanged.
    click(ids::addProfileButton);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_EQ(prompter.messages[0].icon, Prompter::Icon::Exclamation);
    EXPECT_EQ(list()->model()->rowCount(), 101);
    expectSelected(0);
    EXPECT_EQ(readFile(profilesPath()), file);
}

TEST_F(OptionsPageTest, RemoveMovesTheLaterProfilesUp)
{
    writeProfiles(fourProfiles());
    start();

    // Selecting Two before the spy starts keeps that selection's colour signal out of the count.
    clickProfile(1);
    QSignalSpy colours(page.get(), &OptionsPage::listTextColorChanged);
    click(ids::removeProfileButton);
    EXPECT_EQ(listNames(), (QStringList{QStringLiteral("One"), QStringLiteral("Three"), QStringLiteral("Four")}));
    EXPECT_EQ(chooserNames(), listNames());
    // After row 1 is removed, the selection stays at row 1, now Three, and the form and the colour
    // show Three.
    expectSelected(1);
    EXPECT_EQ(text(ids::profileName), QStringLiteral("Three"));
    ASSERT_EQ(colours.count(), 1);
    EXPECT_EQ(colours[0][0].value<QColor>(), QColor(0, 0, 255)); // Three's colour came with it
    EXPECT_EQ(readFile(profilesPath()), profileLines("One", "10.0.0.1", "255") +
                                            profileLines("Three", "10.0.0.3", "16711680") +
                                            profileLines("Four", "10.0.0.4", ""));

    // Removing the last selects the new last.
    clickProfile(2);
    click(ids::removeProfileButton);
    EXPECT_EQ(listNames(), (QStringList{QStringLiteral("One"), QStringLiteral("Three")}));
    expectSelected(1);
    EXPECT_EQ(text(ids::profileName), QStringLiteral("Three"));

    // The only profile stays, without a word.
    click(ids::removeProfileButton);
    click(ids::removeProfileButton);
    EXPECT_EQ(listNames(), QStringList{QStringLiteral("One")});
    EXPECT_EQ(chooserNames(), listNames());
    expectSelected(0);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(readFile(profilesPath()), profileLines("One", "10.0.0.1", "255"));
}

TEST_F(OptionsPageTest, UpdateRenamesInBothListsAndKeepsTheColour)
{
    writeProfiles(fourProfiles());
    start();
    // Row 2 is Three, whose colour 16711680 must survive the update.
    clickProfile(2);
    QSignalSpy status(page.get(), &OptionsPage::statusTextsChanged);
    setText(ids::profileName, QStringLiteral("Attic"));
    setText(ids::password, QStringLiteral("new pass"));
    // On save, the leading blank and the trailing x are dropped: the file gets 2323, the number
    // the text begins with.
    setText(ids::telnetPort, QStringLiteral(" 2323x"));
    // Update writes the form over the selected profile and renames it in the list and the chooser.
    // It keeps the profile's stored colour rather than taking one from the form.
    click(ids::updateProfileButton);

    EXPECT_EQ(
        listNames(),
        (QStringList{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Attic"), QStringLiteral("Four")}));
    EXPECT_EQ(chooserNames(), listNames());
    EXPECT_EQ(chooser.currentText(), QStringLiteral("Attic"));
    expectSelected(2);
    // The rename emits statusTextsChanged once.
    EXPECT_EQ(status.count(), 1);
    EXPECT_EQ(page->profileStatusText(), QStringLiteral("Profile : Attic"));
    EXPECT_EQ(readFile(profilesPath()),
              profileLines("One", "10.0.0.1", "255") + profileLines("Two", "10.0.0.2", "65280") +
                  crlf({"Attic", "10.0.0.3", "root", "new pass", "21", "2323", "0", "#", "16711680"}) +
                  profileLines("Four", "10.0.0.4", ""));
}

TEST_F(OptionsPageTest, SetForeColorColoursFourListsAndReachesTheFileAtTheNextSave)
{
    writeProfiles(fourProfiles());
    start();
    clickProfile(1);
    QSignalSpy colours(page.get(), &OptionsPage::listTextColorChanged);

    // The fake prompter answers each colour dialog with the next queued colour. The second dialog
    // below finds the queue empty and counts as cancelled.
    prompter.colors.push_back(QColor(10, 20, 30));
    click(ids::setForeColorButton);
    ASSERT_EQ(colours.count(), 1);
    EXPECT_EQ(colours[0][0].value<QColor>(), QColor(10, 20, 30));
    // The flag is false for the button. The profile's colour changes in memory only, as the
    // unchanged file shows.
    EXPECT_FALSE(colours[0][1].toBool());
    EXPECT_EQ(swatch(), QColor(10, 20, 30));
    EXPECT_EQ(readFile(profilesPath()), fourProfiles()); // nothing written yet

    // A cancelled dialog changes nothing.
    click(ids::setForeColorButton);
    EXPECT_EQ(prompter.dialogTitles.size(), 2);
    EXPECT_EQ(colours.count(), 1);
    EXPECT_EQ(swatch(), QColor(10, 20, 30));

    // Selecting the profile again colours all nine lists.
    clickProfile(1);
    ASSERT_EQ(colours.count(), 2);
    EXPECT_EQ(colours[1][0].value<QColor>(), QColor(10, 20, 30));
    EXPECT_TRUE(colours[1][1].toBool());

    ASSERT_TRUE(page->saveProfiles());
    QByteArray expected = fourProfiles();
    // The stored form puts blue in the high byte: 30 << 16 | 20 << 8 | 10 = 1966080 + 5120 + 10 =
    // 1971210. That value replaces Two's 65280 line.
    expected.replace("\r\n65280\r\n", QByteArray("\r\n" + QByteArray::number(30 << 16 | 20 << 8 | 10) + "\r\n"));
    EXPECT_EQ(readFile(profilesPath()), expected);
}

TEST_F(OptionsPageTest, SwatchColoursTheListsButNotTheProfile)
{
    writeProfiles(fourProfiles());
    start();
    QSignalSpy colours(page.get(), &OptionsPage::listTextColorChanged);

    // Unlike Set Fore Color, a click on the swatch recolours the lists and the swatch but leaves
    // the profile alone, so the saved file stays as it was.
    prompter.colors.push_back(QColor(1, 2, 3));
    click(ids::colorSwatch);
    ASSERT_EQ(colours.count(), 1);
    EXPECT_EQ(colours[0][0].value<QColor>(), QColor(1, 2, 3));
    EXPECT_FALSE(colours[0][1].toBool());
    EXPECT_EQ(swatch(), QColor(1, 2, 3));

    click(ids::colorSwatch); // cancelled
    EXPECT_EQ(colours.count(), 1);
    EXPECT_EQ(swatch(), QColor(1, 2, 3));

    ASSERT_TRUE(page->saveProfiles());
    EXPECT_EQ(readFile(profilesPath()), fourProfiles());
}

TEST_F(OptionsPageTest, ClickingTheSelectedProfileShowsItAgain)
{
    writeProfiles(fourProfiles());
    start();
    setText(ids::host, QStringLiteral("edited"));
    QSignalSpy selected(page.get(), &OptionsPage::profileSelected);
    // Clicking the row that is already selected reloads it into the form, discarding the typed
    // host, and emits profileSelected once.
    clickProfile(0);
    EXPECT_EQ(text(ids::host), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(selected.count(), 1);

    // A click on another profile shows it once.
    clickProfile(3);
    EXPECT_EQ(selected.count(), 2);
    EXPECT_EQ(text(ids::profileName), QStringLiteral("Four"));
}

TEST_F(OptionsPageTest, AFileThatIsNotWholeProfilesIsKeptAndTheDefaultOffered)
{
    // The result is 35 lines, not a multiple of nine, so the file is not whole profiles.
    QByteArray eightLines = fourProfiles();
    eightLines.chop(2); // "Four" loses its empty colour line
    eightLines = eightLines.left(eightLines.lastIndexOf("\r\n") + 2);
    writeProfiles(eightLines);
    start();
    // Such a file is copied to Profiles.ini.bak before the default profile takes its place, and no
    // message is shown.
    EXPECT_EQ(readFile(profilesPath() + QStringLiteral(".bak")), eightLines);
    EXPECT_EQ(listNames(), QStringList{QStringLiteral("TEST Connection")});
    EXPECT_EQ(chooserNames(), listNames());
    EXPECT_EQ(readFile(profilesPath()), crlf({"TEST Connection", "192.168.1.100", "root", "vekru", "21", "23",
                                              "0", "[~]$", "-2147483646"}));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(OptionsPageTest, TestButtonsAskTheLink)
{
    start();
    // The two test buttons only emit requests. A spy per signal shows that each button asks for
    // its own test and not the other.
    QSignalSpy connection(page.get(), &OptionsPage::testConnectionRequested);
    QSignalSpy login(page.get(), &OptionsPage::testLoginRequested);
    click(ids::testConnectionButton);
    EXPECT_EQ(connection.count(), 1);
    EXPECT_EQ(login.count(), 0);
    click(ids::testLoginButton);
    EXPECT_EQ(login.count(), 1);
}

// Whatever way a CR, LF or other control character comes into a connection
// field (typed, pasted, set), the field keeps one line without it.
TEST_F(OptionsPageTest, ConnectionFieldsKeepOneLine)
{
    writeProfiles(fourProfiles());
    start();
    auto *password = find<QLineEdit>(ids::password);
    // The clipboard holds three lines. Pasting must join them with every CR and LF removed and
    // leave the cursor at the end of the joined text.
    QApplication::clipboard()->setText(QStringLiteral("pw\r\nDELE DVBS.dat\r\n"));
    password->clear();
    password->setFocus();
    password->paste();
    EXPECT_EQ(password->text(), QStringLiteral("pwDELE DVBS.dat"));
    EXPECT_EQ(password->cursorPosition(), password->text().size());

    setText(ids::host, QStringLiteral(" 10.0.0.9 "));
    // setText bypasses typing, so this checks that the field also filters text set from code. The
    // leading blank stays; only the newline goes.
    find<QLineEdit>(ids::host)->setText(QStringLiteral(" 10.0.0.9\n"));
    find<QLineEdit>(ids::user)->setText(QStringLiteral("ro\tot"));
    find<QLineEdit>(ids::ftpPort)->setText(QStringLiteral("2\r121"));
    find<QLineEdit>(ids::telnetPort)->setText(QStringLiteral("\x1b" "23"));
    const ConnectionSettings s = page->connectionSettings();
    // connectionSettings keeps the host as typed, leading blank included, and hostName trims it.
    EXPECT_EQ(s.host, QStringLiteral(" 10.0.0.9"));
    EXPECT_EQ(hostName(s.host), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(s.user, QStringLiteral("root"));
    EXPECT_EQ(s.password, QStringLiteral("pwDELE DVBS.dat"));
    // "2\r121" loses its CR and becomes 2121, read as if the CR had never been there.
    EXPECT_EQ(s.ftpPort, QStringLiteral("2121"));
    EXPECT_EQ(s.telnetPort, QStringLiteral("23"));

    click(ids::updateProfileButton);
    EXPECT_TRUE(prompter.messages.empty());
    // The five connection lines appear one after another in the file, with the control characters
    // gone.
    EXPECT_TRUE(readFile(profilesPath()).contains(crlf({" 10.0.0.9", "root", "pwDELE DVBS.dat", "2121", "23"})));
}

// The port is stored as it is used: the number its text begins with.
TEST_F(OptionsPageTest, APortIsStoredAsItIsUsed)
{
    writeProfiles(fourProfiles());
    start();
    // "2e1" is not read as a floating-point number: its leading number is 2.
    setText(ids::ftpPort, QStringLiteral("2e1"));
    setText(ids::telnetPort, QStringLiteral("21abc"));
    click(ids::updateProfileButton);
    EXPECT_EQ(portNumber(page->ftpPortText()), 2);
    EXPECT_EQ(portNumber(page->telnetPortText()), 21);
    // The file stores the numbers, not the texts, so "21abc" is written as 21, and the profile in
    // memory matches.
    EXPECT_TRUE(readFile(profilesPath()).contains(crlf({"pw-One", "2", "21"})));
    EXPECT_EQ(page->profiles()[0].ftpPort, 2);
    EXPECT_EQ(page->profiles()[0].telnetPort, 21);
}

// A login the receiver's single-byte text cannot hold is not stored as "?":
// the profile stays as it was, and the user is told why.
TEST_F(OptionsPageTest, ALoginTheReceiverCannotReadIsNotStored)
{
    writeProfiles(fourProfiles());
    start();
    // These characters have no single byte in the receiver's encoding.
    find<QLineEdit>(ids::password)->setText(QString::fromUtf8("\u043f\u0430\u0440\u043e\u043b\u044c"));
    click(ids::updateProfileButton);
    // Add refuses the same form for the same reason and gives a second, identical message.
    click(ids::addProfileButton);
    ASSERT_EQ(prompter.messages.size(), 2u);
    for (const auto &m : prompter.messages) {
        EXPECT_EQ(m.title, QStringLiteral("Kestrovan"));
        EXPECT_EQ(m.text, QStringLiteral("The password holds a character that cannot be sent to the AZBox."));
    }
    // Neither refused edit touched the file or the list.
    EXPECT_EQ(readFile(profilesPath()), fourProfiles());
    EXPECT_EQ(listNames().size(), 4);
}

// A Profiles.ini that cannot be written is reported, not passed over.
TEST_F(OptionsPageTest, AProfilesFileThatCannotBeWrittenIsReported)
{
    writeProfiles(fourProfiles());
    start();
    // Something that is no file now stands where Profiles.ini was.
    ASSERT_TRUE(QFile::remove(profilesPath()));
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Profiles.ini")));
    setText(ids::profileName, QStringLiteral("Attic"));
    click(ids::updateProfileButton);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].icon, Prompter::Icon::Exclamation);
    // The message gives the reason first and ends with the file's path in native separators.
    EXPECT_TRUE(prompter.messages[0].text.startsWith(QStringLiteral("Profiles.ini could not be written: ")));
    EXPECT_TRUE(prompter.messages[0].text.endsWith(QDir::toNativeSeparators(profilesPath())));
    EXPECT_EQ(listNames()[0], QStringLiteral("Attic")) << "the profile list has the change all the same";
}

TEST_F(OptionsPageTest, EveryControlFitsThePageAtTheWindowsSmallestSize)
{
    writeProfiles(fourProfiles());
    start();
    // The "Options" page inside a window of 873 by 600 pixels.
    page->resize(850, 500);
    QCoreApplication::processEvents();
    for (QLatin1StringView name :
         {ids::profileList, ids::profileButtonFrame, ids::profileListFrame, ids::connectionFrame, ids::profileName,
          ids::host, ids::user, ids::password, ids::ftpPort, ids::telnetPort, ids::passiveCheck, ids::prompt,
          ids::colorSwatch, ids::addProfileButton, ids::removeProfileButton, ids::updateProfileButton,
          ids::setForeColorButton, ids::testConnectionButton, ids::testLoginButton}) {
        auto *w = find<QWidget>(name);
        // Maps each control's origin into page coordinates, so that its whole rectangle can be
        // checked against the page.
        const QRect r(w->mapTo(page.get(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(w->isVisible()) << name;
        EXPECT_TRUE(page->rect().contains(r)) << name;
        // A control narrower than its minimum size hint would clip its content.
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name;
    }
    // Update Profile lies above Add and Remove, which share a row at the
    // foot of their frame.
    EXPECT_EQ(find<QWidget>(ids::addProfileButton)->y(), find<QWidget>(ids::removeProfileButton)->y());
    EXPECT_LT(find<QWidget>(ids::updateProfileButton)->y(), find<QWidget>(ids::addProfileButton)->y());
    // Saves a screenshot into the build folder; the test does not read it back.
    page->grab().save(QStringLiteral(KESTROVAN_BUILD_DIR "/options_page.png"));
}

} // namespace
