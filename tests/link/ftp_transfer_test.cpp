// The FTP worker against a real FTP server: whole transfers, the session
// log, and every way a session can fail.
#include "tests/support/peers.h"

#include "link/ftp_transfer.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <vector>

#include <unistd.h>

namespace kestrovan {
namespace {

using namespace test;

// Fills size bytes from a fixed multiply-add sequence, so the same size and seed always give the
// same bytes, and a file read back can be compared with a second call. A bool seed becomes 0 or 1,
// so the passive and active rounds write different contents.
QByteArray pattern(int size, int seed)
{
    // Left uninitialised because the loop below overwrites every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    // The seed is scaled into the starting state and then offset by one, so seed 0 starts from 1
    // rather than 0.
    quint32 x = static_cast<quint32>(seed) * 2654435761u + 1;
    for (char &b : bytes) {
        // Each byte comes from a fresh step of the state.
        x = x * 1103515245u + 12345u;
        // Takes the top eight bits, because the low bits of a multiply-add modulo 2^32 repeat with
        // short periods.
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

// Everything an FtpTransfer reports, in order.
struct Recorder {
    // Every signal is recorded in arrival order as one short word in events, so a test can compare
    // the whole sequence. Payloads are kept as well where a test needs them.
    explicit Recorder(FtpTransfer &ftp)
    {
        // busyChanged(true) is logged as "busy" and false as "idle"; a successful download begins
        // with busy and ends with idle.
        QObject::connect(&ftp, &FtpTransfer::busyChanged, &context,
                         [this](bool b) { events << (b ? QStringLiteral("busy") : QStringLiteral("idle")); });
        // Any phase other than Connecting and LoggedIn is logged as "no phase". The download
        // expectations rely on that word to mark the phase reset after the transfer.
        QObject::connect(&ftp, &FtpTransfer::phaseChanged, &context, [this](FtpPhase p) {
            events << (p == FtpPhase::Connecting     ? QStringLiteral("connecting")
                           : p == FtpPhase::LoggedIn ? QStringLiteral("logged in")
                                                     : QStringLiteral("no phase"));
        });
        // Status text is prefixed with "status " so it cannot be mistaken for the other event
        // words.
        QObject::connect(&ftp, &FtpTransfer::statusText, &context,
                         [this](const QString &t) { events << QStringLiteral("status ") + t; });
        // The message is stored whole for checks on icon and title, and a marker is also added to
        // events to show its place in the order.
        QObject::connect(&ftp, &FtpTransfer::message, &context, [this](const LinkMessage &m) {
            messages.push_back(m);
            events << QStringLiteral("message");
        });
        // Storing the result is what ends wait(); "finished" is logged after it.
        QObject::connect(&ftp, &FtpTransfer::finished, &context, [this](const FtpResult &r) {
            result = r;
            events << QStringLiteral("finished");
        });
    }
    // Spins the event loop until finished has arrived, or for at most ms milliseconds, and returns
    // false if it never arrived.
    bool wait(int ms = 15000)
    {
        return waitUntil([this] { return result.has_value(); }, ms);
    }
    QObject context; // the connections end with the recorder
    QStringList events;
    std::vector<LinkMessage> messages;
    // Kept optional so that "finished never came" can be told apart from a default-constructed
    // result.
    std::optional<FtpResult> result;
};

class FtpTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips every test in this fixture when the helper gives a non-empty reason the FTP peer
        // cannot run here.
        if (const QString why = ftpPeerMissing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        // Creates the folder the worker writes to by default. Remote paths in the expectations
        // start with /DISK2 only because it exists, as the root-folder test shows by removing it.
        QDir(root.path()).mkdir(QStringLiteral("DISK2"));
        // Each test starts from the shared limits, and one test lowers maxFileBytes afterwards.
        ftp.setLimits(testLimits());
    }

    // An ASSERT inside this helper ends only the helper, so a test goes on after a failed start
    // and fails on its later expectations.
    void startPeer(const QString &fault = QStringLiteral("none"), const QStringList &options = {})
    {
        ASSERT_TRUE(startFtpPeer(peer, root.path(), fault, options)) << peer.error().toStdString();
        // Replaces settings whole. Fields a test changes, such as passive or password, must
        // therefore be set after this call, as the loops below do.
        settings = settingsFor(peer.port());
    }

    // A file as the peer serves it, inside DISK2 under the temporary root.
    QString disk2(const QString &name) const { return root.filePath(QStringLiteral("DISK2/") + name); }
    // The local working copies live in the home folder's tmp directory, next to FTPLog.txt and
    // ErrLog.txt.
    QString local(const QString &name) const { return QDir(home.tmp()).filePath(name); }
    QString log() const { return local(QStringLiteral("FTPLog.txt")); }
    // Log lines show local paths with native separators, so the expected lines convert theirs the
    // same way.
    QString native(const QString &path) const { return QDir::toNativeSeparators(path); }
    // The files in tmp other than the logs.
    QStringList tmpFiles() const
    {
        // Hidden files are listed too, so a hidden partial download would also be counted.
        QStringList files = QDir(home.tmp()).entryList(QDir::Files | QDir::Hidden);
        // The two logs are dropped so that a clean folder lists only the transferred file.
        files.removeAll(QStringLiteral("FTPLog.txt"));
        files.removeAll(QStringLiteral("ErrLog.txt"));
        return files;
    }

    // Starts one session and blocks until finished. If the session never ends, it returns a
    // default FtpResult, so the caller's expectations fail instead of dereferencing nothing.
    FtpResult run(const QString &name, FtpDirection direction, Recorder *recorder = nullptr)
    {
        // Recorder holds a QObject and cannot be copied or moved, so the fallback one is built in
        // place inside an optional.
        std::optional<Recorder> own;
        if (!recorder)
            own.emplace(ftp);
        // A caller that passes its own recorder can inspect the events and messages afterwards;
        // the local one dies with this call.
        Recorder &r = recorder ? *recorder : *own;
        // EXPECT rather than ASSERT, so the helper still waits and returns something if start
        // refuses.
        EXPECT_TRUE(ftp.start(settings, name, direction));
        EXPECT_TRUE(r.wait()) << "the session ends";
        // When the session did not finish, the default FtpResult is returned; it does not report
        // ok().
        return r.result.value_or(FtpResult{});
    }

    // Members are destroyed in reverse order, so the worker goes first, then the peer, then the
    // temporary folders it used.
    HomeFolder home;
    QTemporaryDir root;
    Peer peer;
    ConnectionSettings settings;
    FtpTransfer ftp;
};

TEST_F(FtpTransferTest, DownloadsAndUploadsWholeFilesInPassiveAndActiveMode)
{
    startPeer();
    // One peer serves both modes; only the passive flag in settings changes between rounds.
    for (const bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        settings.passive = passive;
        // The log is removed each round, so the log check below sees only this round's two
        // sessions.
        QFile::remove(log());
        const QByteArray remote = pattern(1'700'000, passive);
        writeFile(disk2(QStringLiteral("all_channel.dat")), remote);

        Recorder recorder(ftp);
        const FtpResult got = run(QStringLiteral("all_channel.dat"), FtpDirection::Download, &recorder);
        EXPECT_TRUE(got.ok());
        EXPECT_FALSE(got.message.has_value());
        // The reported path carries /DISK2 because the fixture created that folder on the server.
        EXPECT_EQ(got.remotePath, QStringLiteral("/DISK2/all_channel.dat"));
        EXPECT_EQ(readFile(local(QStringLiteral("all_channel.dat"))), remote);
        // Shows that busy comes before connecting, that the phase reset follows the status, and
        // that idle comes before finished, making finished the last signal of a session.
        EXPECT_EQ(recorder.events,
                  (QStringList{QStringLiteral("busy"), QStringLiteral("connecting"), QStringLiteral("logged in"),
                               QStringLiteral("status Downloading..."), QStringLiteral("no phase"),
                               QStringLiteral("idle"), QStringLiteral("finished")}));

        // Seed 7 + passive gives 8 in the passive round and 7 in the active one, so neither upload
        // matches the other round's file.
        const QByteArray upload = pattern(40'000, 7 + passive);
        writeFile(local(QStringLiteral("DVBS.dat")), upload);
        Recorder upRecorder(ftp);
        const FtpResult put = run(QStringLiteral("DVBS.dat"), FtpDirection::Upload, &upRecorder);
        EXPECT_TRUE(put.ok());
        EXPECT_EQ(readFile(disk2(QStringLiteral("DVBS.dat"))), upload);
        // Only checks that the upload status appears; the exact order was already checked on the
        // download.
        EXPECT_TRUE(upRecorder.events.contains(QStringLiteral("status Uploading...")));

        // Two sessions in a row append to the same log.
        EXPECT_EQ(logEvents(log()),
                  (QStringList{QStringLiteral(" -> Session Start"),
                               QStringLiteral(" -> Remote Filename: /DISK2/all_channel.dat DOWNLOADED to ")
                                   + native(local(QStringLiteral("all_channel.dat"))),
                               QStringLiteral(" -> Session Close"), QStringLiteral(" -> Session Start"),
                               QStringLiteral(" -> Local Filename: ") + native(local(QStringLiteral("DVBS.dat")))
                                   + QStringLiteral(" UPLOADED to /DISK2/DVBS.dat"),
                               QStringLiteral(" -> Session Close")}));
    }
    // The error log is created even by sessions that succeed, and after this run it is empty.
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("ErrLog.txt"))));
    EXPECT_TRUE(readFile(local(QStringLiteral("ErrLog.txt"))).isEmpty());
    // The login password must never reach the session log.
    EXPECT_FALSE(readFile(log()).contains("azbox")) << "no password in the log";
}

TEST_F(FtpTransferTest, WithoutTheRemoteDirectoryTheFileIsTakenFromTheRoot)
{
    // Removed before the peer starts, so the server has no DISK2 folder and the worker takes the
    // file from the root.
    QDir(root.path()).rmdir(QStringLiteral("DISK2"));
    const QByteArray remote = pattern(5000, 3);
    writeFile(root.filePath(QStringLiteral("DVBS.dat")), remote);
    startPeer();
    const FtpResult got = run(QStringLiteral("DVBS.dat"), FtpDirection::Download);
    EXPECT_TRUE(got.ok());
    EXPECT_EQ(got.remotePath, QStringLiteral("/DVBS.dat"));
    EXPECT_EQ(readFile(local(QStringLiteral("DVBS.dat"))), remote);
    // The second log line, after Session Start, names the root path.
    EXPECT_EQ(logEvents(log()).value(1),
              QStringLiteral(" -> Remote Filename: /DVBS.dat DOWNLOADED to ")
                  + native(local(QStringLiteral("DVBS.dat"))));
}

// A failed session is reported and logged as failed and loses nothing: the
// working copy from before is still there, and no partial file is left.
TEST_F(FtpTransferTest, FailuresAreReportedAndLoggedAndLoseNothing)
{
    // One failure scenario. The fault and options pick how the peer misbehaves, remoteFile says
    // whether the server holds the file, and message is only the reason part, before any blank
    // line.
    struct Case {
        const char *what;
        QString fault;
        FtpDirection direction;
        QString password;
        bool remoteFile;
        FtpOutcome outcome;
        LinkMessage message;
        QStringList log;
        QStringList options = {}; // further options of the peer
    };
    // Builds a message titled Kestrovan with no icon, the form of every expected failure except a
    // refused login.
    const auto kestrovan = [](const char *text) {
        return LinkMessage{LinkMessage::Icon::None, QStringLiteral("Kestrovan"), QString::fromLatin1(text)};
    };
    // Both login failures are reported under the title Error, whether the password was wrong or
    // the server refused.
    const LinkMessage refused{LinkMessage::Icon::None, QStringLiteral("Error"),
                              QStringLiteral("Invalid username or password")};
    // A refused login logs only its reason, with no Session Start or Session Close around it.
    const QStringList refusedLog{QStringLiteral(" -> Invalid username or password - Unable To Complete Request.")};
    // "wrong password" differs from "login refused": the first gives a bad password to a normal
    // peer, the second gives the right one to a peer that refuses every login.
    const std::vector<Case> cases = {
        {"wrong password", QStringLiteral("none"), FtpDirection::Download, QStringLiteral("wrong"), true,
         FtpOutcome::NoSession, refused, refusedLog},
        {"login refused", QStringLiteral("refuse-login"), FtpDirection::Upload, QStringLiteral("azbox"), true,
         FtpOutcome::NoSession, refused, refusedLog},
        {"file missing",
         QStringLiteral("none"),
         FtpDirection::Download,
         QStringLiteral("azbox"),
         false,
         FtpOutcome::FileMissing,
         kestrovan("File not found - Unable To Complete Request."),
         {QStringLiteral(" -> Session Start"), QStringLiteral(" -> File not found - Unable To Complete Request."),
          QStringLiteral(" -> Session Close")}},
        {"download cut off",
         QStringLiteral("cut"),
         FtpDirection::Download,
         QStringLiteral("azbox"),
         true,
         FtpOutcome::Failed,
         kestrovan("Transfer interrupted - Unable To Complete Request."),
         {QStringLiteral(" -> Session Start"), QStringLiteral(" -> Transfer interrupted - Unable To Complete Request."),
          QStringLiteral(" -> Session Close")}},
        {"download stalled",
         QStringLiteral("stall"),
         FtpDirection::Download,
         QStringLiteral("azbox"),
         true,
         FtpOutcome::Failed,
         kestrovan("Transfer interrupted - Unable To Complete Request."),
         {QStringLiteral(" -> Session Start"), QStringLiteral(" -> Transfer interrupted - Unable To Complete Request."),
          QStringLiteral(" -> Session Close")}},
        {"disk full on upload",
         QStringLiteral("disk-full"),
         FtpDirection::Upload,
         QStringLiteral("azbox"),
         true,
         FtpOutcome::Failed,
         kestrovan("Disk full - Unable To Complete Request."),
         {QStringLiteral(" -> Session Start"), QStringLiteral(" -> Disk full - Unable To Complete Request."),
          QStringLiteral(" -> Session Close")}},
        {"download trickles",
         QStringLiteral("trickle"),
         FtpDirection::Download,
         QStringLiteral("azbox"),
         true,
         FtpOutcome::Failed,
         kestrovan("Transfer interrupted - Unable To Complete Request."),
         {QStringLiteral(" -> Session Start"), QStringLiteral(" -> Transfer interrupted - Unable To Complete Request."),
          QStringLiteral(" -> Session Close")}},
        {"upload trickles",
         QStringLiteral("trickle"),
         FtpDirection::Upload,
         QStringLiteral("azbox"),
         true,
         FtpOutcome::Failed,
         kestrovan("Transfer interrupted - Unable To Complete Request."),
         {QStringLiteral(" -> Session Start"), QStringLiteral(" -> Transfer interrupted - Unable To Complete Request."),
          QStringLiteral(" -> Session Close")}},
        {"download ends early, the size told",
         QStringLiteral("cut-clean"),
         FtpDirection::Download,
         QStringLiteral("azbox"),
         true,
         FtpOutcome::Failed,
         kestrovan("Transfer interrupted - Unable To Complete Request."),
         {QStringLiteral(" -> Session Start"), QStringLiteral(" -> Transfer interrupted - Unable To Complete Request."),
          QStringLiteral(" -> Session Close")}},
        {"download refused, though the file is listed",
         QStringLiteral("none"),
         FtpDirection::Download,
         QStringLiteral("azbox"),
         true,
         FtpOutcome::Failed,
         kestrovan("Download refused - Unable To Complete Request."),
         {QStringLiteral(" -> Session Start"), QStringLiteral(" -> Download refused - Unable To Complete Request."),
          QStringLiteral(" -> Session Close")},
         {QStringLiteral("--refuse-retr"), QStringLiteral("all_channel.dat")}},
        {"upload kept short, 226 all the same",
         QStringLiteral("truncate"),
         FtpDirection::Upload,
         QStringLiteral("azbox"),
         true,
         FtpOutcome::Failed,
         kestrovan("Transfer incomplete - Unable To Complete Request."),
         {QStringLiteral(" -> Session Start"), QStringLiteral(" -> Transfer incomplete - Unable To Complete Request."),
          QStringLiteral(" -> Session Close")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh peer started with its own fault and options.
        peer.stop();
        startPeer(c.fault, c.options);
        // Set after startPeer, which resets settings.
        settings.password = c.password;
        // Removed so the log check sees only this case's lines.
        QFile::remove(log());
        const QString name = QStringLiteral("all_channel.dat");
        const QByteArray before = "the working copy from before";
        const QByteArray remote = pattern(300'000, 11);
        // In both directions the destination holds the 28-byte "before" text and the source holds
        // the 300000-byte pattern. An upload sends local to the server, and a download takes
        // remote to local.
        writeFile(local(name), c.direction == FtpDirection::Upload ? remote : before);
        // Cleared first so that the file-missing case really has no remote file.
        QFile::remove(disk2(name));
        if (c.remoteFile)
            writeFile(disk2(name), c.direction == FtpDirection::Upload ? before : remote);

        Recorder recorder(ftp);
        const FtpResult got = run(name, c.direction, &recorder);
        EXPECT_EQ(got.outcome, c.outcome);
        EXPECT_FALSE(got.ok());
        ASSERT_TRUE(got.message.has_value());
        // A download that failed on the way says under its reason which
        // file it was and how much of it arrived; the log keeps the reason.
        const QString said = got.message->text.section(QStringLiteral("\r\n\r\n"), 0, 0);
        // Empty when the message has no blank line, which is what every non-download failure
        // expects.
        const QString arrived = got.message->text.section(QStringLiteral("\r\n\r\n"), 1);
        // Only the reason part is compared with the case's message; describe lets the icon, title
        // and text be compared as one string.
        EXPECT_EQ(describe({got.message->icon, got.message->title, said}), describe(c.message));
        // Only a download that failed after the file was found reports how much arrived. A missing
        // file is a download too, but its outcome is FileMissing, so it falls to the else branch.
        if (c.direction == FtpDirection::Download && c.outcome == FtpOutcome::Failed) {
            // The "cut" and "cut-clean" peers stop after exactly half, 150000 of 300000 bytes. The
            // stall and trickle peers stop at no fixed point, so any count is accepted.
            const bool half = c.fault == QLatin1String("cut") || c.fault == QLatin1String("cut-clean");
            const QRegularExpression some(QStringLiteral("^all_channel\\.dat: \\d+ of 300000 bytes arrived\\.$"));
            EXPECT_TRUE(half ? arrived == QStringLiteral("all_channel.dat: 150000 of 300000 bytes arrived.")
                             : some.match(arrived).hasMatch())
                << arrived.toStdString();
        } else {
            EXPECT_EQ(arrived, QString());
        }
        // Exactly one message per failed session, not one per error met along the way.
        EXPECT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(logEvents(log()), c.log);
        // Nothing is lost: a failed download leaves the old working copy, and a failed upload
        // leaves the local source untouched.
        if (c.direction == FtpDirection::Download)
            EXPECT_EQ(readFile(local(name)), before);
        else
            EXPECT_EQ(readFile(local(name)), remote);
        // Only the working copy remains, so no temporary or partial file survived the failure.
        EXPECT_EQ(tmpFiles(), QStringList{name});
        // A session that never got a login must not have passed through the logged-in phase.
        EXPECT_FALSE(recorder.events.contains(QStringLiteral("logged in")) && got.outcome == FtpOutcome::NoSession);
        // Checked for every case, including the wrong password, which is logged no more than the
        // right one.
        EXPECT_FALSE(readFile(log()).contains(c.password.toUtf8()));
    }
}

// Where the server cannot tell a file's size, the log says that it was not
// checked; where it can, a transfer is done only when the sizes agree.
TEST_F(FtpTransferTest, SizesAreCheckedWhereTheServerTellsThem)
{
    const QString name = QStringLiteral("DVBS.dat");
    const QByteArray remote = pattern(200'000, 21);
    // "none" lets the server report sizes; "no-size-cut" refuses SIZE and sends only half of each
    // download.
    for (const QString &fault : {QStringLiteral("none"), QStringLiteral("no-size-cut")}) {
        SCOPED_TRACE(fault.toStdString());
        // Sizes are known only with the "none" peer; the other has no SIZE and, given the options
        // below, no listing either.
        const bool told = fault == QLatin1String("none");
        peer.stop();
        // Neither SIZE nor a listing: no size to be had at all.
        startPeer(fault, {QStringLiteral("--listing"), QStringLiteral("none")});
        QFile::remove(log());
        writeFile(local(name), remote);
        // The upload itself is the same in both rounds; only whether its size could be confirmed
        // differs.
        const FtpResult put = run(name, FtpDirection::Upload);
        EXPECT_TRUE(put.ok());
        // sizeChecked follows whether the server could give a size at all.
        EXPECT_EQ(put.sizeChecked, told);
        EXPECT_EQ(readFile(disk2(name)), remote);

        const FtpResult got = run(name, FtpDirection::Download);
        EXPECT_TRUE(got.ok());
        EXPECT_EQ(got.sizeChecked, told);
        // Without a size, a file cut cleanly cannot be told from a whole one:
        // the log says so, and the file is as long as what came.
        EXPECT_EQ(readFile(local(name)), told ? remote : remote.left(remote.size() / 2));

        const QString uploaded = QStringLiteral(" -> Local Filename: ") + native(local(name))
            + QStringLiteral(" UPLOADED to /DISK2/DVBS.dat");
        const QString downloaded
            = QStringLiteral(" -> Remote Filename: /DISK2/DVBS.dat DOWNLOADED to ") + native(local(name));
        // Written after each transfer line whose size could not be confirmed, once for the upload
        // and once for the download.
        const QString unchecked = QStringLiteral(" -> Size of /DISK2/DVBS.dat could not be checked");
        const QStringList expected = told
            ? QStringList{QStringLiteral(" -> Session Start"), uploaded,   QStringLiteral(" -> Session Close"),
                          QStringLiteral(" -> Session Start"), downloaded, QStringLiteral(" -> Session Close")}
            : QStringList{
                QStringLiteral(" -> Session Start"), uploaded,   unchecked, QStringLiteral(" -> Session Close"),
                QStringLiteral(" -> Session Start"), downloaded, unchecked, QStringLiteral(" -> Session Close")};
        EXPECT_EQ(logEvents(log()), expected);
    }
}

// A server that refuses SIZE, however it words it, still has its files
// checked against the size its listing of the folder gives, in whichever
// form it answers: a download it ends early is caught, and a file it does
// not list is not there.
TEST_F(FtpTransferTest, WhereSizeIsRefusedTheListingTellsTheSize)
{
    struct Case {
        const char *what;
        QString sizeReply;
        QString listing;
    };
    // A 502 and a 550 reply are both taken as a refused SIZE. The listing option chooses MLSD,
    // LIST, or both, as the source of the size.
    const std::vector<Case> cases = {
        {"SIZE not implemented, MLSD", QStringLiteral("502 Command not implemented."), QStringLiteral("mlsd")},
        {"SIZE refused in ASCII mode, LIST", QStringLiteral("550 SIZE not allowed in ASCII mode."),
         QStringLiteral("list")},
        {"SIZE refused in ASCII mode, both listings", QStringLiteral("550 SIZE not allowed in ASCII mode."),
         QStringLiteral("all")},
    };
    const QString name = QStringLiteral("antenna_list.dat");
    // An even size, so the half sent by the cut-clean peer is a whole number: 16402 of 32804.
    const QByteArray remote = pattern(32'804, 4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList options{QStringLiteral("--size-reply"), c.sizeReply, QStringLiteral("--listing"), c.listing};
        peer.stop();
        startPeer(QStringLiteral("none"), options);
        QFile::remove(log());
        writeFile(local(name), remote);
        // Removed so the upload creates the file rather than replacing one.
        QFile::remove(disk2(name));
        const FtpResult put = run(name, FtpDirection::Upload);
        EXPECT_TRUE(put.ok());
        // Confirmed through the listing, since SIZE is refused in every case here.
        EXPECT_TRUE(put.sizeChecked);
        const FtpResult got = run(name, FtpDirection::Download);
        EXPECT_TRUE(got.ok());
        EXPECT_TRUE(got.sizeChecked);
        EXPECT_EQ(readFile(local(name)), remote);
        // No "could not be checked" line, because the listing gave the size every time.
        EXPECT_FALSE(readFile(log()).contains("could not be checked"));

        // DVBS.dat was never written here, so the listing shows it is absent.
        const FtpResult missing = run(QStringLiteral("DVBS.dat"), FtpDirection::Download);
        EXPECT_EQ(missing.outcome, FtpOutcome::FileMissing);
        // listedMissing records that the listing, and not just a refused retrieve, showed the file
        // absent.
        EXPECT_TRUE(missing.listedMissing) << "the listing shows it is not there";
        // A missing file gets the bare reason, with no byte-count line.
        EXPECT_EQ(missing.message->text, QStringLiteral("File not found - Unable To Complete Request."));

        // The same server ending each download half-way with 226.
        peer.stop();
        // Same options, so the size still comes only from the listing, but each download now ends
        // half-way with a success reply.
        startPeer(QStringLiteral("cut-clean"), options);
        writeFile(local(name), "the working copy from before");
        const FtpResult cut = run(name, FtpDirection::Download);
        EXPECT_EQ(cut.outcome, FtpOutcome::Failed);
        ASSERT_TRUE(cut.message.has_value());
        // The size from the listing exposes the short transfer, for example 16402 of 32804 bytes.
        EXPECT_EQ(cut.message->text, QStringLiteral("Transfer interrupted - Unable To Complete Request.\r\n\r\n") + name
                                         + QStringLiteral(": ") + QString::number(remote.size() / 2)
                                         + QStringLiteral(" of ") + QString::number(remote.size())
                                         + QStringLiteral(" bytes arrived."));
        // The half download does not replace the working copy, and no partial file is left beside
        // it.
        EXPECT_EQ(readFile(local(name)), "the working copy from before");
        EXPECT_EQ(tmpFiles(), QStringList{name});
    }
}

// What the process writes to its standard output and error while it lives.
class Terminal {
public:
    // Redirects file descriptors 1 and 2 into a temporary file. It therefore catches anything the
    // process writes there, through C stdio, C++ streams or direct writes.
    Terminal()
    {
        // Flushes pending stdio text first, so text written before the capture reaches the real
        // terminal and not the file.
        std::fflush(stdout);
        std::fflush(stderr);
        EXPECT_TRUE(file_.open());
        // Duplicates of the original descriptors are kept so restore() can put them back.
        out_ = ::dup(STDOUT_FILENO);
        err_ = ::dup(STDERR_FILENO);
        ::dup2(file_.handle(), STDOUT_FILENO);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    // Puts the terminal back even when written() was never called.
    ~Terminal() { restore(); }
    // Restores first, so everything buffered has reached the file before it is read, and later
    // output goes to the real terminal again.
    QByteArray written()
    {
        restore();
        return readFile(file_.fileName());
    }

private:
    void restore()
    {
        // A value of -1 marks descriptors that were already restored, so a second call does
        // nothing.
        if (out_ < 0)
            return;
        // Flushes before the swap, so buffered text lands in the file and not on the restored
        // terminal.
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(out_, STDOUT_FILENO);
        ::dup2(err_, STDERR_FILENO);
        ::close(out_);
        ::close(err_);
        // Closes the saved duplicates once they are copied back, then marks them spent.
        out_ = err_ = -1;
    }
    QTemporaryFile file_;
    int out_ = -1;
    int err_ = -1;
};

// Sessions of every kind, with the sizes told by SIZE or by a listing,
// print nothing on the terminal.
TEST_F(FtpTransferTest, SessionsPrintNothing)
{
    // Two peers: one answers SIZE, the other refuses it, so sizes must come from the listing.
    for (const QStringList &options :
         {QStringList{},
          QStringList{QStringLiteral("--size-reply"), QStringLiteral("550 SIZE not allowed in ASCII mode.")}}) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        peer.stop();
        startPeer(QStringLiteral("none"), options);
        writeFile(local(QStringLiteral("DVBS.dat")), pattern(50'000, 2));
        // Renames the uploaded file aside, and the delete task below then removes it.
        FtpTask rename;
        rename.direction = FtpDirection::Rename;
        rename.renames = {{QStringLiteral("DVBS.dat"), QStringLiteral("DVBS.dat.old")}};
        FtpTask remove;
        remove.direction = FtpDirection::Delete;
        // "never there" also makes the delete meet a name the server lacks, so that path must
        // print nothing either.
        remove.deletes = {QStringLiteral("DVBS.dat.old"), QStringLiteral("never there")};

        // Created after the peer is up and the file is written, so only the four sessions fall
        // inside the capture.
        Terminal terminal;
        const FtpResult put = run(QStringLiteral("DVBS.dat"), FtpDirection::Upload);
        const FtpResult got = run(QStringLiteral("DVBS.dat"), FtpDirection::Download);
        // One recorder per task, and start's return is not checked here; the final folder check
        // would show a session that did not run.
        for (const FtpTask &task : {rename, remove}) {
            Recorder recorder(ftp);
            ftp.start(settings, task);
            recorder.wait();
        }
        // Read before the other checks, so their failure text goes to the real terminal and not
        // the capture.
        EXPECT_EQ(terminal.written(), QByteArray());
        EXPECT_TRUE(put.ok() && put.sizeChecked);
        EXPECT_TRUE(got.ok() && got.sizeChecked);
        // Upload, rename to .old, then delete .old leaves DISK2 empty, which also shows no
        // temporary upload name was left behind.
        EXPECT_EQ(QDir(root.filePath(QStringLiteral("DISK2"))).entryList(QDir::Files), QStringList{});
    }
}

// A download larger than any file of the set is refused before it is
// taken in, whether the server told its size or not.
TEST_F(FtpTransferTest, ADownloadLargerThanAnyFileIsRefused)
{
    // Lowered to 100000 bytes, so the 400000-byte file counts as larger than any file of the set.
    LinkLimits limits = testLimits();
    limits.maxFileBytes = 100'000;
    ftp.setLimits(limits);
    const QString name = QStringLiteral("all_channel.dat");
    writeFile(disk2(name), pattern(400'000, 9)); // no-size-cut sends half of it
    struct Case {
        const char *what;
        QString fault;
        QStringList options;
        QString said;
    };
    // The same text whether SIZE or the listing reported the size, since the refusal comes before
    // the transfer.
    const QString told = QStringLiteral("the AZBox gives its size as 400000 bytes.");
    // Without any size, the download is stopped once more than 100000 bytes have arrived, and the
    // text says so in place of a stated size.
    const std::vector<Case> cases = {
        {"SIZE tells it", QStringLiteral("none"), {}, told},
        {"the listing tells it", QStringLiteral("no-size-cut"), {}, told},
        {"nothing tells it", QStringLiteral("no-size-cut"), {QStringLiteral("--listing"), QStringLiteral("none")},
         QStringLiteral("more than 100000 bytes arrived.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        peer.stop();
        startPeer(c.fault, c.options);
        QFile::remove(log());
        writeFile(local(name), "the working copy from before");
        const FtpResult got = run(name, FtpDirection::Download);
        EXPECT_EQ(got.outcome, FtpOutcome::Failed);
        ASSERT_TRUE(got.message.has_value());
        // The refusal carries the file name after the blank line, like other download failures.
        EXPECT_EQ(got.message->text,
                  QStringLiteral("File too large - Unable To Complete Request.\r\n\r\nall_channel.dat: ") + c.said);
        // The oversized download never replaces the working copy or leaves a partial file.
        EXPECT_EQ(readFile(local(name)), "the working copy from before");
        EXPECT_EQ(tmpFiles(), QStringList{name});
    }
}

TEST_F(FtpTransferTest, RenamesAndDeletesOnTheReceiver)
{
    startPeer(QStringLiteral("none"));
    writeFile(disk2(QStringLiteral("a.part")), "new a");
    writeFile(disk2(QStringLiteral("a")), "old a");
    writeFile(disk2(QStringLiteral("b.part")), "new b");
    FtpTask rename;
    rename.direction = FtpDirection::Rename;
    // The first rename goes over an existing "a", whose "old a" content must give way to "new a".
    rename.renames = {{QStringLiteral("a.part"), QStringLiteral("a")}, {QStringLiteral("b.part"), QStringLiteral("b")}};
    Recorder renaming(ftp);
    ASSERT_TRUE(ftp.start(settings, rename));
    ASSERT_TRUE(renaming.wait());
    EXPECT_TRUE(renaming.result->ok());
    // Counts both completed renames.
    EXPECT_EQ(renaming.result->renamed, 2);
    EXPECT_EQ(readFile(disk2(QStringLiteral("a"))), "new a");
    EXPECT_EQ(readFile(disk2(QStringLiteral("b"))), "new b");

    writeFile(disk2(QStringLiteral("c.part")), "c");
    FtpTask remove;
    remove.direction = FtpDirection::Delete;
    // A delete of a name the server lacks does not fail the session.
    remove.deletes = {QStringLiteral("c.part"), QStringLiteral("never there")};
    Recorder deleting(ftp);
    ASSERT_TRUE(ftp.start(settings, remove));
    ASSERT_TRUE(deleting.wait());
    EXPECT_TRUE(deleting.result->ok());
    EXPECT_FALSE(QFileInfo::exists(disk2(QStringLiteral("c.part"))));
    // Only the deletion that happened is logged; "never there" leaves no line.
    EXPECT_EQ(logEvents(log()),
              (QStringList{QStringLiteral(" -> Session Start"),
                           QStringLiteral(" -> Remote Filename: /DISK2/a.part RENAMED to /DISK2/a"),
                           QStringLiteral(" -> Remote Filename: /DISK2/b.part RENAMED to /DISK2/b"),
                           QStringLiteral(" -> Session Close"), QStringLiteral(" -> Session Start"),
                           QStringLiteral(" -> Remote Filename: /DISK2/c.part DELETED"),
                           QStringLiteral(" -> Session Close")}));

    // A server that does not rename says so at the first file.
    peer.stop();
    // The peer now refuses renames, and the same two-rename task is started again.
    startPeer(QStringLiteral("no-rename"));
    // New content, so a rename that went through would be visible in "a".
    writeFile(disk2(QStringLiteral("a.part")), "newer a");
    Recorder refused(ftp);
    ASSERT_TRUE(ftp.start(settings, rename));
    ASSERT_TRUE(refused.wait());
    EXPECT_EQ(refused.result->outcome, FtpOutcome::Refused);
    // None counted, and "a" still holds the previous "new a".
    EXPECT_EQ(refused.result->renamed, 0);
    EXPECT_EQ(readFile(disk2(QStringLiteral("a"))), "new a");
    // Skips the seven lines of the two earlier sessions, since the log was not removed in between.
    EXPECT_EQ(logEvents(log()).mid(7),
              (QStringList{QStringLiteral(" -> Session Start"),
                           QStringLiteral(" -> Rename refused - Unable To Complete Request."),
                           QStringLiteral(" -> Session Close")}));
}

// An upload under a temporary name never goes over a file the folder
// holds, whatever its case: the first name the listing (MLSD or LIST) does
// not hold is taken. A server without listings gets the first choice.
TEST_F(FtpTransferTest, AnUploadToATemporaryNamePassesOverNamesTheFolderHolds)
{
    struct Case {
        const char *listing;
        QStringList users; // the user's own files in the folder
        QString written;
    };
    // The worker's own first choice of temporary name for DVBS.dat.
    const QString first = partName(QStringLiteral("DVBS.dat"));
    // The folder may hold the first name and a name that differs from the second choice only in
    // letter case; both count as taken.
    const QStringList taken{first, QStringLiteral("dvbs.dat.KESTROVAN-PART-2")};
    const QByteArray user = "the user's own file";
    const QByteArray sent = pattern(30'000, 5);
    writeFile(local(QStringLiteral("DVBS.dat")), sent);
    // With any listing, both taken names are passed over and the third is written. With no
    // listing, the worker has nothing to compare, so it writes its first choice, which here is
    // free.
    for (const Case &c : {Case{"all", taken, QStringLiteral("DVBS.dat.kestrovan-part-3")},
                          Case{"list", taken, QStringLiteral("DVBS.dat.kestrovan-part-3")},
                          Case{"none", {QStringLiteral("dvbs.dat.KESTROVAN-PART-2")}, first}}) {
        SCOPED_TRACE(c.listing);
        peer.stop();
        startPeer(QStringLiteral("none"), {QStringLiteral("--listing"), QString::fromLatin1(c.listing)});
        // Empties DISK2 between cases, so each case sees only its own user files.
        for (const QString &name : QDir(root.filePath(QStringLiteral("DISK2"))).entryList(QDir::Files))
            QFile::remove(disk2(name));
        for (const QString &name : c.users)
            writeFile(disk2(name), user);
        QFile::remove(log());

        FtpTask task;
        task.direction = FtpDirection::Upload;
        task.fileName = QStringLiteral("DVBS.dat");
        // Starts from the first temporary name; freeName allows the worker to move on to another
        // name if that one is taken.
        task.remoteName = first;
        task.freeName = true;
        Recorder recorder(ftp);
        ASSERT_TRUE(ftp.start(settings, task));
        ASSERT_TRUE(recorder.wait());
        ASSERT_TRUE(recorder.result.has_value());
        EXPECT_TRUE(recorder.result->ok());
        // The result reports the name actually written, which can differ from remoteName.
        EXPECT_EQ(recorder.result->written, c.written);
        EXPECT_EQ(readFile(disk2(c.written)), sent);
        for (const QString &name : c.users)
            EXPECT_EQ(readFile(disk2(name)), user) << name.toStdString();
        // Exactly one new file: the user's files are neither replaced nor joined by extra files.
        EXPECT_EQ(QDir(root.filePath(QStringLiteral("DISK2"))).entryList(QDir::Files).size(), c.users.size() + 1);
        // The log names the chosen name, not the one asked for.
        EXPECT_TRUE(logEvents(log()).contains(QStringLiteral(" -> Local Filename: ")
                                              + native(local(QStringLiteral("DVBS.dat")))
                                              + QStringLiteral(" UPLOADED to /DISK2/") + c.written));
    }
}

// Whatever the password field holds, the server gets one PASS line, and a
// password the receiver's text cannot hold is not sent at all.
TEST_F(FtpTransferTest, ThePasswordTravelsAsOneLineOrNotAtAll)
{
    QTemporaryDir records;
    const QString record = records.filePath(QStringLiteral("commands"));
    // Started by hand rather than with startPeer, to pass --record so the peer writes every
    // command line it receives to this file.
    ASSERT_TRUE(startFtpPeer(peer, root.path(), QStringLiteral("none"), {QStringLiteral("--record"), record}))
        << peer.error().toStdString();
    settings = settingsFor(peer.port());
    writeFile(disk2(QStringLiteral("DVBS.dat")), "keep me");

    // A password holding CR LF, with a second command after it.
    settings.password = QStringLiteral("azbox\r\nDELE /DISK2/DVBS.dat\r\n");
    const FtpResult got = run(QStringLiteral("DVBS.dat"), FtpDirection::Download);
    EXPECT_EQ(got.outcome, FtpOutcome::NoSession);
    EXPECT_EQ(describe(*got.message), QStringLiteral("Error|Invalid username or password"));
    // The record holds one command per line.
    const QList<QByteArray> lines = readFile(record).split('\n');
    // The CR and LF are removed rather than kept, so the whole value stays one PASS argument; the
    // server refuses that login.
    EXPECT_TRUE(lines.contains("PASS azboxDELE /DISK2/DVBS.dat")) << readFile(record).toStdString();
    // No line starts a separate DELE command.
    for (const QByteArray &line : lines)
        EXPECT_FALSE(line.startsWith("DELE")) << line.toStdString();
    // The file on the server is unchanged.
    EXPECT_EQ(readFile(disk2(QStringLiteral("DVBS.dat"))), "keep me");

    // Removed, so that its absence afterwards shows the server got no command at all.
    QFile::remove(record);
    // Characters outside what the receiver's text can hold.
    settings.password = QString::fromUtf8("\u043f\u0430\u0440\u043e\u043b\u044c");
    const FtpResult refused = run(QStringLiteral("DVBS.dat"), FtpDirection::Download);
    EXPECT_EQ(refused.outcome, FtpOutcome::NoSession);
    EXPECT_EQ(describe(*refused.message),
              QStringLiteral("Kestrovan|The password holds a character that cannot be sent to the AZBox."));
    // This password is rejected before connecting, so not even USER reaches the server.
    EXPECT_FALSE(QFileInfo::exists(record)) << "the server heard nothing";
}

TEST_F(FtpTransferTest, NoConnectionIsReportedWithinTheLimit)
{
    // A scripted peer that, according to the case label below, accepts a connection but never
    // sends a greeting.
    Peer silent;
    QTemporaryDir records;
    ASSERT_TRUE(startScriptPeer(silent, QStringLiteral("silent"), records.filePath(QStringLiteral("rec"))))
        << silent.error().toStdString();
    // One port where nothing listens and one where the connection opens but no greeting comes;
    // both must end as NoSession.
    const std::vector<std::pair<const char *, quint16>> cases = {
        {"nothing listens", closedPort()},
        {"the server never greets", silent.port()},
    };
    for (const auto &[what, port] : cases) {
        SCOPED_TRACE(what);
        settings = settingsFor(port);
        const FtpResult got = run(QStringLiteral("DVBS.dat"), FtpDirection::Download);
        EXPECT_EQ(got.outcome, FtpOutcome::NoSession);
        ASSERT_TRUE(got.message.has_value());
        // Both report the same error, with the title Error.
        EXPECT_EQ(describe(*got.message), QStringLiteral("Error|Unknown Error: No connection Established"));
    }
    // One line per attempt and no Session Start, since neither attempt got a session.
    EXPECT_EQ(
        logEvents(log()),
        QStringList(2, QStringLiteral(" -> Unknown Error: No connection Established - Unable To Complete Request.")));
}

TEST_F(FtpTransferTest, UnusableSettingsAreReportedWithoutASession)
{
    // Not a number, zero, and a value above 65535; each is rejected before any connection.
    for (const QString &port : {QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("70000")}) {
        settings = settingsFor(21);
        settings.ftpPort = port;
        const FtpResult got = run(QStringLiteral("DVBS.dat"), FtpDirection::Download);
        EXPECT_EQ(got.outcome, FtpOutcome::NoSession);
        ASSERT_TRUE(got.message.has_value());
        // The message names the field label and repeats the value as typed.
        EXPECT_EQ(*got.message, badPortMessage(QStringLiteral("FTP Port"), port));
    }
    settings = settingsFor(21);
    // A host string carrying path and user-info characters does not yield a session; it gets the
    // no-connection error.
    settings.host = QStringLiteral("127.0.0.1/x@evil");
    const FtpResult got = run(QStringLiteral("DVBS.dat"), FtpDirection::Download);
    ASSERT_TRUE(got.message.has_value());
    EXPECT_EQ(describe(*got.message), QStringLiteral("Error|Unknown Error: No connection Established"));
}

TEST_F(FtpTransferTest, RunsBesideTheEventLoopAndOneAtATime)
{
    // The stalling peer keeps the session open long enough to watch the event loop.
    startPeer(QStringLiteral("stall"));
    writeFile(disk2(QStringLiteral("DVBS.dat")), pattern(400'000, 5));
    int ticks = 0;
    // A 20 ms timer counts how often the event loop runs while the session is open.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(20);

    Recorder recorder(ftp);
    ASSERT_TRUE(ftp.start(settings, QStringLiteral("DVBS.dat"), FtpDirection::Download));
    // start returns at once and the worker reports busy until finished.
    EXPECT_TRUE(ftp.isBusy());
    // A second start while a session runs is refused.
    EXPECT_FALSE(ftp.start(settings, QStringLiteral("DVBS.dat"), FtpDirection::Download));
    ASSERT_TRUE(recorder.wait());
    EXPECT_FALSE(ftp.isBusy());
    // More than 10 ticks means the loop ran at least 220 ms during the stalled transfer.
    EXPECT_GT(ticks, 10) << "the event loop ran while the transfer stalled";
    // The stall ends the session as Failed.
    EXPECT_EQ(recorder.result->outcome, FtpOutcome::Failed);
}

} // namespace
} // namespace kestrovan
