// The whole road through the window against real peers: receive a set from
// the FTP peer, send it back, and the reload over Telnet.
#include "link_window.h"
#include "ui/control_ids.h"
#include "ui/controls/status_window.h"

#include <QPlainTextEdit>

using namespace kestrovan;
namespace fx = kestrovan::fixture;

namespace {

class ReceiverRoad : public test::LinkWindowTest {
protected:
    void SetUp() override
    {
        // Each check skips the test rather than failing it when a peer cannot run on this machine;
        // an empty returned text means the peer is there, and a non-empty one is the reason shown
        // with the skip.
        if (const QString why = test::ftpPeerMissing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        if (const QString why = test::busyboxMissing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        // Five services are written for the receiver side, and every receive below is checked
        // against services() equal to 5.
        writeReceiverSet(5);
        ASSERT_TRUE(test::startFtpPeer(ftp, root.path()));
        ASSERT_TRUE(test::startTelnetd(telnet, work.path(), record())) << telnet.error().toStdString();
        // The window opens only once both peers run, and the port fields are then set to the ports
        // the peers got, so the window's transfers reach these two peers.
        openWindow();
        setField(ids::ftpPort, QString::number(ftp.port()));
        setField(ids::telnetPort, QString::number(telnet.port()));
    }

    // This is the file handed to the Telnet daemon in SetUp; the tests look for the reboot command
    // in it to tell whether a reload was sent.
    QString record() const { return QDir(work.path()).filePath(QStringLiteral("record.txt")); }

    test::Peer ftp, telnet;
};

} // namespace

TEST_F(ReceiverRoad, ReceiveThenSendBackAndReload)
{
    // The receive is still running when click returns, so the buttons checked next show the
    // window's state during the transfer, before waitIdle.
    click(ids::receiveButton);
    // While the transfer runs nothing else that loads, saves or transfers can start.
    EXPECT_FALSE(enabled(ids::receiveButton));
    EXPECT_FALSE(enabled(ids::sendButton));
    EXPECT_FALSE(enabled(ids::openFilesButton));
    EXPECT_FALSE(enabled(ids::saveFilesButton));
    // The satellite page's save of its pair would go into the tmp folder
    // the transfer holds.
    EXPECT_FALSE(enabled(ids::saveSatelliteFilesButton));
    // ASSERT, not EXPECT: the checks after this one mean nothing if the transfer never ended.
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(enabled(ids::receiveButton));
    EXPECT_TRUE(enabled(ids::openFilesButton));
    EXPECT_TRUE(enabled(ids::saveSatelliteFilesButton));
    // A clean receive shows no message, so any message the prompter collected fails the test with
    // its title and text.
    for (const auto &m : prompter->messages)
        ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kestrovan   v.0.9.2880c  -  [From AZBox]"));
    EXPECT_EQ(services(), 5);
    EXPECT_FALSE(window->statusWindow()->isVisible());

    // Spoil the receiver's copies: the send must put the originals back.
    for (const char *name : {"all_channel.dat", "DVBS.dat", "antenna_list.dat"})
        test::writeFile(disk2(QString::fromLatin1(name)), "spoilt");
    // The send uploads the set loaded by the receive, so the spoilt copies on the receiver must
    // end up equal to the fixture's images of set.
    click(ids::sendButton);
    EXPECT_FALSE(enabled(ids::sendButton));
    EXPECT_FALSE(enabled(ids::saveSatelliteFilesButton));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(enabled(ids::saveSatelliteFilesButton));
    for (const auto &m : prompter->messages)
        ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();
    EXPECT_EQ(test::readFile(disk2(QStringLiteral("all_channel.dat"))), test::bytesOf(fx::buildAllChannel(set)));
    EXPECT_EQ(test::readFile(disk2(QStringLiteral("DVBS.dat"))), test::bytesOf(fx::buildDvbs(set)));
    EXPECT_EQ(test::readFile(disk2(QStringLiteral("antenna_list.dat"))), test::bytesOf(fx::buildAntenna(set)));
    // The reboot command in the daemon's record shows that the reload followed the uploads.
    EXPECT_TRUE(test::readFile(record()).contains("vfd_display -td210 REBOOT"));
    // The console must show the Telnet session's text, but the text "azbox" must not appear in it.
    EXPECT_FALSE(window->findChild<QPlainTextEdit *>(ids::telnetConsole)->toPlainText().isEmpty());
    EXPECT_FALSE(
        window->findChild<QPlainTextEdit *>(ids::telnetConsole)->toPlainText().contains(QStringLiteral("azbox")));
}

TEST_F(ReceiverRoad, ARefusedLoginLoadsNothingAndKeepsTheSet)
{
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(services(), 5);

    // With the wrong password the FTP login fails. disk2 is overwritten with the maximal set
    // first, so a receive that went past the login would load a different set and change the
    // service count.
    setField(ids::password, QStringLiteral("wrong"));
    prompter->messages.clear();
    fx::writeFileSet(disk2().toStdString(), fx::maximal());
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    // The bool from each comparison counts as 0 or 1, so refused ends as the number of exact
    // matches.
    int refused = 0;
    for (const auto &m : prompter->messages)
        refused += m.title == QStringLiteral("Error") && m.text == QStringLiteral("Invalid username or password");
    EXPECT_EQ(refused, 1) << "the receive ends at the refused login";
    // One message in all: nothing is reported after the refused login.
    EXPECT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(services(), 5); // the set received before stays
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("[From AZBox]")));

    // A send with the wrong password stops at its first upload: no reload.
    prompter->messages.clear();
    click(ids::sendButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_FALSE(prompter->messages.empty());
    EXPECT_EQ(prompter->messages.front().text,
              QStringLiteral("Invalid username or password\r\n\r\nThe files on the AZBox were left as they were."));
    // No reboot command in the record means no reload was sent after the failed upload.
    EXPECT_FALSE(test::readFile(record()).contains("REBOOT"));
    EXPECT_TRUE(enabled(ids::sendButton));
}

TEST_F(ReceiverRoad, TestButtonsReportTheirOutcome)
{
    // The connection test reports the port in its text, followed by two line breaks.
    click(ids::testConnectionButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Information"));
    EXPECT_EQ(prompter->messages[0].text,
              QStringLiteral("Successfully connected to the AZBox on IP address 127.0.0.1 (port")
                  + QString::number(telnet.port()) + QStringLiteral(")\r\n\r\n"));
    // The login test's failure text names the user but must never contain the password typed.
    setField(ids::password, QStringLiteral("wrong"));
    click(ids::testLoginButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(prompter->messages.size(), 2u);
    EXPECT_EQ(prompter->messages[1].title, QStringLiteral("Failure"));
    EXPECT_TRUE(prompter->messages[1].text.startsWith(QStringLiteral("Login incorrect - Username : root")));
    EXPECT_FALSE(prompter->messages[1].text.contains(QStringLiteral("wrong")));
}

TEST_F(ReceiverRoad, AReceivedFileThatStopsInsideARecordKeepsTheLoadedSet)
{
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(services(), 5);

    // The receiver's DVBS.dat ends inside its first satellite's transponders.
    auto other = fx::small();
    other.satellites[0].name = "Changed";
    fx::writeFileSet(disk2().toStdString(), other);
    const auto dvbs = fx::buildDvbs(other);
    test::writeFile(disk2(QStringLiteral("DVBS.dat")), test::bytesOf(dvbs).left(128 + 124 + 50));
    prompter->messages.clear();
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());

    ASSERT_EQ(prompter->messages.size(), 1u);
    const auto &m = prompter->messages[0];
    EXPECT_EQ(m.title, QStringLiteral("Failure"));
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("DVBS.dat did not arrive whole from the AZBox")))
        << m.text.toStdString();
    EXPECT_TRUE(m.text.contains(QStringLiteral("\"Open Files\""))) << m.text.toStdString();
    // The message names the copy left in tmp, with the platform's separators, for the user to open
    // with "Open Files".
    EXPECT_TRUE(m.text.contains(QDir::toNativeSeparators(QDir(home.tmp()).filePath(QStringLiteral("DVBS.dat")))));
    // The set received before stays, with its satellite names.
    EXPECT_EQ(window->fileSet()->satellites.satellites[0].name, "Astra 19.2E");
    EXPECT_EQ(services(), 5);

    // The copy in tmp opens, with the warning, and keeps its bytes.
    prompter->messages.clear();
    // Opening the truncated copy from tmp warns once, keeps all 302 bytes, but reads no satellite
    // from them.
    ASSERT_TRUE(window->loadFolder(home.tmp(), home.tmp()));
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_TRUE(prompter->messages[0].text.contains(QStringLiteral("DVBS.dat: ")));
    EXPECT_EQ(window->fileSet()->dvbs.size(), 128u + 124 + 50);
    EXPECT_EQ(window->fileSet()->satellites.satellites.size(), 0u);
}

// A receive is a load like an open: the lists start afresh, and a file it
// refuses is named.
TEST_F(ReceiverRoad, AReceiveStartsTheListsAfreshAndNamesTheFileItRefuses)
{
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(services(), 5);
    // A row is selected in the all-TV order table so that the next receive can be seen to clear
    // it.
    auto *tv = window->findChild<QTableView *>(ids::tvOrderList);
    ASSERT_GE(tv->model()->rowCount(), 2);
    tv->selectRow(1);
    ASSERT_EQ(tv->selectionModel()->selectedRows().size(), 1);

    // The same set again: nothing is chosen in the all-TV order.
    prompter->messages.clear();
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(prompter->messages.empty());
    EXPECT_TRUE(tv->selectionModel()->selectedRows().isEmpty());

    // An all_channel.dat below version 6 is refused by name.
    auto old = fx::buildAllChannel(fx::small());
    // Byte 0 is set to 5, below the version 6 the loader takes, and the rest of the file is left
    // as built.
    old.put8(0, 5);
    test::writeFile(disk2(QStringLiteral("all_channel.dat")), test::bytesOf(old));
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Kestrovan"));
    // The refusal comes with no icon and with the window's own name as its title.
    EXPECT_EQ(prompter->messages[0].icon, Prompter::Icon::None);
    EXPECT_EQ(prompter->messages[0].text,
              QStringLiteral("Version < 6 is not supported\r\n\r\n")
                  + QDir::toNativeSeparators(QDir(home.tmp()).filePath(QStringLiteral("all_channel.dat"))));
    EXPECT_EQ(services(), 5);
}
