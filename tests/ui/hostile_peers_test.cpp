// The window against peers that misbehave: a Telnet shell that floods it, an
// FTP server that trickles, cuts files short without a word or keeps
// uploads short. The window stays responsive, shows what happened and leaves
// both sides as they were.
#include "link_window.h"
#include "ui/control_ids.h"

#include <QAction>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QRegularExpression>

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
        for (const char *file : {"all_channel.dat", "antenna_list.dat", "DVBS.dat"}) {
            const QString name = QString::fromLatin1(file);
            receiverFiles[name] = test::readFile(disk2(name));
        }
        openWindow();
    }

    void startFtp(const QString &fault, const QStringList &options = {})
    {
        ftp.stop();
        ASSERT_TRUE(test::startFtpPeer(ftp, root.path(), fault, options)) << ftp.error().toStdString();
        setField(ids::ftpPort, QString::number(ftp.port()));
    }
    void startShell(const QString &mode)
    {
        shell.stop();
        ASSERT_TRUE(test::startScriptPeer(shell, mode, record())) << shell.error().toStdString();
        setField(ids::telnetPort, QString::number(shell.port()));
    }
    // Receives the set from a well-behaved server, then gives the receiver
    // a set of its own (another satellite name), so that what a send leaves
    // there tells the sent files from the receiver's.
    void receiveThenChangeTheReceiversSet()
    {
        startFtp(QStringLiteral("none"));
        click(ids::receiveButton);
        ASSERT_TRUE(waitIdle());
        ASSERT_EQ(services(), 5);
        ASSERT_TRUE(prompter->messages.empty());
        auto own = fx::small();
        own.noiseSeed = 12;
        own.satellites[0].name = "The receiver's own";
        own.satellites[0].antenna.lnbFreq = 9750;
        fx::writeFileSet(disk2().toStdString(), own);
        for (const char *file : {"all_channel.dat", "antenna_list.dat", "DVBS.dat"}) {
            const QString name = QString::fromLatin1(file);
            receiverFiles[name] = test::readFile(disk2(name));
        }
    }
    // Puts the receiver's own set back as the only files there.
    void resetReceiver()
    {
        for (const QString &name : QDir(disk2()).entryList(QDir::Files))
            QFile::remove(disk2(name));
        for (const auto &[name, bytes] : receiverFiles)
            test::writeFile(disk2(name), bytes);
    }
    // Gives the receiver its own set again and forgets the last send's
    // messages and reload, then sends to an FTP peer with the fault and
    // options; whether the send ended.
    bool sendAfresh(const QString &fault, const QStringList &options)
    {
        resetReceiver();
        QFile::remove(record());
        prompter->messages.clear();
        startFtp(fault, options);
        if (HasFatalFailure())
            return false;
        click(ids::sendButton);
        return waitIdle();
    }
    // The receiver's folder, each file with what it holds: "=user" a file
    // the user keeps there, as it was; "=old" the receiver's own bytes of
    // that file of the set, "=new" the bytes the send wrote (its working
    // copy in tmp), "=other" anything else. The send's temporary files and
    // backups count as the file they stand for.
    QStringList receiverFolder() const
    {
        static const QRegularExpression sendsOwn(QStringLiteral("^(.+)\\.kestrovan-(part|old)(-\\d+)?$"));
        QStringList listing;
        for (const QString &name : QDir(disk2()).entryList(QDir::Files)) {
            const QByteArray bytes = test::readFile(disk2(name));
            if (const auto user = userFiles.find(name); user != userFiles.end() && bytes == user->second) {
                listing << name + QStringLiteral("=user");
                continue;
            }
            const auto match = sendsOwn.match(name);
            const QString base = match.hasMatch() ? match.captured(1) : name;
            const auto own = receiverFiles.find(base);
            const QString what = own != receiverFiles.end() && bytes == own->second ? QStringLiteral("old")
                                 : bytes == test::readFile(QDir(home.tmp()).filePath(base)) ? QStringLiteral("new")
                                                                                          : QStringLiteral("other");
            listing << name + QStringLiteral("=") + what;
        }
        return listing;
    }
    // The same in no particular order: the given names, and the folder.
    void expectReceiverFolderHolds(QStringList names) const
    {
        QStringList held = receiverFolder();
        held.sort(Qt::CaseInsensitive);
        names.sort(Qt::CaseInsensitive);
        EXPECT_EQ(held, names);
    }
    QString hostText(const test::Peer &peer) const
    {
        return QStringLiteral("127.0.0.1 (port") + QString::number(peer.port()) + QStringLiteral(")\r\n\r\n");
    }
    // A download cut off, as the user is told of it.
    QString interruptedText(const QString &name, qsizetype arrived) const
    {
        return QStringLiteral("Kestrovan|Transfer interrupted - Unable To Complete Request.\r\n\r\n") + name
               + QStringLiteral(": ") + QString::number(arrived) + QStringLiteral(" of ")
               + QString::number(receiverFiles.at(name).size()) + QStringLiteral(" bytes arrived.");
    }
    QPlainTextEdit *console() { return window->findChild<QPlainTextEdit *>(ids::telnetConsole); }
    QString record() const { return work.filePath(QStringLiteral("record")); }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto &m : prompter->messages)
            texts << m.title + QStringLiteral("|") + m.text;
        return texts;
    }
    void expectReceiverUntouched()
    {
        EXPECT_EQ(QDir(disk2()).entryList(QDir::Files),
                  (QStringList{QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat"),
                               QStringLiteral("DVBS.dat")}));
        for (const auto &[name, bytes] : receiverFiles)
            EXPECT_EQ(test::readFile(disk2(name)), bytes) << name.toStdString();
    }

    // Starts the FTP peer with the user's own files beside the set, and
    // keeps what they hold.
    void startFtpWithUserFiles(const QString &fault, QStringList options, const QStringList &names)
    {
        for (const QString &name : names)
            options << QStringLiteral("--user-file") << name;
        startFtp(fault, options);
        userFiles.clear();
        for (const QString &name : names)
            userFiles[name] = test::readFile(disk2(name));
    }
    QString copiesFolder() const
    {
        return QDir::toNativeSeparators(QDir(home.tmp()).filePath(QStringLiteral("before-send")));
    }

    // Limits under which a silent server holds a session for as long as a
    // real one would.
    void patientLimits()
    {
        LinkLimits limits = test::testLimits();
        limits.stallMs = 30000;
        window->receiverLink()->setLimits(limits);
    }
    // Closes the window as the user does, by its close box or by Exit in the
    // File menu, answering the question with the given choice (0 "Wait",
    // 1 "Close now"); the window tells when the program may end.
    void closeWindow(int choice, bool byExit = false)
    {
        QObject::connect(window.get(), &MainWindow::readyToQuit, window.get(), [this] { ++readyToQuit; });
        prompter->choices.push_back(choice);
        if (byExit)
            window->findChild<QAction *>(ids::exitAction)->trigger();
        else
            window->close();
    }
    QString commands() const { return work.filePath(QStringLiteral("commands")); }
    // Waits until the FTP peer has received the command line.
    bool peerGot(const QByteArray &line)
    {
        return test::waitUntil([&] { return test::readFile(commands()).contains(QByteArray(line + '\n')); }, 20000);
    }
    QString ftpLog() const
    {
        return QString::fromLatin1(test::readFile(QDir(home.tmp()).filePath(QStringLiteral("FTPLog.txt"))));
    }

    test::Peer ftp, shell;
    int readyToQuit = 0;
    std::map<QString, QByteArray> receiverFiles;
    std::map<QString, QByteArray> userFiles;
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
        EXPECT_LT(loop.longestGapMs(), 2000) << "the window kept turning";
        EXPECT_EQ(messageTexts(),
                  QStringList{QStringLiteral("Failure|No answer from the host - IP address 127.0.0.1 (port")
                              + QString::number(shell.port()) + QStringLiteral(")\r\n\r\n")});
        EXPECT_GT(mostShown, 1000) << "the flood was shown";
        EXPECT_LE(mostShown, 20000);
        EXPECT_TRUE(window->findChild<QWidget *>(QString::fromLatin1(c.button))->isEnabled());
    }
    EXPECT_FALSE(test::readFile(record()).contains("REBOOT"));
}

// A server that trickles every file: each download ends as stalled, the
// window stays responsive and the set loaded before stays.
TEST_F(HostilePeers, ATricklingReceiveEndsAndKeepsTheLoadedSet)
{
    startFtp(QStringLiteral("none"));
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(services(), 5);
    ASSERT_TRUE(prompter->messages.empty());

    startFtp(QStringLiteral("trickle"));
    fx::writeFileSet(disk2().toStdString(), fx::maximal());
    test::LoopWatch loop;
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_LT(loop.longestGapMs(), 2000);
    // Each message names its file and how much of it came.
    const QStringList texts = messageTexts();
    ASSERT_EQ(texts.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString name = ReceiveFromAZBox::fileNames()[i];
        const QRegularExpression said(QStringLiteral("^Kestrovan\\|Transfer interrupted - Unable To Complete "
                                                     "Request\\.\r\n\r\n")
                                      + QRegularExpression::escape(name) + QStringLiteral(": \\d+ of ")
                                      + QString::number(test::readFile(disk2(name)).size())
                                      + QStringLiteral(" bytes arrived\\.$"));
        EXPECT_TRUE(said.match(texts[i]).hasMatch()) << texts[i].toStdString();
    }
    EXPECT_EQ(services(), 5);
    EXPECT_TRUE(window->findChild<QWidget *>(ids::receiveButton)->isEnabled());
}

// A server that cannot be reached or logged into costs one wait and one
// message: the receive ends at its first session, and the set loaded
// before stays.
TEST_F(HostilePeers, AReceiveEndsAtTheFirstSessionThatCannotLogIn)
{
    startFtp(QStringLiteral("none"));
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(services(), 5);
    const QString noConnection = QStringLiteral("Error|Unknown Error: No connection Established");
    struct Case {
        const char *what;
        QString mode; // a script peer's mode, or the FTP peer's fault
        QStringList options;
        QString password;
        QString message;
        QByteArray oneSession; // what the peer records once a session
    };
    const std::vector<Case> cases = {
        {"the server never greets", QStringLiteral("silent"), {}, QStringLiteral("azbox"), noConnection,
         "<closed>"},
        {"the server never answers USER", QStringLiteral("none"), {QStringLiteral("--mute"), QStringLiteral("USER")},
         QStringLiteral("azbox"), noConnection, "USER "},
        {"a wrong password", QStringLiteral("none"), {}, QStringLiteral("wrong"),
         QStringLiteral("Error|Invalid username or password"), "PASS "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prompter->messages.clear();
        const QString commands = work.filePath(QStringLiteral("commands"));
        QFile::remove(commands);
        if (c.mode == QLatin1String("silent")) {
            ftp.stop();
            ASSERT_TRUE(test::startScriptPeer(ftp, c.mode, commands)) << ftp.error().toStdString();
            setField(ids::ftpPort, QString::number(ftp.port()));
        } else {
            startFtp(c.mode, c.options + QStringList{QStringLiteral("--record"), commands});
        }
        setField(ids::password, c.password);
        click(ids::receiveButton);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(messageTexts(), QStringList{c.message});
        // The peer may note the end of the session after the receive ended.
        test::waitUntil([&] { return test::readFile(commands).count(c.oneSession) > 0; }, 5000);
        EXPECT_EQ(test::readFile(commands).count(c.oneSession), 1) << test::readFile(commands).toStdString();
        EXPECT_EQ(services(), 5);
        EXPECT_TRUE(enabled(ids::receiveButton));
        expectReceiverUntouched();
    }
}

// A file that arrives cut is named with what came of it, under the reason.
TEST_F(HostilePeers, AReceiveThatFailsNamesTheFileAndWhatArrived)
{
    startFtp(QStringLiteral("none"));
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(services(), 5);
    const QString kept = QStringLiteral("Failure|Not every file arrived from the AZBox: the files loaded before are "
                                        "kept.");
    struct Case {
        const char *what;
        QString fault;
        QStringList options;
        QString file;
        QStringList messages;
    };
    const QStringList listed{QStringLiteral("--cut-at"), QStringLiteral("300"), QStringLiteral("--listing"),
                             QStringLiteral("all")};
    const std::vector<Case> cases = {
        {"DVBS.dat ends early, its size from the listing", QStringLiteral("no-size-cut"), listed,
         QStringLiteral("DVBS.dat"), {interruptedText(QStringLiteral("DVBS.dat"), 300), kept}},
        {"antenna_list.dat stalls, its size from SIZE", QStringLiteral("stall"),
         {QStringLiteral("--cut-at"), QStringLiteral("300")}, QStringLiteral("antenna_list.dat"),
         {interruptedText(QStringLiteral("antenna_list.dat"), 300), kept}},
        // Without all_channel.dat nothing loads, and the worker's message is
        // the only one.
        {"all_channel.dat cut off", QStringLiteral("cut"), {QStringLiteral("--cut-at"), QStringLiteral("300")},
         QStringLiteral("all_channel.dat"), {interruptedText(QStringLiteral("all_channel.dat"), 300)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prompter->messages.clear();
        startFtp(c.fault, c.options + QStringList{QStringLiteral("--cut-file"), c.file});
        click(ids::receiveButton);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(messageTexts(), c.messages);
        EXPECT_EQ(services(), 5);
        expectReceiverUntouched();
    }
}

// A server that cannot tell sizes, neither by SIZE nor in a listing, and
// ends each download half-way with 226: the half files are refused by the
// load, the log says that no size could be checked, and the set loaded
// before stays.
TEST_F(HostilePeers, FilesCutShortByAServerWithoutSizesAreNotLoaded)
{
    startFtp(QStringLiteral("none"));
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(services(), 5);

    startFtp(QStringLiteral("no-size-cut"), {QStringLiteral("--listing"), QStringLiteral("none")});
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    // The first half file the load meets is refused with its reason.
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Failure"));
    EXPECT_TRUE(prompter->messages[0].text.contains(QDir::toNativeSeparators(home.tmp())))
        << prompter->messages[0].text.toStdString();
    EXPECT_EQ(services(), 5);
    const QByteArray log = test::readFile(QDir(home.tmp()).filePath(QStringLiteral("FTPLog.txt")));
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
    startFtp(QStringLiteral("none"));
    startShell(QStringLiteral("split"));
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(services(), 5);

    startFtp(QStringLiteral("truncate"));
    click(ids::sendButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(messageTexts(),
              QStringList{QStringLiteral("Kestrovan|Transfer incomplete - Unable To Complete Request.\r\n\r\n"
                                         "The upload of antenna_list.dat failed.\r\n\r\n"
                                         "The files on the AZBox were left as they were.")});
    expectReceiverUntouched();
    EXPECT_FALSE(QFileInfo::exists(record())) << "no reload";
    EXPECT_TRUE(window->findChild<QWidget *>(ids::sendButton)->isEnabled());
}

// A server that refuses SIZE, with 502 or with "550 SIZE not allowed in
// ASCII mode": the sizes come from its listing of the folder, so a file it
// ends early is caught and never loaded, and whole files are received and
// sent as from any other server.
TEST_F(HostilePeers, AServerThatRefusesSizesIsCheckedByItsListing)
{
    if (const QString why = test::busyboxMissing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    startShell(QStringLiteral("split"));
    receiveThenChangeTheReceiversSet();
    const auto received = window->fileSet()->satellites.satellites[0].name;

    startFtp(QStringLiteral("no-size-cut"), {QStringLiteral("--listing"), QStringLiteral("list")});
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    QStringList cut;
    for (const QString &name : ReceiveFromAZBox::fileNames())
        cut << interruptedText(name, receiverFiles[name].size() / 2);
    EXPECT_EQ(messageTexts(), cut);
    EXPECT_EQ(window->fileSet()->satellites.satellites[0].name, received) << "the set loaded before stays";
    expectReceiverUntouched();

    startFtp(QStringLiteral("none"),
             {QStringLiteral("--size-reply"), QStringLiteral("550 SIZE not allowed in ASCII mode.")});
    prompter->messages.clear();
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(messageTexts(), QStringList());
    EXPECT_EQ(window->fileSet()->satellites.satellites[0].name, "The receiver's own");

    resetReceiver();
    click(ids::sendButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(messageTexts(), QStringList());
    EXPECT_EQ(receiverFolder(),
              (QStringList{QStringLiteral("all_channel.dat=old"), QStringLiteral("antenna_list.dat=old"),
                           QStringLiteral("DVBS.dat=old")}))
        << "the set that came from the receiver went back";
    EXPECT_TRUE(test::readFile(record()).contains("REBOOT"));
}

// A server that tells no size at all: the set it sends is loaded, and the
// user is told that its sizes could not be checked.
TEST_F(HostilePeers, ASetWhoseSizesCannotBeCheckedLoadsWithAWarning)
{
    receiveThenChangeTheReceiversSet();
    startFtp(QStringLiteral("none"),
             {QStringLiteral("--size-reply"), QStringLiteral("502 Command not implemented."),
              QStringLiteral("--listing"), QStringLiteral("none")});
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(messageTexts(),
              QStringList{QStringLiteral("Kestrovan|The AZBox's FTP server does not tell the size of all_channel.dat, "
                          "antenna_list.dat, DVBS.dat: a file cut short on the way cannot be told from a whole one. "
                          "Check that the lists are complete before you send them back, or receive the files "
                          "again.")});
    EXPECT_EQ(window->fileSet()->satellites.satellites[0].name, "The receiver's own");
    for (const auto &[name, bytes] : receiverFiles)
        EXPECT_EQ(test::readFile(QDir(home.tmp()).filePath(name)), bytes) << name.toStdString();
    expectReceiverUntouched();
}

// A server that never answers the change into "/DISK2": the receive ends
// at the first time-out with one message, and the set loaded before stays.
TEST_F(HostilePeers, AServerThatStopsAnsweringEndsTheReceiveOnce)
{
    receiveThenChangeTheReceiversSet();
    const QString commands = work.filePath(QStringLiteral("commands"));
    startFtp(QStringLiteral("none"),
             {QStringLiteral("--mute"), QStringLiteral("CWD"), QStringLiteral("--record"), commands});
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(messageTexts(),
              QStringList{QStringLiteral("Kestrovan|No answer from the server - Unable To Complete Request.")});
    EXPECT_EQ(test::readFile(commands).count("CWD "), 1) << "one file was asked for";
    EXPECT_NE(window->fileSet()->satellites.satellites[0].name, "The receiver's own");
    EXPECT_EQ(services(), 5);
    EXPECT_TRUE(enabled(ids::receiveButton));
    expectReceiverUntouched();
}

// A rename refused while the sent files take their names: every file that
// was replaced is put back and the user is told so; where even that is
// refused, the message names what is new, what is old and what is left,
// exactly as the receiver's folder shows it. No reload follows.
TEST_F(HostilePeers, ARefusedRenameNeverLeavesAMixedSetUntold)
{
    struct Case {
        const char *what;
        QStringList options;
        QString failed; // the file named under the first paragraph
        QString told;   // after that
        QStringList folder;
    };
    const QString unchanged = QStringLiteral("The files on the AZBox were left as they were.");
    const auto renaming = [](const QString &name) -> QString {
        return QStringLiteral("Renaming ") + name + QStringLiteral(".kestrovan-part to ") + name
               + QStringLiteral(" failed.");
    };
    const std::vector<Case> cases = {
        {"450 to the second file's rename",
         {QStringLiteral("--refuse-rnto-once"), QStringLiteral("antenna_list.dat"), QStringLiteral("--rnto-reply"),
          QStringLiteral("450 Requested file action not taken.")},
         renaming(QStringLiteral("antenna_list.dat")),
         unchanged,
         {QStringLiteral("all_channel.dat=old"), QStringLiteral("antenna_list.dat=old"),
          QStringLiteral("DVBS.dat=old")}},
        {"550 to the third file's rename",
         {QStringLiteral("--refuse-rnto-once"), QStringLiteral("all_channel.dat")},
         renaming(QStringLiteral("all_channel.dat")),
         unchanged,
         {QStringLiteral("all_channel.dat=old"), QStringLiteral("antenna_list.dat=old"),
          QStringLiteral("DVBS.dat=old")}},
        {"the backup cannot take its name back",
         {QStringLiteral("--refuse-rnto"), QStringLiteral("antenna_list.dat")},
         renaming(QStringLiteral("antenna_list.dat")),
         QStringLiteral("Missing on the AZBox: antenna_list.dat; its old copy is antenna_list.dat.kestrovan-old.\r\n"
                        "Left as they were: DVBS.dat, all_channel.dat.\r\n"
                        "Backups left on the AZBox: antenna_list.dat.kestrovan-old.\r\n"
                        "The AZBox was not told to reload: send the files again, or give each backup its name back "
                        "(antenna_list.dat.kestrovan-old to antenna_list.dat), before restarting it."),
         {QStringLiteral("all_channel.dat=old"), QStringLiteral("antenna_list.dat.kestrovan-old=old"),
          QStringLiteral("DVBS.dat=old")}},
        {"the new file cannot be moved out of the way",
         {QStringLiteral("--refuse-rnto-once"), QStringLiteral("all_channel.dat"), QStringLiteral("--refuse-rnto"),
          QStringLiteral("DVBS.dat.kestrovan-part")},
         renaming(QStringLiteral("all_channel.dat")),
         QStringLiteral("Replaced on the AZBox: DVBS.dat.\r\n"
                        "Left as they were: antenna_list.dat, all_channel.dat.\r\n"
                        "Backups left on the AZBox: DVBS.dat.kestrovan-old.\r\n"
                        "The AZBox was not told to reload: send the files again, or give each backup its name back "
                        "(DVBS.dat.kestrovan-old to DVBS.dat), before restarting it."),
         {QStringLiteral("all_channel.dat=old"), QStringLiteral("antenna_list.dat=old"), QStringLiteral("DVBS.dat=new"),
          QStringLiteral("DVBS.dat.kestrovan-old=old")}},
    };
    startShell(QStringLiteral("split"));
    receiveThenChangeTheReceiversSet();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sendAfresh(QStringLiteral("none"), c.options));
        EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Kestrovan|Rename refused - Unable To Complete Request.\r\n\r\n")
                                              + c.failed + QStringLiteral("\r\n\r\n") + c.told});
        EXPECT_EQ(receiverFolder(), c.folder);
        EXPECT_FALSE(test::readFile(record()).contains("REBOOT")) << "no reload";
        EXPECT_TRUE(enabled(ids::sendButton));
    }
}

// A send never writes over or deletes a file it did not write: the user's
// own files beside the set, whether named like the backups and temporary
// files of other programs or like this one's own (in either case), are there
// byte for byte after a whole send, a rolled-back one and a failed one,
// and the message names the names the send really used.
TEST_F(HostilePeers, TheUsersOwnFilesBesideTheSetOutliveEverySend)
{
    struct Case {
        const char *what;
        QString fault;
        QStringList options;
        QStringList userFiles;
        QString told; // empty: nothing
        QStringList setFiles; // the set's files as the send leaves them, and a backup it left beside them
        bool reloaded;
    };
    const QStringList elsewhere{QStringLiteral("DVBS.dat.old"), QStringLiteral("all_channel.dat.part")};
    const QStringList alike = elsewhere
                              + QStringList{QStringLiteral("DVBS.dat.kestrovan-part"),
                                            QStringLiteral("ANTENNA_LIST.DAT.KESTROVAN-OLD")};
    const QStringList sent{QStringLiteral("all_channel.dat=new"), QStringLiteral("antenna_list.dat=new"),
                           QStringLiteral("DVBS.dat=new")};
    const QStringList kept{QStringLiteral("all_channel.dat=old"), QStringLiteral("antenna_list.dat=old"),
                           QStringLiteral("DVBS.dat=old")};
    const QString unchanged = QStringLiteral("The files on the AZBox were left as they were.");
    const std::vector<Case> cases = {
        {"a whole send, listed by MLSD", QStringLiteral("none"), {}, alike, {}, sent, true},
        {"a whole send, listed by LIST",
         QStringLiteral("none"),
         {QStringLiteral("--listing"), QStringLiteral("list")},
         alike,
         {},
         sent,
         true},
        {"a whole send to a server without listings",
         QStringLiteral("none"),
         {QStringLiteral("--listing"), QStringLiteral("none")},
         elsewhere,
         {},
         sent,
         true},
        {"a whole send to a server that does not rename", QStringLiteral("no-rename"), {}, alike, {}, sent, true},
        {"a whole send to a server that refuses renames with 550",
         QStringLiteral("no-rename"),
         {QStringLiteral("--rnfr-reply"), QStringLiteral("550 Permission denied.")},
         alike,
         {},
         sent,
         true},
        {"a send rolled back",
         QStringLiteral("none"),
         {QStringLiteral("--refuse-rnto-once"), QStringLiteral("all_channel.dat")},
         alike,
         QStringLiteral("Kestrovan|Rename refused - Unable To Complete Request.\r\n\r\n"
                        "Renaming all_channel.dat.kestrovan-part to all_channel.dat failed.\r\n\r\n")
             + unchanged,
         kept,
         false},
        {"a failed upload",
         QStringLiteral("truncate"),
         {},
         alike,
         QStringLiteral("Kestrovan|Transfer incomplete - Unable To Complete Request.\r\n\r\n"
                        "The upload of antenna_list.dat failed.\r\n\r\n")
             + unchanged,
         kept,
         false},
        {"a rollback that leaves a backup",
         QStringLiteral("none"),
         {QStringLiteral("--refuse-rnto"), QStringLiteral("antenna_list.dat")},
         alike,
         QStringLiteral("Kestrovan|Rename refused - Unable To Complete Request.\r\n\r\n"
                        "Renaming antenna_list.dat.kestrovan-part to antenna_list.dat failed.\r\n\r\n"
                        "Missing on the AZBox: antenna_list.dat; its old copy is antenna_list.dat.kestrovan-old-2.\r\n"
                        "Left as they were: DVBS.dat, all_channel.dat.\r\n"
                        "Backups left on the AZBox: antenna_list.dat.kestrovan-old-2.\r\n"
                        "The AZBox was not told to reload: send the files again, or give each backup its name back "
                        "(antenna_list.dat.kestrovan-old-2 to antenna_list.dat), before restarting it."),
         {QStringLiteral("all_channel.dat=old"), QStringLiteral("antenna_list.dat.kestrovan-old-2=old"),
          QStringLiteral("DVBS.dat=old")},
         false},
    };
    startShell(QStringLiteral("split"));
    receiveThenChangeTheReceiversSet();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetReceiver();
        QFile::remove(record());
        prompter->messages.clear();
        startFtpWithUserFiles(c.fault, c.options, c.userFiles);
        click(ids::sendButton);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(messageTexts(), c.told.isEmpty() ? QStringList() : QStringList{c.told});
        QStringList folder = c.setFiles;
        for (const QString &name : c.userFiles)
            folder << name + QStringLiteral("=user");
        expectReceiverFolderHolds(folder);
        for (const auto &[name, bytes] : userFiles)
            EXPECT_EQ(test::readFile(disk2(name)), bytes) << name.toStdString();
        EXPECT_EQ(test::readFile(record()).contains("REBOOT"), c.reloaded);
        EXPECT_TRUE(enabled(ids::sendButton));
    }
}

// A server that does not rename and cuts the direct upload of
// all_channel.dat off once: the receiver's own files, fetched before the
// first direct upload, go back under the names already written over, a
// file the receiver did not have is deleted again, and the user is told
// so. No reload follows.
TEST_F(HostilePeers, AFailedDirectUploadPutsTheReceiversFilesBack)
{
    startShell(QStringLiteral("split"));
    receiveThenChangeTheReceiversSet();
    for (const bool withAntenna : {true, false}) {
        SCOPED_TRACE(withAntenna ? "the receiver holds the whole set" : "the receiver has no antenna_list.dat");
        resetReceiver();
        if (!withAntenna)
            QFile::remove(disk2(QStringLiteral("antenna_list.dat")));
        QFile::remove(record());
        prompter->messages.clear();
        startFtp(QStringLiteral("no-rename"),
                 {QStringLiteral("--stall-upload-once"), QStringLiteral("all_channel.dat")});
        click(ids::sendButton);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(messageTexts(),
                  QStringList{QStringLiteral("Kestrovan|Transfer interrupted - Unable To Complete Request.\r\n\r\n"
                                             "The upload of all_channel.dat failed.\r\n\r\n"
                                             "The server does not rename files: they were uploaded directly.\r\n"
                                             "The files on the AZBox were put back as they were.")});
        EXPECT_FALSE(QFileInfo::exists(QDir(home.tmp()).filePath(QStringLiteral("before-send"))))
            << "no message named the copies: they went with the send";
        EXPECT_EQ(receiverFolder(),
                  withAntenna ? (QStringList{QStringLiteral("all_channel.dat=old"),
                                             QStringLiteral("antenna_list.dat=old"), QStringLiteral("DVBS.dat=old")})
                              : (QStringList{QStringLiteral("all_channel.dat=old"), QStringLiteral("DVBS.dat=old")}));
        EXPECT_FALSE(test::readFile(record()).contains("REBOOT")) << "no reload";
        EXPECT_TRUE(enabled(ids::sendButton));
    }
}

// Where a receiver's file cannot be fetched before the direct upload (cut
// off, refused though listed, refused where neither SIZE nor a listing tells
// whether it is there, or no folder to keep it in), nothing is sent and the
// message says which and why.
TEST_F(HostilePeers, ADirectUploadSendsNothingWithoutACopyOfTheReceiversFiles)
{
    struct Case {
        const char *what;
        QStringList options;
        bool blockFolders; // every name the folder of copies could take is taken
        QString told;
    };
    const QString lead = QStringLiteral("The server does not rename files, and ");
    const QString tail = QStringLiteral(" could not be fetched to put back if the send failed: nothing was sent.\r\n"
                                        "The files on the AZBox were left as they were.");
    startShell(QStringLiteral("split"));
    receiveThenChangeTheReceiversSet();
    // The failed fetch says, as a receive does, what came of the file.
    const auto arrived = [this](const QString &name, qsizetype bytes) -> QString {
        return name + QStringLiteral(": ") + QString::number(bytes) + QStringLiteral(" of ")
               + QString::number(receiverFiles.at(name).size()) + QStringLiteral(" bytes arrived.\r\n\r\n");
    };
    const std::vector<Case> cases = {
        {"a fetch cut off",
         {QStringLiteral("--cut-download"), QStringLiteral("antenna_list.dat")},
         false,
         QStringLiteral("Kestrovan|Transfer interrupted - Unable To Complete Request.\r\n\r\n")
             + arrived(QStringLiteral("antenna_list.dat"),
                       receiverFiles.at(QStringLiteral("antenna_list.dat")).size() / 2)
             + lead + QStringLiteral("a copy of the AZBox's antenna_list.dat") + tail},
        {"a fetch refused",
         {QStringLiteral("--refuse-retr"), QStringLiteral("DVBS.dat")},
         false,
         QStringLiteral("Kestrovan|Download refused - Unable To Complete Request.\r\n\r\n")
             + arrived(QStringLiteral("DVBS.dat"), 0) + lead + QStringLiteral("a copy of the AZBox's DVBS.dat")
             + tail},
        {"a fetch refused where nothing tells whether the file is there",
         {QStringLiteral("--refuse-retr"), QStringLiteral("DVBS.dat"), QStringLiteral("--listing"),
          QStringLiteral("none"), QStringLiteral("--size-reply"), QStringLiteral("550 SIZE not allowed in ASCII mode.")},
         false,
         QStringLiteral("Kestrovan|File not found - Unable To Complete Request.\r\n\r\n") + lead
             + QStringLiteral("a copy of the AZBox's DVBS.dat") + tail},
        {"no folder for the copies",
         {},
         true,
         QStringLiteral("Kestrovan|There is no free folder in ") + QDir::toNativeSeparators(home.tmp())
             + QStringLiteral(" for the copies of the AZBox's files.\r\n\r\n") + lead
             + QStringLiteral("the AZBox's files") + tail},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetReceiver();
        QFile::remove(record());
        prompter->messages.clear();
        QStringList blockers;
        for (int n = 1; c.blockFolders && n <= kNameChoices; ++n)
            blockers << QDir(home.tmp()).filePath(numberedName(QStringLiteral("before-send"), n));
        for (const QString &blocker : blockers)
            test::writeFile(blocker, "a file where the folder would be");
        startFtp(QStringLiteral("no-rename"), c.options);
        click(ids::sendButton);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(messageTexts(), QStringList{c.told});
        expectReceiverUntouched();
        EXPECT_FALSE(test::readFile(record()).contains("REBOOT")) << "no reload";
        for (const QString &blocker : blockers)
            QFile::remove(blocker);
        EXPECT_TRUE(QDir(home.tmp()).entryList({QStringLiteral("before-send*")}).isEmpty())
            << "no copies are kept of a send that sent nothing";
    }
}

// The session that gives the uploaded files their names cut off before its
// first rename, as the server stops answering, drops the connection or
// closes it with 421 once the three temporary files are stored: the
// receiver keeps its own files, the temporary files are deleted in a
// session of their own, and the message names each one that could not be.
TEST_F(HostilePeers, ARenameSessionCutOffBeforeItsFirstRenameLeavesNoTemporaryFileUntold)
{
    struct Case {
        const char *what;
        QString lateReply;
        QString reason;
        QStringList left; // temporary files the message names, and the folder holds
    };
    const QStringList parts{QStringLiteral("DVBS.dat.kestrovan-part"), QStringLiteral("antenna_list.dat.kestrovan-part"),
                            QStringLiteral("all_channel.dat.kestrovan-part")};
    const std::vector<Case> cases = {
        {"no answer to the change of folder, from then on", QStringLiteral("CWD:3:none"),
         QStringLiteral("No answer from the server"), parts},
        {"no answer to the change of folder, once", QStringLiteral("CWD:3:none:1"),
         QStringLiteral("No answer from the server"), {}},
        {"the connection dropped at the change of folder, once", QStringLiteral("CWD:3:drop:1"), QString(), {}},
        {"421 to the listing, once", QStringLiteral("MLSD:3:421 Service not available, closing.:1"), QString(), {}},
    };
    startShell(QStringLiteral("split"));
    receiveThenChangeTheReceiversSet();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sendAfresh(QStringLiteral("none"), {QStringLiteral("--late-reply"), c.lateReply}));
        ASSERT_EQ(prompter->messages.size(), 1u) << messageTexts().join(QLatin1Char('\n')).toStdString();
        const QString text = messageTexts().first();
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("Kestrovan|") + c.reason)) << text.toStdString();
        }
        QString told = QStringLiteral("\r\n\r\nThe files on the AZBox were left as they were.");
        if (!c.left.isEmpty())
            told += QStringLiteral("\r\nTemporary files left on the AZBox: ") + c.left.join(QStringLiteral(", "))
                    + QLatin1Char('.');
        EXPECT_TRUE(text.endsWith(told)) << text.toStdString();
        QStringList folder{QStringLiteral("all_channel.dat=old"), QStringLiteral("antenna_list.dat=old"),
                           QStringLiteral("DVBS.dat=old")};
        for (const QString &part : c.left)
            folder << part + QStringLiteral("=new");
        expectReceiverFolderHolds(folder);
        EXPECT_FALSE(test::readFile(record()).contains("REBOOT")) << "no reload";
        EXPECT_TRUE(enabled(ids::sendButton));
    }
}

// A receiver whose "/DISK2" is refused to every session once the three
// temporary files are stored there, or to the session that deletes them
// after the renames were cut off: no later session of the send works in
// "/" instead, where it would delete, or take for a refused rename, what
// is not there. The send names every temporary file it leaves in
// "/DISK2", and never goes on to the direct upload or the reload.
TEST_F(HostilePeers, ASendStaysInTheFolderItsFilesWentTo)
{
    struct Case {
        const char *what;
        QStringList options;
        QString reason; // the rename session's
    };
    const QString refused = QStringLiteral("Folder /DISK2 refused");
    const std::vector<Case> cases = {
        {"the renames and the clean-up refused the folder", {QStringLiteral("--refuse-cwd-after"), QStringLiteral("3")},
         refused},
        {"no answer to the renames, the clean-up refused the folder",
         {QStringLiteral("--late-reply"), QStringLiteral("CWD:3:none:1"), QStringLiteral("--refuse-cwd-after"),
          QStringLiteral("3")},
         QStringLiteral("No answer from the server")},
        {"the renames' connection dropped, the clean-up refused the folder",
         {QStringLiteral("--late-reply"), QStringLiteral("CWD:3:drop:1"), QStringLiteral("--refuse-cwd-after"),
          QStringLiteral("3")},
         QString()},
    };
    const QStringList parts{QStringLiteral("DVBS.dat.kestrovan-part"), QStringLiteral("antenna_list.dat.kestrovan-part"),
                            QStringLiteral("all_channel.dat.kestrovan-part")};
    startShell(QStringLiteral("split"));
    receiveThenChangeTheReceiversSet();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sendAfresh(QStringLiteral("none"), c.options));
        ASSERT_EQ(prompter->messages.size(), 1u) << messageTexts().join(QLatin1Char('\n')).toStdString();
        const QString text = messageTexts().first();
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("Kestrovan|") + c.reason)) << text.toStdString();
        }
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\nThe files on the AZBox were left as they were.\r\n"
                                                 "Temporary files left on the AZBox: ")
                                  + parts.join(QStringLiteral(", ")) + QLatin1Char('.')))
            << text.toStdString();
        QStringList folder{QStringLiteral("all_channel.dat=old"), QStringLiteral("antenna_list.dat=old"),
                           QStringLiteral("DVBS.dat=old")};
        for (const QString &part : parts)
            folder << part + QStringLiteral("=new");
        expectReceiverFolderHolds(folder);
        EXPECT_FALSE(test::readFile(record()).contains("REBOOT")) << "no reload";
        EXPECT_FALSE(ftpLog().contains(sendtext::kDirectLog)) << "no direct upload";
    }
}

// A receiver whose "/DISK2" is refused once all_channel.dat came from it,
// with another set's files in "/": the receive takes nothing from "/", and
// the set loaded before stays.
TEST_F(HostilePeers, AReceiveTakesEveryFileFromTheFolderOfItsFirst)
{
    startFtp(QStringLiteral("none"));
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(services(), 5);
    auto other = fx::small();
    other.noiseSeed = 12;
    other.satellites[0].name = "In the root folder";
    other.satellites[0].antenna.lnbFreq = 9750;
    fx::writeFileSet(root.path().toStdString(), other);
    ASSERT_NE(test::readFile(root.filePath(QStringLiteral("antenna_list.dat"))),
              receiverFiles.at(QStringLiteral("antenna_list.dat")));

    prompter->messages.clear();
    startFtp(QStringLiteral("none"), {QStringLiteral("--refuse-cwd-after"), QStringLiteral("1")});
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(messageTexts(),
              (QStringList{QStringLiteral("Kestrovan|Folder /DISK2 refused - Unable To Complete Request."),
                           QStringLiteral("Failure|Not every file arrived from the AZBox: the files loaded before "
                                          "are kept.")}));
    EXPECT_EQ(services(), 5);
    EXPECT_EQ(test::readFile(QDir(home.tmp()).filePath(QStringLiteral("antenna_list.dat"))),
              receiverFiles.at(QStringLiteral("antenna_list.dat")))
        << "nothing came from \"/\"";
    EXPECT_EQ(ftpLog().count(QStringLiteral("DOWNLOADED")), 4) << "the first receive's three, then all_channel.dat";
    expectReceiverUntouched();
}

// A server that tells no size at all (SIZE refused, no listing), cuts a
// download short and keeps uploads short, answering 226 all the same. A
// direct send never relies on a copy no size checked: it sends nothing,
// where it once put a cut copy back over the receiver's file. A send that
// renames cannot tell a cut upload either: it ends by naming the files.
TEST_F(HostilePeers, ASendNeverReliesOnASizeNoOneChecked)
{
    if (const QString why = test::busyboxMissing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString lead = QStringLiteral("Kestrovan|The AZBox's FTP server does not tell the size of ");
    const QStringList noSizes{QStringLiteral("--listing"), QStringLiteral("none"), QStringLiteral("--cut-file"),
                              QStringLiteral("DVBS.dat"), QStringLiteral("--truncate-uploads"),
                              QStringLiteral("--room"), QStringLiteral("100")};
    startShell(QStringLiteral("split"));
    receiveThenChangeTheReceiversSet();

    // The server does not rename, and refuses the upload of all_channel.dat
    // once DVBS.dat and antenna_list.dat went up directly.
    ASSERT_TRUE(sendAfresh(QStringLiteral("no-size-cut"),
                           noSizes
                               + QStringList{QStringLiteral("--no-rename"), QStringLiteral("--late-reply"),
                                             QStringLiteral("STOR:5:553 Requested action not taken.:1")}));
    EXPECT_EQ(messageTexts(),
              QStringList{lead
                          + QStringLiteral("DVBS.dat: a file cut short on the way cannot be told from a whole one.\r\n"
                                           "\r\nThe server does not rename files, and a copy of the AZBox's DVBS.dat "
                                           "known to be whole could not be fetched to put back if the send failed: "
                                           "nothing was sent.\r\nThe files on the AZBox were left as they were.")});
    expectReceiverUntouched();
    EXPECT_FALSE(test::readFile(record()).contains("REBOOT")) << "no reload";
    EXPECT_TRUE(QDir(home.tmp()).entryList({QStringLiteral("before-send*")}).isEmpty())
        << "no copies are kept of a send that sent nothing";

    // The server renames: the uploads cut short take their names, and the
    // send says so after the reload.
    ASSERT_TRUE(sendAfresh(QStringLiteral("no-size-cut"), noSizes));
    EXPECT_EQ(messageTexts(),
              QStringList{lead
                          + QStringLiteral("DVBS.dat, antenna_list.dat, all_channel.dat: a file cut short on the way "
                                           "cannot be told from a whole one. Receive the files again and check that "
                                           "the lists are complete; send them again where they are not.")});
    EXPECT_EQ(receiverFolder(),
              (QStringList{QStringLiteral("all_channel.dat=other"), QStringLiteral("antenna_list.dat=other"),
                           QStringLiteral("DVBS.dat=other")}))
        << "what the server kept of each upload";
    EXPECT_TRUE(test::readFile(record()).contains("REBOOT"));
}

// A server that neither renames nor deletes, and stalls every upload of
// all_channel.dat: putting the receiver's files back fails for that one
// too, and the message names what the receiver holds, where its own files
// are kept, and not to restart it before a send has succeeded.
TEST_F(HostilePeers, AFailedPutBackTellsWhatTheReceiverHolds)
{
    startShell(QStringLiteral("split"));
    receiveThenChangeTheReceiversSet();
    resetReceiver();
    startFtp(QStringLiteral("no-rename"),
             {QStringLiteral("--refuse-dele"), QStringLiteral("--stall-upload"), QStringLiteral("all_channel.dat")});
    click(ids::sendButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(messageTexts(),
              QStringList{QStringLiteral("Kestrovan|Transfer interrupted - Unable To Complete Request.\r\n\r\n"
                                         "The upload of all_channel.dat failed.\r\n\r\n"
                                         "The server does not rename files: they were uploaded directly.\r\n"
                                         "Not every file could be put back: Transfer interrupted - Unable To "
                                         "Complete Request.\r\n"
                                         "Put back as they were: DVBS.dat, antenna_list.dat.\r\n"
                                         "all_channel.dat on the AZBox may be incomplete.\r\n"
                                         "Temporary files left on the AZBox: DVBS.dat.kestrovan-part, "
                                         "antenna_list.dat.kestrovan-part, all_channel.dat.kestrovan-part.\r\n"
                                         "The AZBox's own files as they were before the send are in ")
                          + copiesFolder()
                          + QStringLiteral(".\r\nThe AZBox was not told to reload: do not restart it before a send "
                                           "has succeeded.")});
    EXPECT_EQ(receiverFolder(),
              (QStringList{QStringLiteral("all_channel.dat=other"),
                           QStringLiteral("all_channel.dat.kestrovan-part=new"),
                           QStringLiteral("antenna_list.dat=old"),
                           QStringLiteral("antenna_list.dat.kestrovan-part=new"), QStringLiteral("DVBS.dat=old"),
                           QStringLiteral("DVBS.dat.kestrovan-part=new")}));
    for (const auto &[name, bytes] : receiverFiles)
        EXPECT_EQ(test::readFile(QDir(home.tmp()).filePath(QStringLiteral("before-send/") + name)), bytes)
            << name.toStdString();
    EXPECT_FALSE(test::readFile(record()).contains("REBOOT")) << "no reload";
}

// A server that refuses renames with 550, as servers configured not to
// rename do, never deletes and stalls every upload of all_channel.dat: the
// first send's message names the folder of the receiver's own files. The
// user sends again: that send fetches what the receiver holds now (a cut
// all_channel.dat) into a folder of its own and names that one, and the
// copies the first message named are there byte for byte.
TEST_F(HostilePeers, ARetriedDirectSendKeepsTheCopiesTheLastMessageNamed)
{
    startShell(QStringLiteral("split"));
    receiveThenChangeTheReceiversSet();
    resetReceiver();
    startFtp(QStringLiteral("no-rename"),
             {QStringLiteral("--rnfr-reply"), QStringLiteral("550 Permission denied."), QStringLiteral("--refuse-dele"),
              QStringLiteral("--stall-upload"), QStringLiteral("all_channel.dat")});
    const auto folder = [this](const char *name) -> QString {
        return QDir::toNativeSeparators(QDir(home.tmp()).filePath(QString::fromLatin1(name)));
    };
    const auto copiesAt = [](const QString &text) -> QString {
        static const QRegularExpression at(QStringLiteral("before the send are in (.+)\\.\r\n"));
        return at.match(text).captured(1);
    };
    click(ids::sendButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_TRUE(prompter->messages[0].text.contains(QStringLiteral("The upload of all_channel.dat failed.")));
    EXPECT_EQ(copiesAt(prompter->messages[0].text), folder("before-send"));
    EXPECT_LT(test::readFile(disk2(QStringLiteral("all_channel.dat"))).size(),
              receiverFiles.at(QStringLiteral("all_channel.dat")).size())
        << "the receiver holds a cut all_channel.dat";

    prompter->messages.clear();
    click(ids::sendButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(copiesAt(prompter->messages[0].text), folder("before-send-2"));
    for (const auto &[name, bytes] : receiverFiles)
        EXPECT_EQ(test::readFile(QDir(home.tmp()).filePath(QStringLiteral("before-send/") + name)), bytes)
            << name.toStdString();
    EXPECT_EQ(test::readFile(QDir(home.tmp()).filePath(QStringLiteral("before-send-2/DVBS.dat"))),
              receiverFiles.at(QStringLiteral("DVBS.dat")));
    EXPECT_FALSE(test::readFile(record()).contains("REBOOT")) << "no reload";
}

// A shell that never answers, or hangs up, after the password, once the
// whole set is on the receiver: the user is told that the files arrived
// and that the receiver was not told to reload.
TEST_F(HostilePeers, AFailedReloadAfterAWholeSendSaysTheFilesArrived)
{
    receiveThenChangeTheReceiversSet();
    struct Case {
        const char *mode;
        QString lead;
    };
    for (const Case &c :
         {Case{"mute-after-password", QStringLiteral("No answer from the host - IP address ")},
          Case{"close-after-password", QStringLiteral("Connection closed by the host - IP address ")}}) {
        SCOPED_TRACE(c.mode);
        resetReceiver();
        prompter->messages.clear();
        startShell(QString::fromLatin1(c.mode));
        click(ids::sendButton);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(messageTexts(),
                  QStringList{QStringLiteral("Failure|") + c.lead + hostText(shell)
                              + QStringLiteral(
                                  "The files were sent: the new set is on the AZBox, but the AZBox was not told to "
                                  "reload it. Restart the AZBox by hand, or use \"Restart\" on the Options tab once "
                                  "it answers.")});
        EXPECT_EQ(receiverFolder(),
                  (QStringList{QStringLiteral("all_channel.dat=new"), QStringLiteral("antenna_list.dat=new"),
                               QStringLiteral("DVBS.dat=new")}));
        EXPECT_FALSE(prompter->messages.back().text.contains(QStringLiteral("azbox"))) << "no password";
    }
}

// The window closed while the renames of a send run: "Close now" lets them
// run to their end, so that the receiver holds the whole new set, neither a
// backup nor a temporary file left, and no reload follows; "Wait" (asked
// by the close box or by Exit) keeps the window until the send has ended
// and told its outcome, and then closes it.
TEST_F(HostilePeers, AWindowClosedDuringTheRenamesLeavesAWholeSet)
{
    struct Case {
        const char *what;
        int choice;
        bool byExit;
        bool reloadAnswers;
    };
    const QStringList sent{QStringLiteral("all_channel.dat=new"), QStringLiteral("antenna_list.dat=new"),
                           QStringLiteral("DVBS.dat=new")};
    startShell(QStringLiteral("split"));
    receiveThenChangeTheReceiversSet();
    for (const Case &c : {Case{"close now", 1, false, true}, Case{"wait, by the close box", 0, false, false},
                          Case{"wait, by Exit", 0, true, true}}) {
        SCOPED_TRACE(c.what);
        openWindow();
        patientLimits();
        resetReceiver();
        QFile::remove(record());
        QFile::remove(commands());
        readyToQuit = 0;
        startFtp(QStringLiteral("none"),
                 {QStringLiteral("--slow-rnto"), QStringLiteral("0.4"), QStringLiteral("--record"), commands()});
        setField(ids::telnetPort, QString::number(c.reloadAnswers ? shell.port() : test::closedPort()));
        ASSERT_TRUE(window->loadFolder(home.tmp(), home.tmp()));
        click(ids::sendButton);
        ASSERT_TRUE(peerGot("RNFR /DISK2/DVBS.dat"));
        closeWindow(c.choice, c.byExit);

        ASSERT_EQ(prompter->questions.size(), 1u);
        EXPECT_EQ(prompter->questions[0].title, QStringLiteral("Kestrovan"));
        EXPECT_TRUE(prompter->questions[0].text.startsWith(QStringLiteral("A send to the AZBox is running.")));
        EXPECT_EQ(prompter->questions[0].buttons, (QStringList{QStringLiteral("Wait"), QStringLiteral("Close now")}));
        EXPECT_EQ(window->isVisible(), c.choice == 0) << "closed at once, or kept until the send ends";
        EXPECT_TRUE(window->receiverLink()->isBusy());
        ASSERT_TRUE(test::waitUntil([this] { return readyToQuit > 0; }, 60000));
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->receiverLink()->isBusy());
        EXPECT_EQ(readyToQuit, 1);
        EXPECT_EQ(receiverFolder(), sent);
        if (c.choice == 1) {
            EXPECT_TRUE(prompter->messages.empty());
            EXPECT_FALSE(test::readFile(record()).contains("REBOOT")) << "a stopped send does not reload";
            const QString log = ftpLog();
            EXPECT_TRUE(log.contains(sendtext::kStopAfterRenamesLog)) << log.toStdString();
            EXPECT_TRUE(log.contains(sendtext::kStopBeforeReloadLog)) << log.toStdString();
        } else if (c.reloadAnswers) {
            EXPECT_TRUE(prompter->messages.empty());
            EXPECT_TRUE(test::readFile(record()).contains("REBOOT"));
        } else {
            // The outcome is told while the window is still there.
            ASSERT_EQ(prompter->messages.size(), 1u);
            EXPECT_TRUE(prompter->messages[0].text.endsWith(sendtext::kSentNotReloaded));
            EXPECT_TRUE(prompter->messages[0].parentShown);
        }
    }
}

// The window closed while a server that does not rename stalls the direct
// upload of all_channel.dat. "Close now" cuts the upload and puts the
// receiver's own files, fetched before, back byte for byte; nothing is
// shown and nothing reloaded, and the session log says what happened.
// "Wait" keeps the window until the stalled upload has failed, the files
// are put back and the user is told so; then the window closes.
TEST_F(HostilePeers, AWindowClosedDuringADirectUploadPutsTheReceiversFilesBack)
{
    struct Case {
        const char *what;
        int choice;
        QString rnfrReply;
    };
    startShell(QStringLiteral("split"));
    receiveThenChangeTheReceiversSet();
    for (const Case &c : {Case{"close now, RNFR not implemented", 1, QStringLiteral("502 Command not implemented.")},
                          Case{"wait, RNFR refused as vsftpd does", 0, QStringLiteral("550 Permission denied.")}}) {
        SCOPED_TRACE(c.what);
        openWindow();
        if (c.choice == 1)
            patientLimits();
        resetReceiver();
        QFile::remove(record());
        QFile::remove(commands());
        readyToQuit = 0;
        startFtp(QStringLiteral("no-rename"),
                 {QStringLiteral("--rnfr-reply"), c.rnfrReply, QStringLiteral("--stall-upload-once"),
                  QStringLiteral("all_channel.dat"), QStringLiteral("--record"), commands()});
        ASSERT_TRUE(window->loadFolder(home.tmp(), home.tmp()));
        click(ids::sendButton);
        ASSERT_TRUE(peerGot("STOR all_channel.dat"));
        closeWindow(c.choice);
        EXPECT_EQ(window->isVisible(), c.choice == 0) << "closed at once, or kept until the send ends";
        QElapsedTimer stopping;
        stopping.start();
        ASSERT_TRUE(test::waitUntil([this] { return readyToQuit > 0; }, 20000));
        EXPECT_LT(stopping.elapsed(), 15000) << "not held until the stall time";
        EXPECT_FALSE(window->isVisible());
        expectReceiverUntouched();
        EXPECT_FALSE(test::readFile(record()).contains("REBOOT")) << "no reload";
        if (c.choice == 1) {
            EXPECT_TRUE(prompter->messages.empty());
            const QString log = ftpLog();
            EXPECT_TRUE(log.contains(sendtext::kStopDirectLog)) << log.toStdString();
            EXPECT_TRUE(log.contains(QStringLiteral(" -> The files on the AZBox were put back as they were.")))
                << log.toStdString();
            EXPECT_TRUE(log.contains(sendtext::kStoppedLog)) << log.toStdString();
        } else {
            // The outcome is told while the window is still there.
            ASSERT_EQ(prompter->messages.size(), 1u);
            EXPECT_TRUE(prompter->messages[0].text.contains(sendtext::kPutBack))
                << prompter->messages[0].text.toStdString();
            EXPECT_TRUE(prompter->messages[0].parentShown);
        }
    }
}

// A send cut in its upload to a temporary name by a server that answers
// neither the upload nor the deletes: once the window is closed, the
// program may end within seconds, not the 30 seconds the server is given,
// the renames never begin, and the log names what is left on the receiver.
TEST_F(HostilePeers, AfterASendStoppedAgainstASilentServerTheProgramEndsWithinSeconds)
{
    receiveThenChangeTheReceiversSet();
    patientLimits();
    resetReceiver();
    startFtp(QStringLiteral("none"), {QStringLiteral("--mute"), QStringLiteral("STOR"), QStringLiteral("--mute"),
                                      QStringLiteral("DELE"), QStringLiteral("--record"), commands()});
    click(ids::sendButton);
    ASSERT_TRUE(peerGot("STOR DVBS.dat.kestrovan-part"));
    QElapsedTimer ending;
    ending.start();
    closeWindow(1);
    ASSERT_TRUE(test::waitUntil([this] { return readyToQuit > 0; }, 20000));
    window.reset();
    EXPECT_LT(ending.elapsed(), 10000);
    EXPECT_FALSE(test::readFile(commands()).contains("RNFR"));
    expectReceiverUntouched();
    const QString log = ftpLog();
    EXPECT_TRUE(log.contains(sendtext::kStopBeforeRenamesLog)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(" -> Temporary files left on the AZBox: DVBS.dat.kestrovan-part.")))
        << log.toStdString();
}

// A receive changes nothing on the receiver: closing the window ends it at
// once, without a question, and nothing of it is loaded or shown.
TEST_F(HostilePeers, AWindowClosedDuringAReceiveEndsItAtOnce)
{
    startFtp(QStringLiteral("none"));
    click(ids::receiveButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(services(), 5);
    patientLimits();
    fx::writeFileSet(disk2().toStdString(), fx::maximal());
    startFtp(QStringLiteral("trickle"), {QStringLiteral("--record"), commands()});
    click(ids::receiveButton);
    ASSERT_TRUE(peerGot("RETR all_channel.dat"));
    closeWindow(1);
    EXPECT_TRUE(prompter->questions.empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(readyToQuit, 1);
    EXPECT_TRUE(test::waitUntil([this] { return !window->receiverLink()->isBusy(); }, 5000));
    EXPECT_FALSE(test::readFile(commands()).contains("RETR antenna_list.dat"));
    EXPECT_TRUE(prompter->messages.empty());
    EXPECT_EQ(services(), 5);
}

} // namespace
