// The Telnet session against busybox telnetd with a scripted login and
// shell, and against scripted peers that split, hide or withhold what the
// session waits for.
#include "tests/support/peers.h"

#include "link/telnet_session.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kestrovan {
namespace {

using namespace test;

// Everything a TelnetSession reports, in order.
struct Recorder {
    // Each connection has context as its receiver, and Qt breaks a connection when that object is
    // destroyed. So when a test builds a new Recorder for each block on the same session, every
    // Recorder sees only the events of its own run.
    explicit Recorder(TelnetSession &telnet)
    {
        QObject::connect(&telnet, &TelnetSession::statusText, &context,
                         [this](const QString &t) { events << QStringLiteral("status ") + t; });
        QObject::connect(&telnet, &TelnetSession::statusClosed, &context,
                         [this] { events << QStringLiteral("closed"); });
        QObject::connect(&telnet, &TelnetSession::consoleCleared, &context, [this] {
            // The copy is emptied whenever the session empties its own console, so at the end it
            // can be compared with telnet.console(). The clears count records how often that
            // happened.
            console.clear();
            ++clears;
        });
        QObject::connect(&telnet, &TelnetSession::consoleText, &context,
                         [this](const QString &text) { console += text; });
        QObject::connect(&telnet, &TelnetSession::message, &context,
                         [this](const LinkMessage &m) { messages.push_back(m); });
        // The result is stored before "finished" is appended, so wait() and the event order checks
        // see the same end.
        QObject::connect(&telnet, &TelnetSession::finished, &context, [this](const TelnetResult &r) {
            result = r;
            events << QStringLiteral("finished");
        });
    }
    // Returns true once finished has delivered a result, or false if ms milliseconds pass first
    // (15 s by default).
    bool wait(int ms = 15000)
    {
        return waitUntil([this] { return result.has_value(); }, ms);
    }
    QObject context;
    QStringList events;
    QString console;
    int clears = 0;
    std::vector<LinkMessage> messages;
    std::optional<TelnetResult> result;
};

class TelnetSessionTest : public ::testing::Test {
protected:
    // Every test starts with testLimits(). EachWaitHasItsOwnTime replaces them afterwards with its
    // own answer time.
    void SetUp() override { telnet.setLimits(testLimits()); }

    void startScript(const QString &mode, const QStringList &options = {})
    {
        // Only a missing python3 skips the test. Any other reason ftpPeerMissing gives falls
        // through to startScriptPeer, and if that fails, the test fails with the peer's error.
        if (const QString why = ftpPeerMissing(); why.contains(QStringLiteral("no /usr/bin/python3")))
            GTEST_SKIP() << why.toStdString();
        // The peer writes the bytes it receives into the record file in work, ending with
        // "<closed>" once the session closes its end.
        ASSERT_TRUE(startScriptPeer(peer, mode, record(), options)) << peer.error().toStdString();
        // settingsFor is given 21 and the peer's port. The session reaches the peer through these
        // settings, and hostText reads the Telnet port back from them.
        settings = settingsFor(21, peer.port());
    }
    void startBusybox()
    {
        // Unlike startScript, any reason busyboxMissing gives at all skips the test.
        if (const QString why = busyboxMissing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        // The scripted shell behind telnetd writes "user=" and "cmd=" lines to the record.
        ASSERT_TRUE(startTelnetd(peer, work.path(), record())) << peer.error().toStdString();
        settings = settingsFor(21, peer.port());
    }

    QString record() const { return work.filePath(QStringLiteral("record")); }
    QByteArray recorded() const { return readFile(record()); }
    // The peer saw the session close its end.
    bool peerSawClose() const
    {
        // Waits up to 5 s, because the peer may note the close only after finished has already
        // been seen.
        return waitUntil([this] { return recorded().endsWith("<closed>"); }, 5000);
    }
    QString hostText() const
    {
        return QStringLiteral("127.0.0.1 (port") + settings.telnetPort + QStringLiteral(")\r\n\r\n");
    }

    using Start = bool (TelnetSession::*)(const ConnectionSettings &);
    // The member pointer lets each test choose reload, testConnection or testLogin. The start must
    // be accepted and leave the session busy until finished. If no result arrived, a default
    // TelnetResult is returned, so the checks that follow fail instead of reading an empty
    // optional.
    TelnetResult run(Start start, Recorder &recorder)
    {
        EXPECT_TRUE((telnet.*start)(settings));
        EXPECT_TRUE(telnet.isBusy());
        EXPECT_TRUE(recorder.wait()) << "the session ends";
        EXPECT_FALSE(telnet.isBusy());
        return recorder.result.value_or(TelnetResult{});
    }

    HomeFolder home;
    QTemporaryDir work;
    Peer peer;
    ConnectionSettings settings;
    // Declared last, so destroyed first: the session goes before the peer it talks to and before
    // the folder holding the record.
    TelnetSession telnet;
};

TEST_F(TelnetSessionTest, ReloadLogsInSendsTheCommandAndWaitsForThePrompt)
{
    startBusybox();
    Recorder recorder(telnet);
    const TelnetResult result = run(&TelnetSession::reload, recorder);
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(result.message.has_value());
    EXPECT_TRUE(recorder.messages.empty());
    // Connection, login and command each report a status, "closed" comes before "finished", and a
    // success sends no message.
    EXPECT_EQ(recorder.events,
              (QStringList{QStringLiteral("status Conecting..."), QStringLiteral("status Login..."),
                           QStringLiteral("status Reload..."), QStringLiteral("status Success."),
                           QStringLiteral("closed"), QStringLiteral("finished")}));
    // The shell records each command line it runs. Waiting allows for the record lagging behind
    // finished.
    EXPECT_TRUE(waitUntil([this] { return recorded().contains("cmd=vfd_display -td210 REBOOT\n"); }, 5000))
        << recorded().toStdString();
    // The login went in as root before anything else was recorded.
    EXPECT_TRUE(recorded().startsWith("user=root\n"));
    // Each prompt shows as its own console line ending in CRLF, because each arrival ends its
    // line.
    EXPECT_TRUE(recorder.console.contains(QStringLiteral("login: \r\n")));
    EXPECT_TRUE(recorder.console.contains(QStringLiteral("[~]$ \r\n")));
    EXPECT_EQ(recorder.console, telnet.console());
    // The password from the settings never reaches the console.
    EXPECT_FALSE(recorder.console.contains(QStringLiteral("azbox")));
}

TEST_F(TelnetSessionTest, TestsReportConnectionAndLoginWithTheirMessages)
{
    startBusybox();
    // Both testConnection and a successful testLogin are expected to report this same message.
    const LinkMessage connected{LinkMessage::Icon::Information, QStringLiteral("Information"),
                                QStringLiteral("Successfully connected to the AZBox on IP address ") + hostText()};
    {
        Recorder recorder(telnet);
        const TelnetResult result = run(&TelnetSession::testConnection, recorder);
        EXPECT_TRUE(result.ok());
        EXPECT_EQ(recorder.messages, std::vector<LinkMessage>{connected});
        // testConnection stops after connecting, so no Login or Reload status appears.
        EXPECT_EQ(
            recorder.events,
            (QStringList{QStringLiteral("status Conecting..."), QStringLiteral("closed"), QStringLiteral("finished")}));
    }
    {
        Recorder recorder(telnet);
        const TelnetResult result = run(&TelnetSession::testLogin, recorder);
        EXPECT_TRUE(result.ok());
        EXPECT_EQ(recorder.messages, std::vector<LinkMessage>{connected});
    }
    {
        // The settings keep this wrong password for the reload block below as well.
        settings.password = QStringLiteral("wrong-secret");
        Recorder recorder(telnet);
        const TelnetResult result = run(&TelnetSession::testLogin, recorder);
        EXPECT_EQ(result.outcome, TelnetOutcome::LoginRefused);
        ASSERT_EQ(recorder.messages.size(), 1u);
        // The refused message names the user that was sent.
        EXPECT_EQ(recorder.messages[0], (LinkMessage{LinkMessage::Icon::Critical, QStringLiteral("Failure"),
                                                     QStringLiteral("Login incorrect - Username : root\r\n\r\n")}));
    }
    {
        Recorder recorder(telnet);
        const TelnetResult result = run(&TelnetSession::reload, recorder);
        EXPECT_EQ(result.outcome, TelnetOutcome::LoginRefused);
        // The reload stops at the refused login, and the wrong password is never shown.
        EXPECT_FALSE(recorder.console.contains(QStringLiteral("wrong-secret")));
    }
    // Only a reload whose login succeeds runs the command, and none here did.
    EXPECT_FALSE(recorded().contains("cmd=")) << "no command after a test or a refused login";
}

TEST_F(TelnetSessionTest, PromptsAreFoundHoweverTheNetworkSplitsThem)
{
    // The split peer sends each prompt in pieces, as the console expectation below shows.
    startScript(QStringLiteral("split"));
    Recorder recorder(telnet);
    const TelnetResult result = run(&TelnetSession::reload, recorder);
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(peerSawClose());
    // Exactly these bytes, and no Telnet negotiation.
    EXPECT_EQ(recorded(), QByteArray("root\nazbox\nvfd_display -td210 REBOOT\r\n<closed>"));
    // Each arrival ends its console line, so split prompts show split.
    EXPECT_EQ(recorder.console,
              QStringLiteral("AZBox\r\n\r\nlo\r\ngin: \r\nPass\r\nword: \r\n\r\n[~\r\n]$ \r\n\r\n[~]$ \r\n"));
}

TEST_F(TelnetSessionTest, OnlyWhatArrivedSinceTheLastLineIsSearched)
{
    // The prompt in the banner before "login:" does not count as a login.
    startScript(QStringLiteral("banner-prompt"));
    Recorder recorder(telnet);
    const TelnetResult result = run(&TelnetSession::testLogin, recorder);
    // The banner's prompt arrived before "login:" and is not counted, so the login ends refused
    // even though both user and password were sent.
    EXPECT_EQ(result.outcome, TelnetOutcome::LoginRefused);
    EXPECT_TRUE(recorded().startsWith("root\nazbox\n")) << "the password was asked for and sent";
}

TEST_F(TelnetSessionTest, AReceiverThatAsksNoPasswordGetsNone)
{
    // This peer answers the user name with the shell prompt directly, so no password line is ever
    // sent.
    startScript(QStringLiteral("no-password"));
    Recorder recorder(telnet);
    const TelnetResult result = run(&TelnetSession::reload, recorder);
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(peerSawClose());
    EXPECT_EQ(recorded(), QByteArray("root\nvfd_display -td210 REBOOT\r\n<closed>"));
}

TEST_F(TelnetSessionTest, AnEchoedPasswordIsMaskedInTheConsole)
{
    // The peer echoes the password back, split into "az" and "box".
    startScript(QStringLiteral("echo-password"));
    Recorder recorder(telnet);
    const TelnetResult result = run(&TelnetSession::reload, recorder);
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(recorder.console.contains(QStringLiteral("az"))) << recorder.console.toStdString();
    // Masking carries across arrivals: two stars end one console line and three the next.
    EXPECT_TRUE(recorder.console.contains(QStringLiteral("**\r\n***\r\n"))) << "masked, split as it arrived";
    EXPECT_EQ(recorder.console, telnet.console());
}

TEST_F(TelnetSessionTest, TheConsoleIsEmptiedWhenItHolds20000Characters)
{
    // The peer sends enough text to fill the console before the login prompt.
    startScript(QStringLiteral("console-full"));
    Recorder recorder(telnet);
    const TelnetResult result = run(&TelnetSession::testLogin, recorder);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(recorder.clears, 2) << "at the start, and once full";
    // After the second clear, the console starts again from the login prompt line.
    EXPECT_TRUE(recorder.console.startsWith(QStringLiteral("login: \r\n"))) << recorder.console.left(40).toStdString();
}

// A peer that sends without end after the user name or after the password:
// the session still ends at its time limit, the event loop keeps turning and
// what the session holds of the text stays bounded.
TEST_F(TelnetSessionTest, AFloodingPeerNeitherStopsTheSessionNorFillsMemory)
{
    struct Case {
        const char *mode;
        QByteArray sent;
    };
    for (const Case &c : {Case{"flood-after-user", "root\n"}, Case{"flood-after-password", "root\nazbox\n"}}) {
        SCOPED_TRACE(c.mode);
        // Stops the previous case's peer and removes its record, so each case's record holds only
        // its own bytes.
        peer.stop();
        QFile::remove(record());
        startScript(QString::fromLatin1(c.mode));
        Recorder recorder(telnet);
        qsizetype mostHeld = 0;
        qsizetype mostShown = 0;
        int consoleTexts = 0;
        // This slot is connected after the Recorder's own, and Qt calls slots in connection order,
        // so recorder.console already holds this text when its size is sampled. heldChars is
        // sampled once per arrival.
        QObject::connect(&telnet, &TelnetSession::consoleText, &recorder.context, [&](const QString &text) {
            ++consoleTexts;
            mostHeld = std::max(mostHeld, telnet.heldChars());
            mostShown = std::max(mostShown, recorder.console.size());
            // No single arrival may be larger than the console's room.
            EXPECT_LE(text.size(), kConsoleRoom);
        });
        QElapsedTimer clock;
        clock.start();
        // The longest gap LoopWatch measures is checked below to stay under 2 s.
        LoopWatch loop;
        const TelnetResult result = run(&TelnetSession::testLogin, recorder);
        // The flood never contains what the session is waiting for, so only the time limit ends
        // it.
        EXPECT_EQ(result.outcome, TelnetOutcome::NoAnswer);
        // Seconds, not the milliseconds a busy machine may add: the flood
        // neither held off the time limit nor blocked the loop.
        EXPECT_LT(clock.elapsed(), testLimits().answerMs + 5000) << "ended at its time limit";
        EXPECT_LT(loop.longestGapMs(), 2000);
        // More than ten arrivals show that the flood was actually read, not just left waiting in
        // the socket.
        EXPECT_GT(consoleTexts, 10) << "the flood was taken in";
        EXPECT_LE(mostShown, kConsoleRoom);
        EXPECT_LE(telnet.console().size(), kConsoleRoom);
        // The console, the end of the text kept for the search and what
        // waits to be masked: a bound, however long the flood went on.
        EXPECT_LE(mostHeld, kConsoleRoom + 2 * 64 * 1024);
        EXPECT_TRUE(telnet.console().contains(QStringLiteral("Welcome to the flood")));
        EXPECT_TRUE(recorded().startsWith(c.sent)) << recorded().toStdString();
        // Comparing one character more than was sent makes any byte that follows the expected ones
        // fail the check.
        EXPECT_EQ(recorded().left(c.sent.size() + 1), c.sent) << "nothing more was sent";
    }
}

// The prompts are sought in the text as it came; the password is masked only
// where the console shows it.
TEST_F(TelnetSessionTest, APromptThatHoldsThePasswordIsFound)
{
    // Uses the same skip rule as startScript.
    if (const QString why = ftpPeerMissing(); why.contains(QStringLiteral("no /usr/bin/python3")))
        GTEST_SKIP() << why.toStdString();
    // The peer's prompt contains the password text "azbox". Below, the session's prompt is set to
    // that text without its trailing space.
    ASSERT_TRUE(startScriptPeer(peer, QStringLiteral("plain"), record(),
                                {QStringLiteral("--prompt"), QStringLiteral("azbox:~$ ")}));
    settings = settingsFor(21, peer.port());
    settings.prompt = QStringLiteral("azbox:~$");
    Recorder recorder(telnet);
    const TelnetResult result = run(&TelnetSession::reload, recorder);
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(peerSawClose());
    EXPECT_EQ(recorded(), QByteArray("root\nazbox\nvfd_display -td210 REBOOT\r\n<closed>"));
    // The console masks the password inside the prompt, while the prompt itself was still found in
    // the raw text.
    EXPECT_TRUE(recorder.console.contains(QStringLiteral("*****:~$ "))) << recorder.console.toStdString();
    EXPECT_FALSE(recorder.console.contains(QStringLiteral("azbox")));
}

// Control characters in the login never reach the receiver: each of user
// name and password goes as the one line it is.
TEST_F(TelnetSessionTest, TheLoginTravelsAsOneLineEach)
{
    startScript(QStringLiteral("split"));
    // Line ends inside the user and password are removed, not sent. The user becomes root, and the
    // password becomes a single line with the command text joined onto it.
    settings.user = QStringLiteral("ro\rot\n");
    settings.password = QStringLiteral("az\r\nbox\nvfd_display -td210 REBOOT");
    Recorder recorder(telnet);
    const TelnetResult result = run(&TelnetSession::testLogin, recorder);
    EXPECT_EQ(result.outcome, TelnetOutcome::LoginRefused);
    EXPECT_TRUE(peerSawClose());
    // The password went as one line and the login was refused, so the command never arrived as a
    // line of its own.
    EXPECT_EQ(recorded(), QByteArray("root\nazboxvfd_display -td210 REBOOT\n<closed>"));

    // A password the receiver's text cannot hold is refused before anything is sent.
    peer.stop();
    QFile::remove(record());
    startScript(QStringLiteral("split"));
    // A password made only of characters the receiver's text cannot hold.
    settings.password = QString::fromUtf8("\u043f\u0430\u0440\u043e\u043b\u044c");
    Recorder refusing(telnet);
    const TelnetResult refused = run(&TelnetSession::testLogin, refusing);
    // Refused as InvalidSettings, with its message, yet still reported through finished as run
    // expects.
    EXPECT_EQ(refused.outcome, TelnetOutcome::InvalidSettings);
    EXPECT_EQ(refusing.messages,
              (std::vector<LinkMessage>{
                  {LinkMessage::Icon::Exclamation, QStringLiteral("Kestrovan"),
                   QStringLiteral("The password holds a character that cannot be sent to the AZBox.")}}));
    // The record was removed before this start and was never written again, so the peer received
    // nothing.
    EXPECT_FALSE(QFileInfo::exists(record()));
}

// Every wait ends, with a message, and the socket is closed on the way out.
TEST_F(TelnetSessionTest, WaitsEndWithAFailureAndTheSocketClosed)
{
    struct Case {
        const char *mode;
        bool (TelnetSession::*start)(const ConnectionSettings &);
        TelnetOutcome outcome;
        QString lead;
        QByteArray sent;
    };
    // All three waits end with the same message lead.
    const QString noAnswer = QStringLiteral("No answer from the host - IP address ");
    // sent is what the peer had received before the wait that timed out.
    const std::vector<Case> cases = {
        {"silent", &TelnetSession::reload, TelnetOutcome::NoAnswer, noAnswer, ""},
        {"hang-after-user", &TelnetSession::testLogin, TelnetOutcome::NoAnswer, noAnswer, "root\n"},
        {"mute-after-command", &TelnetSession::reload, TelnetOutcome::NoAnswer, noAnswer,
         "root\nazbox\nvfd_display -td210 REBOOT\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        peer.stop();
        QFile::remove(record());
        startScript(QString::fromLatin1(c.mode));
        Recorder recorder(telnet);
        QElapsedTimer clock;
        clock.start();
        const TelnetResult result = run(c.start, recorder);
        EXPECT_EQ(result.outcome, c.outcome);
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0],
                  (LinkMessage{LinkMessage::Icon::Critical, QStringLiteral("Failure"), c.lead + hostText()}));
        EXPECT_TRUE(peerSawClose());
        // The record holds exactly those bytes and then "<closed>": after giving up, the session
        // sent nothing more.
        EXPECT_EQ(recorded(), c.sent + "<closed>");
        // The socket's close is reported before finished.
        EXPECT_EQ(recorder.events.mid(recorder.events.size() - 2),
                  (QStringList{QStringLiteral("closed"), QStringLiteral("finished")}));
    }
}

// Each wait has a time of its own: a slow receiver that answers every step
// in time is waited for to the end, however long the whole exchange takes.
TEST_F(TelnetSessionTest, EachWaitHasItsOwnTime)
{
    // Four answers, each 1.2 s late: within 2.5 s each, not in all.
    LinkLimits limits = testLimits();
    // Four answers, each 1.2 s late, add up to 4.8 s, almost twice the 2.5 s limit, yet each step
    // arrives within it. A single limit for the whole exchange would end this session with
    // NoAnswer.
    limits.answerMs = 2500;
    telnet.setLimits(limits);
    startScript(QStringLiteral("plain"), {QStringLiteral("--step-delay"), QStringLiteral("1.2")});
    Recorder recorder(telnet);
    EXPECT_TRUE(telnet.reload(settings));
    // 30 s leaves room beyond the 15 s default of wait().
    ASSERT_TRUE(recorder.wait(30000)) << "the session ends";
    EXPECT_EQ(recorder.result->outcome, TelnetOutcome::Done);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_TRUE(peerSawClose());
    EXPECT_EQ(recorded(), QByteArray("root\nazbox\nvfd_display -td210 REBOOT\r\n<closed>"));
}

TEST_F(TelnetSessionTest, AConnectionClosedBeforeThePromptIsAFailure)
{
    // The peer closes after it receives the command, before the prompt comes back.
    startScript(QStringLiteral("close-after-command"));
    Recorder recorder(telnet);
    const TelnetResult result = run(&TelnetSession::reload, recorder);
    EXPECT_EQ(result.outcome, TelnetOutcome::ConnectionLost);
    // The failure message is also carried in the result itself.
    ASSERT_TRUE(result.message.has_value());
    EXPECT_EQ(*result.message,
              (LinkMessage{LinkMessage::Icon::Critical, QStringLiteral("Failure"),
                           QStringLiteral("Connection closed by the host - IP address ") + hostText()}));
}

TEST_F(TelnetSessionTest, NoConnectionAndUnusableSettingsAreReported)
{
    // closedPort gives a port with nothing listening on it.
    settings = settingsFor(21, closedPort());
    // A test and a reload report the failed connection in the same way.
    for (const auto start : {&TelnetSession::testConnection, &TelnetSession::reload}) {
        Recorder recorder(telnet);
        const TelnetResult result = run(start, recorder);
        EXPECT_EQ(result.outcome, TelnetOutcome::ConnectFailed);
        EXPECT_EQ(recorder.messages,
                  (std::vector<LinkMessage>{
                      {LinkMessage::Icon::Critical, QStringLiteral("Failure"),
                       QStringLiteral("Could not open connection to the host - IP address ") + hostText()}}));
    }

    struct Case {
        QString port;
        QString prompt;
        LinkMessage message;
    };
    // "x23" and "" hold no port number. "23" is a valid port, so the third case fails only on the
    // empty prompt.
    const std::vector<Case> cases = {
        {QStringLiteral("x23"), QStringLiteral("[~]$"),
         badPortMessage(QStringLiteral("Telnet Port"), QStringLiteral("x23"))},
        {QStringLiteral(""), QStringLiteral("[~]$"), badPortMessage(QStringLiteral("Telnet Port"), QStringLiteral(""))},
        {QStringLiteral("23"),
         QStringLiteral(""),
         {LinkMessage::Icon::Exclamation, QStringLiteral("Kestrovan"), QStringLiteral("The command prompt is empty.")}},
    };
    for (const Case &c : cases) {
        settings.telnetPort = c.port;
        settings.prompt = c.prompt;
        Recorder recorder(telnet);
        // run still expects the start to be accepted and the session busy, so settings problems
        // come back through finished rather than as a refused start.
        const TelnetResult result = run(&TelnetSession::testLogin, recorder);
        EXPECT_EQ(result.outcome, TelnetOutcome::InvalidSettings);
        EXPECT_EQ(recorder.messages, std::vector<LinkMessage>{c.message});
    }
}

TEST_F(TelnetSessionTest, OneSessionAtATime)
{
    // The silent peer never answers, so the first reload stays busy until its time limit.
    startScript(QStringLiteral("silent"));
    Recorder recorder(telnet);
    ASSERT_TRUE(telnet.reload(settings));
    // While a session is busy, any further start is refused with false.
    EXPECT_FALSE(telnet.testConnection(settings));
    EXPECT_FALSE(telnet.reload(settings));
    ASSERT_TRUE(recorder.wait());
    // Only the accepted session reported finished.
    EXPECT_EQ(recorder.events.count(QStringLiteral("finished")), 1);
}

} // namespace
} // namespace kestrovan
