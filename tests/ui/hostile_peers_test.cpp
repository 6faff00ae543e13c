// The window against peers that misbehave: a Telnet shell that floods it, an
// FTP server that trickles, cuts files short without a word or keeps
// uploads short. The window stays responsive, shows what happened and leaves
// both sides as they were.
#include "link_window.h"
#include "ui/control_ids.h"

#include <QPlainTextEdit>

#include <map>

using namespace kestrovan;
namespace fx = kestrovan::fixture;

namespace {

class HostilePeers : public test::LinkWindowTest {
protected:
    void SetUp() override
    {
        if (const QString why = test::ftpPeerMissing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        writeReceiverSet(11);
        for (const char *name : {"all_channel.dat", "antenna_list.dat", "DVBS.dat"})
            receiverFiles[name] = test::readFile(disk2(name));
        openWindow();
    }

    void startFtp(const QString &fault)
    {
        ftp.stop();
        ASSERT_TRUE(test::startFtpPeer(ftp, root.path(), fault)) << ftp.error().toStdString();
        setField(ids::ftpPort, QString::number(ftp.port()));
    }
    void startShell(const QString &mode)
    {
        ASSERT_TRUE(test::startScriptPeer(shell, mode, record())) << shell.error().toStdString();
        setField(ids::telnetPort, QString::number(shell.port()));
    }
    QPlainTextEdit *console() { return window->findChild<QPlainTextEdit *>(ids::telnetConsole); }
    QString record() const { return work.filePath("record"); }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto &m : prompter->messages)
            texts << m.title + "|" + m.text;
        return texts;
    }
    void expectReceiverUntouched()
    {
        EXPECT_EQ(QDir(disk2()).entryList(QDir::Files), (QStringList{"all_channel.dat", "antenna_list.dat", "DVBS.dat"}));
        for (const auto &[name, bytes] : receiverFiles)
            EXPECT_EQ(test::readFile(disk2(name)), bytes) << name.toStdString();
    }

    test::Peer ftp, shell;
    std::map<QString, QByteArray> receiverFiles;
};

// A shell that floods the console after the user name or after the
// password: the window keeps turning, the console holds at most 20,000
// characters, and the session ends at its limit with its message.
TEST_F(HostilePeers, AFloodingShellNeitherFreezesTheWindowNorFillsTheConsole)
{
    struct Case {
        const char *mode;
        QLatin1StringView button;
    };
    for (const Case &c :
         {Case{"flood-after-password", ids::testLoginButton}, Case{"flood-after-user", ids::restartButton}}) {
        SCOPED_TRACE(c.mode);
        shell.stop();
        prompter->messages.clear();
        startShell(QString::fromLatin1(c.mode));
        qsizetype mostShown = 0;
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&] {
            mostShown = std::max(mostShown, console()->toPlainText().size());
        });
        sample.start(50);
        test::LoopWatch loop;
        click(c.button);
        ASSERT_TRUE(waitIdle());
        sample.stop();
        EXPECT_LT(loop.longestGapMs(), 100) << "the window kept turning";
        EXPECT_EQ(messageTexts(), QStringList{"Failure|No answer from the host - IP address 127.0.0.1 (port"
                                              + QString::number(shell.port()) + ")\r\n\r\n"});
        EXPECT_GT(mostShown, 1000) << "the flood was shown";
        EXPECT_LE(mostShown, 20000);
        EXPECT_TRUE(window->findChild<QWidget *>(c.button)->isEnabled());
    }
    EXPECT_FALSE(test::readFile(record()).contains("REBOOT"));
}

// A server that trickles every file: each download ends as stalled, the
// window stays responsive and the set loaded before stays.
TEST_F(HostilePeers, ATricklingReceiveEndsAndKeepsTheLoadedSet)
{
    startFtp("none");
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(services(), 5);
    ASSERT_TRUE(prompter->messages.empty());

    startFtp("trickle");
    fx::writeFileSet(disk2().toStdString(), fx::maximal());
    test::LoopWatch loop;
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_LT(loop.longestGapMs(), 100);
    EXPECT_EQ(messageTexts(), QStringList(3, "Kestrovan|Transfer interrupted - Unable To Complete Request."));
    EXPECT_EQ(services(), 5);
    EXPECT_TRUE(window->findChild<QWidget *>(ids::receiveButton)->isEnabled());
}

// A server that cannot tell sizes and ends each download half-way with 226:
// the half files are refused by the load, the log says that no size could
// be checked, and the set loaded before stays.
TEST_F(HostilePeers, FilesCutShortByAServerWithoutSizesAreNotLoaded)
{
    startFtp("none");
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(services(), 5);

    startFtp("no-size-cut");
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    // The first half file the load meets is refused with its reason.
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].title, "Failure");
    EXPECT_TRUE(prompter->messages[0].text.contains(QDir::toNativeSeparators(home.tmp())))
        << prompter->messages[0].text.toStdString();
    EXPECT_EQ(services(), 5);
    const QByteArray log = test::readFile(QDir(home.tmp()).filePath("FTPLog.txt"));
    EXPECT_EQ(log.count("could not be checked"), 3) << log.toStdString();
    expectReceiverUntouched();
}

// A server that keeps uploads short and answers 226 all the same: the send
// fails at the first short file, says that the receiver's files were left
// as they were, and they were; no reload is sent.
TEST_F(HostilePeers, ASendToAServerThatKeepsFilesShortLeavesTheReceiverAsItWas)
{
    if (const QString why = test::busyboxMissing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    startFtp("none");
    startShell("split");
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(services(), 5);

    startFtp("truncate");
    click(ids::sendButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(messageTexts(), QStringList{"Kestrovan|Transfer incomplete - Unable To Complete Request.\r\n\r\n"
                                          "The files on the AZBox were left as they were."});
    expectReceiverUntouched();
    EXPECT_FALSE(QFileInfo::exists(record())) << "no reload";
    EXPECT_TRUE(window->findChild<QWidget *>(ids::sendButton)->isEnabled());
}

} // namespace
