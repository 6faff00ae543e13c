// Receive and send through the link as the window drives it: a generated
// file set fetched from a real FTP server and sent back, with the reload at
// a real Telnet shell, and the ways a receive or send can go wrong.
#include "tests/fixtures/fixture.h"
#include "tests/support/peers.h"

#include "link/receiver_link.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kestrovan {
namespace {

using namespace test;

const QStringList kSetFiles{"all_channel.dat", "antenna_list.dat", "DVBS.dat"};

// Everything the link reports, in order.
struct Recorder {
    explicit Recorder(ReceiverLink &link)
    {
        auto add = [this](const QString &event) { events << event; };
        QObject::connect(&link, &ReceiverLink::busyChanged, &context,
                         [add](bool busy) { add(busy ? "busy" : "idle"); });
        QObject::connect(&link, &ReceiverLink::statusText, &context, [add](const QString &t) { add("status " + t); });
        QObject::connect(&link, &ReceiverLink::statusClosed, &context, [add] { add("closed"); });
        QObject::connect(&link, &ReceiverLink::transferPhaseChanged, &context, [add](FtpPhase p) {
            add(p == FtpPhase::Connecting ? "connecting" : p == FtpPhase::LoggedIn ? "logged in" : "no phase");
        });
        QObject::connect(&link, &ReceiverLink::message, &context,
                         [this](const LinkMessage &m) { messages << describe(m); });
        QObject::connect(&link, &ReceiverLink::receiveFinished, &context, [this](const ReceiveResult &r) {
            received = r;
            events << "received";
        });
        QObject::connect(&link, &ReceiverLink::sendFinished, &context, [this](const SendResult &r) {
            sent = r;
            events << "sent";
        });
    }
    bool waitReceived() { return waitUntil([this] { return received.has_value(); }, 30000); }
    bool waitSent() { return waitUntil([this] { return sent.has_value(); }, 30000); }

    QObject context;
    QStringList events;
    QStringList messages;
    std::optional<ReceiveResult> received;
    std::optional<SendResult> sent;
};

QStringList downloadEvents()
{
    return {"status Conecting...", "connecting", "logged in", "status Downloading...", "no phase", "closed"};
}

QStringList uploadEvents(const QString &name)
{
    return {"status " + name, "connecting", "logged in", "status Uploading...", "no phase", "closed"};
}

class ReceiveSendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = ftpPeerMissing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        link.setLimits(testLimits());
        QDir(root.path()).mkdir("DISK2");
        fixture::writeFileSet(disk2().toStdString(), fixture::small());
        for (const QString &name : kSetFiles)
            originals.push_back({name, readFile(disk2(name))});
    }

    void startFtp(const QString &fault = "none")
    {
        ASSERT_TRUE(startFtpPeer(ftpPeer, root.path(), fault)) << ftpPeer.error().toStdString();
    }
    void startScript(const QString &mode)
    {
        ASSERT_TRUE(startScriptPeer(telnetPeer, mode, telnetRecord())) << telnetPeer.error().toStdString();
    }
    ConnectionSettings settings() const { return settingsFor(ftpPeer.port(), telnetPeer.port()); }

    QString disk2(const QString &name = {}) const { return root.filePath("DISK2/" + name); }
    QString local(const QString &name) const { return QDir(home.tmp()).filePath(name); }
    QString telnetRecord() const { return work.filePath("telnet-record"); }
    QByteArray original(const QString &name) const
    {
        for (const FileImage &image : originals)
            if (image.name == name)
                return image.bytes;
        return {};
    }
    // The file lines of the FTP log, in order.
    QStringList transferLines() const
    {
        QStringList lines = logEvents(local("FTPLog.txt"));
        lines.removeAll(" -> Session Start");
        lines.removeAll(" -> Session Close");
        return lines;
    }

    HomeFolder home;
    QTemporaryDir root;
    QTemporaryDir work;
    Peer ftpPeer;
    Peer telnetPeer;
    std::vector<FileImage> originals;
    ReceiverLink link;
};

TEST_F(ReceiveSendTest, ReceivesTheSetAndSendsItBackToBeReloaded)
{
    if (const QString why = busyboxMissing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    startFtp();
    ASSERT_TRUE(startTelnetd(telnetPeer, work.path(), telnetRecord())) << telnetPeer.error().toStdString();

    Recorder receiving(link);
    ASSERT_TRUE(link.receive(settings()));
    ASSERT_TRUE(receiving.waitReceived());
    const ReceiveResult &received = *receiving.received;
    EXPECT_TRUE(received.allArrived());
    EXPECT_FALSE(received.anyFailed());
    ASSERT_EQ(received.files.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(received.files[i].name, kSetFiles[i]);
        EXPECT_EQ(received.files[i].localPath, local(kSetFiles[i]));
        EXPECT_EQ(readFile(local(kSetFiles[i])), original(kSetFiles[i])) << kSetFiles[i].toStdString();
    }
    EXPECT_EQ(receiving.events, (QStringList{"busy"} + downloadEvents() + downloadEvents() + downloadEvents()
                                 + QStringList{"idle", "received"}));
    EXPECT_TRUE(receiving.messages.isEmpty());

    // Back to the receiver, from the bytes that arrived.
    std::vector<FileImage> images;
    for (const QString &name : kSetFiles) {
        images.push_back({name, readFile(local(name))});
        QFile::remove(disk2(name));
    }
    Recorder sending(link);
    ASSERT_TRUE(link.send(settings(), images));
    ASSERT_TRUE(sending.waitSent());
    EXPECT_TRUE(sending.sent->ok());
    ASSERT_EQ(sending.sent->uploads.size(), 3u);
    for (const QString &name : kSetFiles)
        EXPECT_EQ(readFile(disk2(name)), original(name)) << name.toStdString();
    ASSERT_TRUE(sending.sent->reload.has_value());
    EXPECT_TRUE(sending.sent->reload->ok());
    EXPECT_TRUE(waitUntil([this] { return readFile(telnetRecord()).contains("cmd=vfd_display -td210 REBOOT\n"); },
                          5000));
    EXPECT_EQ(sending.events, (QStringList{"busy"} + uploadEvents("DVBS.dat") + uploadEvents("antenna_list.dat")
                               + uploadEvents("all_channel.dat")
                               + QStringList{"connecting", "logged in", "no phase"} // the renames
                               + QStringList{"status Uploading.", "status Uploading..", "status Uploading...",
                                             "closed", "status Conecting...", "status Login...", "status Reload...",
                                             "status Success.", "closed", "idle", "sent"}));
    EXPECT_TRUE(sending.messages.isEmpty());

    const auto path = [this](const char *name) { return QDir::toNativeSeparators(local(name)); };
    EXPECT_EQ(transferLines(),
              (QStringList{" -> Remote Filename: /DISK2/all_channel.dat DOWNLOADED to " + path("all_channel.dat"),
                           " -> Remote Filename: /DISK2/antenna_list.dat DOWNLOADED to " + path("antenna_list.dat"),
                           " -> Remote Filename: /DISK2/DVBS.dat DOWNLOADED to " + path("DVBS.dat"),
                           " -> Local Filename: " + path("DVBS.dat") + " UPLOADED to /DISK2/DVBS.dat.part",
                           " -> Local Filename: " + path("antenna_list.dat")
                               + " UPLOADED to /DISK2/antenna_list.dat.part",
                           " -> Local Filename: " + path("all_channel.dat") + " UPLOADED to /DISK2/all_channel.dat.part",
                           " -> Remote Filename: /DISK2/DVBS.dat.part RENAMED to /DISK2/DVBS.dat",
                           " -> Remote Filename: /DISK2/antenna_list.dat.part RENAMED to /DISK2/antenna_list.dat",
                           " -> Remote Filename: /DISK2/all_channel.dat.part RENAMED to /DISK2/all_channel.dat"}));
    EXPECT_EQ(QDir(disk2()).entryList(QDir::Files), (QStringList{"all_channel.dat", "antenna_list.dat", "DVBS.dat"}));
}

TEST_F(ReceiveSendTest, AReceiveReportsEachFileThatDidNotArriveAndKeepsThePreviousCopies)
{
    struct Case {
        const char *what;
        QString fault;
        QString password;
        QString missingRemote;
        QStringList messages;
        QStringList arrived;
    };
    const QString refused = "Error|Invalid username or password";
    const QString cut = "Kestrovan|Transfer interrupted - Unable To Complete Request.";
    const std::vector<Case> cases = {
        {"wrong password", "none", "wrong", {}, {refused, refused, refused}, {}},
        {"no antenna_list.dat on the receiver", "none", "azbox", "antenna_list.dat",
         {"Kestrovan|File not found - Unable To Complete Request.", "Kestrovan|antenna_list.dat - Empty file !!!"},
         {"all_channel.dat", "DVBS.dat"}},
        {"every transfer cut off", "cut", "azbox", {}, {cut, cut, cut}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ftpPeer.stop();
        startFtp(c.fault);
        fixture::writeFileSet(disk2().toStdString(), fixture::small());
        if (!c.missingRemote.isEmpty())
            QFile::remove(disk2(c.missingRemote));
        for (const QString &name : kSetFiles)
            writeFile(local(name), "previous copy of " + name.toLatin1());

        ConnectionSettings s = settings();
        s.password = c.password;
        Recorder recorder(link);
        ASSERT_TRUE(link.receive(s));
        ASSERT_TRUE(recorder.waitReceived());
        EXPECT_EQ(recorder.messages, c.messages);
        const ReceiveResult &result = *recorder.received;
        EXPECT_FALSE(result.allArrived());
        EXPECT_EQ(result.anyFailed(), c.missingRemote.isEmpty());
        for (const QString &name : kSetFiles) {
            const bool arrived = c.arrived.contains(name);
            EXPECT_EQ(result.arrived(name), arrived) << name.toStdString();
            EXPECT_EQ(readFile(local(name)), arrived ? original(name) : "previous copy of " + name.toLatin1())
                << name.toStdString();
        }
        if (!c.missingRemote.isEmpty()) {
            EXPECT_EQ(result.file(c.missingRemote)->outcome, FtpOutcome::FileMissing);
        }
    }
}

TEST_F(ReceiveSendTest, ASendStopsAtTheFirstFailedUploadAndSendsNoReload)
{
    struct Case {
        const char *what;
        QString fault;
        QString password;
        QString message;
    };
    const std::vector<Case> cases = {
        {"full disk", "disk-full", "azbox", "Kestrovan|Disk full - Unable To Complete Request."},
        {"wrong password", "none", "wrong", "Error|Invalid username or password"},
    };
    startScript("split");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ftpPeer.stop();
        startFtp(c.fault);
        for (const QString &name : kSetFiles)
            QFile::remove(disk2(name));
        ConnectionSettings s = settings();
        s.password = c.password;
        Recorder recorder(link);
        ASSERT_TRUE(link.send(s, originals));
        ASSERT_TRUE(recorder.waitSent());
        const SendResult &result = *recorder.sent;
        EXPECT_EQ(result.outcome, SendOutcome::UploadFailed);
        ASSERT_EQ(result.uploads.size(), 1u);
        EXPECT_EQ(result.uploads[0].name, "DVBS.dat");
        EXPECT_FALSE(result.reload.has_value());
        EXPECT_EQ(recorder.messages,
                  QStringList{c.message + "\r\n\r\nThe files on the AZBox were left as they were."});
        EXPECT_FALSE(recorder.events.contains("status Uploading."));
        EXPECT_TRUE(QDir(disk2()).entryList(QDir::Files).isEmpty()) << "no file, and no temporary file either";
        EXPECT_FALSE(readFile(local("FTPLog.txt")).contains("UPLOADED"));
        // The working copies were written whole all the same.
        for (const FileImage &image : originals)
            EXPECT_EQ(readFile(local(image.name)), image.bytes);
    }
    EXPECT_FALSE(QFileInfo::exists(telnetRecord())) << "the Telnet peer was never reached";
}

// A set that differs from the receiver's in every file.
std::vector<FileImage> edited(std::vector<FileImage> images)
{
    for (FileImage &image : images)
        image.bytes[image.bytes.size() - 1] = static_cast<char>(image.bytes.back() ^ 0x5A);
    return images;
}

// The receiver keeps antenna_list.dat short and answers 226: nothing of the
// new set takes the place of the old one, and nothing is left beside it.
TEST_F(ReceiveSendTest, ASendThatFailsPartWayLeavesTheReceiverWithItsOwnSet)
{
    startFtp("truncate"); // keeps 4096 bytes: DVBS.dat fits, antenna_list.dat does not
    startScript("split");
    Recorder recorder(link);
    ASSERT_TRUE(link.send(settings(), edited(originals)));
    ASSERT_TRUE(recorder.waitSent());
    const SendResult &result = *recorder.sent;
    EXPECT_EQ(result.outcome, SendOutcome::UploadFailed);
    ASSERT_EQ(result.uploads.size(), 2u);
    EXPECT_EQ(result.uploads[0].outcome, FtpOutcome::Done);
    EXPECT_EQ(result.uploads[1].outcome, FtpOutcome::Failed);
    EXPECT_TRUE(result.replaced.isEmpty());
    EXPECT_FALSE(result.reload.has_value());
    EXPECT_EQ(recorder.messages, QStringList{"Kestrovan|Transfer incomplete - Unable To Complete Request.\r\n\r\n"
                                             "The files on the AZBox were left as they were."});
    EXPECT_EQ(QDir(disk2()).entryList(QDir::Files), (QStringList{"all_channel.dat", "antenna_list.dat", "DVBS.dat"}));
    for (const QString &name : kSetFiles)
        EXPECT_EQ(readFile(disk2(name)), original(name)) << name.toStdString();
    EXPECT_EQ(transferLines(),
              (QStringList{" -> Local Filename: " + QDir::toNativeSeparators(local("DVBS.dat"))
                               + " UPLOADED to /DISK2/DVBS.dat.part",
                           " -> Transfer incomplete - Unable To Complete Request.",
                           " -> Remote Filename: /DISK2/DVBS.dat.part DELETED",
                           " -> Remote Filename: /DISK2/antenna_list.dat.part DELETED"}));
    EXPECT_FALSE(QFileInfo::exists(telnetRecord())) << "no reload";
}

// A server that refuses RNFR gets each file under its own name, as it
// always did, and the log says so.
TEST_F(ReceiveSendTest, AServerThatCannotRenameGetsTheFilesDirectly)
{
    startFtp("no-rename");
    startScript("split");
    const std::vector<FileImage> images = edited(originals);
    Recorder recorder(link);
    ASSERT_TRUE(link.send(settings(), images));
    ASSERT_TRUE(recorder.waitSent());
    const SendResult &result = *recorder.sent;
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(result.direct);
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_EQ(QDir(disk2()).entryList(QDir::Files), (QStringList{"all_channel.dat", "antenna_list.dat", "DVBS.dat"}));
    for (const FileImage &image : images)
        EXPECT_EQ(readFile(disk2(image.name)), image.bytes) << image.name.toStdString();
    const auto uploaded = [this](const QString &name, const QString &remote) {
        return " -> Local Filename: " + QDir::toNativeSeparators(local(name)) + " UPLOADED to /DISK2/" + remote;
    };
    EXPECT_EQ(transferLines(),
              (QStringList{uploaded("DVBS.dat", "DVBS.dat.part"), uploaded("antenna_list.dat", "antenna_list.dat.part"),
                           uploaded("all_channel.dat", "all_channel.dat.part"),
                           " -> Rename refused - Unable To Complete Request.",
                           " -> Rename refused by the server: the files are uploaded directly",
                           " -> Remote Filename: /DISK2/DVBS.dat.part DELETED",
                           " -> Remote Filename: /DISK2/antenna_list.dat.part DELETED",
                           " -> Remote Filename: /DISK2/all_channel.dat.part DELETED",
                           uploaded("DVBS.dat", "DVBS.dat"), uploaded("antenna_list.dat", "antenna_list.dat"),
                           uploaded("all_channel.dat", "all_channel.dat")}));
    ASSERT_TRUE(result.reload.has_value());
    EXPECT_TRUE(result.reload->ok());
}

TEST_F(ReceiveSendTest, ASendUploadsOnlyTheLoadedFilesAndReportsAFailedReload)
{
    startFtp();
    startScript("banner-prompt"); // refuses every login
    for (const QString &name : kSetFiles)
        QFile::remove(disk2(name));

    // Nothing to send without all_channel.dat: nothing happens.
    Recorder refused(link);
    EXPECT_FALSE(link.send(settings(), {originals[2]}));
    EXPECT_TRUE(refused.events.isEmpty());

    // A set without antenna_list.dat, given in any order.
    Recorder recorder(link);
    ASSERT_TRUE(link.send(settings(), {originals[0], originals[2]}));
    ASSERT_TRUE(recorder.waitSent());
    const SendResult &result = *recorder.sent;
    EXPECT_EQ(result.outcome, SendOutcome::ReloadFailed);
    ASSERT_EQ(result.uploads.size(), 2u);
    EXPECT_EQ(result.uploads[0].name, "DVBS.dat");
    EXPECT_EQ(result.uploads[1].name, "all_channel.dat");
    EXPECT_TRUE(result.uploads[1].outcome == FtpOutcome::Done);
    EXPECT_EQ(readFile(disk2("all_channel.dat")), original("all_channel.dat"));
    EXPECT_EQ(readFile(disk2("DVBS.dat")), original("DVBS.dat"));
    EXPECT_FALSE(QFileInfo::exists(disk2("antenna_list.dat")));
    ASSERT_TRUE(result.reload.has_value());
    EXPECT_EQ(result.reload->outcome, TelnetOutcome::LoginRefused);
    EXPECT_EQ(recorder.messages, QStringList{"Failure|Login incorrect - Username : root\r\n\r\n"});
    EXPECT_EQ(recorder.events.mid(recorder.events.size() - 2), (QStringList{"idle", "sent"}));
}

TEST_F(ReceiveSendTest, UnusableSettingsStopAReceiveOrASendBeforeAnythingIsDone)
{
    startFtp();
    startScript("split");
    for (const QString &name : kSetFiles)
        QFile::remove(disk2(name));

    ConnectionSettings s = settings();
    s.ftpPort = "ftp";
    Recorder receiving(link);
    ASSERT_TRUE(link.receive(s));
    ASSERT_TRUE(receiving.waitReceived());
    EXPECT_EQ(receiving.messages, QStringList{describe(badPortMessage("FTP Port", "ftp"))}) << "told once";
    EXPECT_TRUE(receiving.received->anyFailed());
    EXPECT_FALSE(receiving.events.contains("connecting"));

    struct Case {
        const char *what;
        QString ftpPort, telnetPort, prompt;
        LinkMessage message;
    };
    const std::vector<Case> cases = {
        {"FTP port", "x21", "23", "[~]$", badPortMessage("FTP Port", "x21")},
        {"Telnet port", "21", "", "[~]$", badPortMessage("Telnet Port", "")},
        {"prompt", "21", "23", "", {LinkMessage::Icon::Exclamation, "Kestrovan", "The command prompt is empty."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        s = settings();
        if (c.ftpPort != "21")
            s.ftpPort = c.ftpPort;
        if (c.telnetPort != "23")
            s.telnetPort = c.telnetPort;
        s.prompt = c.prompt;
        Recorder sending(link);
        ASSERT_TRUE(link.send(s, originals));
        ASSERT_TRUE(sending.waitSent());
        EXPECT_EQ(sending.sent->outcome, SendOutcome::InvalidSettings);
        EXPECT_TRUE(sending.sent->uploads.empty());
        EXPECT_EQ(sending.messages, QStringList{describe(c.message)});
    }
    for (const QString &name : kSetFiles) {
        EXPECT_FALSE(QFileInfo::exists(disk2(name)));
        EXPECT_FALSE(QFileInfo::exists(local(name)));
    }
    EXPECT_FALSE(QFileInfo::exists(telnetRecord()));
}

TEST_F(ReceiveSendTest, OneJobAtATime)
{
    startFtp("cut");
    startScript("split");
    Recorder recorder(link);
    ASSERT_TRUE(link.receive(settings()));
    EXPECT_TRUE(link.isBusy());
    EXPECT_FALSE(link.receive(settings()));
    EXPECT_FALSE(link.send(settings(), originals));
    EXPECT_FALSE(link.reload(settings()));
    EXPECT_FALSE(link.testConnection(settings()));
    EXPECT_FALSE(link.testLogin(settings()));
    ASSERT_TRUE(recorder.waitReceived());
    EXPECT_FALSE(link.isBusy());
    EXPECT_EQ(recorder.events.count("busy"), 1);
    EXPECT_EQ(recorder.events.count("idle"), 1);

    ASSERT_TRUE(link.testConnection(settings()));
    EXPECT_FALSE(link.receive(settings()));
    EXPECT_TRUE(waitUntil([&] { return !link.isBusy(); }));
    EXPECT_EQ(recorder.messages.last(),
              "Information|Successfully connected to the AZBox on IP address 127.0.0.1 (port"
                  + QString::number(telnetPeer.port()) + ")\r\n\r\n");
}

} // namespace
} // namespace kestrovan
