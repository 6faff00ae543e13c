// Receive and send through the link as the window drives it: a generated
// file set fetched from a real FTP server and sent back, with the reload at
// a real Telnet shell, and the ways a receive or send can go wrong.
#include "tests/fixtures/fixture.h"
#include "tests/support/peers.h"

#include "link/file_set.h"
#include "link/receiver_link.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace kestrovan {
namespace {

using namespace test;

// Each test below drives a ReceiverLink against peer processes started through the test support
// helpers: an FTP peer serving the DISK2 folder under root, and a Telnet peer that writes each
// command it gets into a record file in work. The link writes received files, working copies and
// FTPLog.txt into the home tmp folder, which local() names, and the tests check them afterwards. A
// Recorder turns every link signal into a string, in emission order, so a test can compare a whole
// run against an expected list. startFtp or startScript must run before settings() is used,
// because the settings take their ports from those peers. kSetFiles lists the three set files in
// the order a receive fetches them.
const QStringList kSetFiles{QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat"),
                            QStringLiteral("DVBS.dat")};

// Everything the link reports, in order.
struct Recorder {
    // Every connection uses context as its receiver object, so all of them end when the Recorder
    // is destroyed; a Recorder made for one job stops recording once its scope closes. Several
    // Recorders may be attached at once, and each then sees every signal.
    explicit Recorder(ReceiverLink &link)
    {
        // The lambdas below copy add, which holds only the this pointer, so each of them appends
        // to this Recorder's own events list.
        auto add = [this](const QString &event) { events << event; };
        QObject::connect(&link, &ReceiverLink::busyChanged, &context,
                         [add](bool busy) { add(busy ? QStringLiteral("busy") : QStringLiteral("idle")); });
        QObject::connect(&link, &ReceiverLink::statusText, &context,
                         [add](const QString &t) { add(QStringLiteral("status ") + t); });
        QObject::connect(&link, &ReceiverLink::statusClosed, &context, [add] { add(QStringLiteral("closed")); });
        // Only two phases get their own names; every other FtpPhase value is recorded as "no
        // phase", and the expected lists rely on that.
        QObject::connect(&link, &ReceiverLink::transferPhaseChanged, &context, [add](FtpPhase p) {
            add(p == FtpPhase::Connecting ? QStringLiteral("connecting")
                : p == FtpPhase::LoggedIn ? QStringLiteral("logged in")
                                          : QStringLiteral("no phase"));
        });
        // Messages go into a list of their own, through describe, so the event sequences hold only
        // busy, status, phase and finish entries, while message texts are compared on their own.
        QObject::connect(&link, &ReceiverLink::message, &context,
                         [this](const LinkMessage &m) { messages << describe(m); });
        // The result is stored before its event is appended, so once waitReceived returns true,
        // received can be dereferenced.
        QObject::connect(&link, &ReceiverLink::receiveFinished, &context, [this](const ReceiveResult &r) {
            received = r;
            events << QStringLiteral("received");
        });
        QObject::connect(&link, &ReceiverLink::sendFinished, &context, [this](const SendResult &r) {
            sent = r;
            events << QStringLiteral("sent");
        });
    }
    // Both waits poll until the matching finish signal has stored a result, with 30000 as the
    // limit given to waitUntil; on a timeout they return false and the test's ASSERT stops it.
    bool waitReceived() { return waitUntil([this] { return received.has_value(); }, 30000); }
    bool waitSent() { return waitUntil([this] { return sent.has_value(); }, 30000); }

    // Receiver object for every connection made here, and for extra hooks a test connects with
    // this Recorder's lifetime.
    QObject context;
    QStringList events;
    QStringList messages;
    // Empty until the link emits receiveFinished; one test assigns a later receive's result here,
    // so the checks that follow run on that one.
    std::optional<ReceiveResult> received;
    std::optional<SendResult> sent;
};

// The events of one file fetch: a status, the two phases, the download status, then the phase
// reset and the close. The status texts must match the link's own spelling exactly, "Conecting..."
// included.
QStringList downloadEvents()
{
    return {QStringLiteral("status Conecting..."),   QStringLiteral("connecting"), QStringLiteral("logged in"),
            QStringLiteral("status Downloading..."), QStringLiteral("no phase"),   QStringLiteral("closed")};
}

// The events of one upload: unlike a fetch, its first status is the bare file name, which some
// tests watch for to act during that upload.
QStringList uploadEvents(const QString &name)
{
    return {QStringLiteral("status ") + name,      QStringLiteral("connecting"), QStringLiteral("logged in"),
            QStringLiteral("status Uploading..."), QStringLiteral("no phase"),   QStringLiteral("closed")};
}

class ReceiveSendTest : public ::testing::Test {
protected:
    // Without the FTP peer every test here is skipped. DISK2 under root is the remote folder the
    // FTP peer serves. originals is read after the set is written and in kSetFiles order, so index
    // 0 is all_channel.dat, 1 is antenna_list.dat and 2 is DVBS.dat; later tests index it that
    // way.
    void SetUp() override
    {
        if (const QString why = ftpPeerMissing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        link.setLimits(testLimits());
        QDir(root.path()).mkdir(QStringLiteral("DISK2"));
        fixture::writeFileSet(disk2().toStdString(), fixture::small());
        for (const QString &name : kSetFiles)
            originals.push_back({name, readFile(disk2(name))});
    }

    // The fault name picks how the FTP peer misbehaves; "none" leaves it well-behaved. Under
    // gtest, a failed ASSERT here returns only from this helper, and the test goes on running.
    void startFtp(const QString &fault = QStringLiteral("none"))
    {
        ASSERT_TRUE(startFtpPeer(ftpPeer, root.path(), fault)) << ftpPeer.error().toStdString();
    }
    // mode picks how the scripted Telnet peer behaves; it records what it receives in
    // telnetRecord().
    void startScript(const QString &mode)
    {
        ASSERT_TRUE(startScriptPeer(telnetPeer, mode, telnetRecord())) << telnetPeer.error().toStdString();
    }
    // Built from the ports of both peers, so it reflects whichever peers are running when it is
    // called.
    ConnectionSettings settings() const { return settingsFor(ftpPeer.port(), telnetPeer.port()); }

    // With no name, this gives the DISK2 folder itself, which entryList calls use.
    QString disk2(const QString &name = {}) const { return root.filePath(QStringLiteral("DISK2/") + name); }
    // Paths in the home tmp folder, where received files, working copies and FTPLog.txt are
    // written.
    QString local(const QString &name) const { return QDir(home.tmp()).filePath(name); }
    QString telnetRecord() const { return work.filePath(QStringLiteral("telnet-record")); }
    // A name missing from originals gives an empty array, and a comparison against it then fails.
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
        // Session markers are removed wherever they appear, so several sessions in one log still
        // give a flat list of file lines.
        QStringList lines = logEvents(local(QStringLiteral("FTPLog.txt")));
        lines.removeAll(QStringLiteral(" -> Session Start"));
        lines.removeAll(QStringLiteral(" -> Session Close"));
        return lines;
    }

    HomeFolder home;
    QTemporaryDir root;
    QTemporaryDir work;
    Peer ftpPeer;
    Peer telnetPeer;
    std::vector<FileImage> originals;
    // Declared last, so it is destroyed first, before the peers and the temporary folders it used.
    ReceiverLink link;
};

// A full round trip: a receive of the served set into tmp, then a send of those bytes back, ending
// with a reload at a real Telnet daemon.
TEST_F(ReceiveSendTest, ReceivesTheSetAndSendsItBackToBeReloaded)
{
    if (const QString why = busyboxMissing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    startFtp();
    ASSERT_TRUE(startTelnetd(telnetPeer, work.path(), telnetRecord())) << telnetPeer.error().toStdString();

    // The received files are checked by position, in the fixed order all_channel.dat,
    // antenna_list.dat, DVBS.dat, and byte for byte against the served originals.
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
    // One busy at the start, one fetch sequence per file, then idle before received: the link goes
    // idle before it reports the result.
    EXPECT_EQ(receiving.events,
              (QStringList{QStringLiteral("busy")} + downloadEvents() + downloadEvents() + downloadEvents()
               + QStringList{QStringLiteral("idle"), QStringLiteral("received")}));
    EXPECT_TRUE(receiving.messages.isEmpty());

    // Back to the receiver, from the bytes that arrived.
    std::vector<FileImage> images;
    // The remote copies are removed so the later byte checks on DISK2 can only pass if the send
    // wrote them again.
    for (const QString &name : kSetFiles) {
        images.push_back({name, readFile(local(name))});
        QFile::remove(disk2(name));
    }
    // receiving is still alive and connected here, so it records the send too; only sending's
    // lists are checked.
    Recorder sending(link);
    ASSERT_TRUE(link.send(settings(), images));
    ASSERT_TRUE(sending.waitSent());
    EXPECT_TRUE(sending.sent->ok());
    ASSERT_EQ(sending.sent->uploads.size(), 3u);
    // The finished signal has come by now, so every file is checked in its final place and not
    // under a temporary name.
    for (const QString &name : kSetFiles)
        EXPECT_EQ(readFile(disk2(name)), original(name)) << name.toStdString();
    ASSERT_TRUE(sending.sent->reload.has_value());
    EXPECT_TRUE(sending.sent->reload->ok());
    // The record is polled and not read once, since the reload command may reach the record file a
    // little after the send reports.
    EXPECT_TRUE(waitUntil([this] { return readFile(telnetRecord()).contains("cmd=vfd_display -td210 REBOOT\n"); },
                          5000));
    // Uploads run in the reverse order of fetches: DVBS.dat, antenna_list.dat, all_channel.dat. A
    // fourth FTP session then renames the files, adding one dot to the status per rename. A Telnet
    // session follows for the reload, and the job ends with idle, then sent.
    EXPECT_EQ(sending.events,
              (QStringList{QStringLiteral("busy")} + uploadEvents(QStringLiteral("DVBS.dat"))
               + uploadEvents(QStringLiteral("antenna_list.dat")) + uploadEvents(QStringLiteral("all_channel.dat"))
               + QStringList{QStringLiteral("connecting"), QStringLiteral("logged in"), QStringLiteral("no phase")}
               // the renames
               + QStringList{QStringLiteral("status Uploading."), QStringLiteral("status Uploading.."),
                             QStringLiteral("status Uploading..."), QStringLiteral("closed"),
                             QStringLiteral("status Conecting..."), QStringLiteral("status Login..."),
                             QStringLiteral("status Reload..."), QStringLiteral("status Success."),
                             QStringLiteral("closed"), QStringLiteral("idle"), QStringLiteral("sent")}));
    EXPECT_TRUE(sending.messages.isEmpty());

    // The log writes local paths with native separators, so expected lines must be built the same
    // way.
    const auto path = [this](const char *name) { return QDir::toNativeSeparators(local(QString::fromLatin1(name))); };
    // The log shows the three downloads, then each upload to a name ending in .kestrovan-part,
    // then the renames onto the real names in upload order.
    EXPECT_EQ(
        transferLines(),
        (QStringList{
            QStringLiteral(" -> Remote Filename: /DISK2/all_channel.dat DOWNLOADED to ") + path("all_channel.dat"),
            QStringLiteral(" -> Remote Filename: /DISK2/antenna_list.dat DOWNLOADED to ") + path("antenna_list.dat"),
            QStringLiteral(" -> Remote Filename: /DISK2/DVBS.dat DOWNLOADED to ") + path("DVBS.dat"),
            QStringLiteral(" -> Local Filename: ") + path("DVBS.dat")
                + QStringLiteral(" UPLOADED to /DISK2/DVBS.dat.kestrovan-part"),
            QStringLiteral(" -> Local Filename: ") + path("antenna_list.dat")
                + QStringLiteral(" UPLOADED to /DISK2/antenna_list.dat.kestrovan-part"),
            QStringLiteral(" -> Local Filename: ") + path("all_channel.dat")
                + QStringLiteral(" UPLOADED to /DISK2/all_channel.dat.kestrovan-part"),
            QStringLiteral(" -> Remote Filename: /DISK2/DVBS.dat.kestrovan-part RENAMED to /DISK2/DVBS.dat"),
            QStringLiteral(" -> Remote Filename: /DISK2/antenna_list.dat.kestrovan-part RENAMED to "
                           "/DISK2/antenna_list.dat"),
            QStringLiteral(" -> Remote Filename: /DISK2/all_channel.dat.kestrovan-part RENAMED to "
                           "/DISK2/all_channel.dat")}));
    // No temporary file is left on the receiver; entryList's default name sort gives this
    // case-insensitive order.
    EXPECT_EQ(QDir(disk2()).entryList(QDir::Files),
              (QStringList{QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat"),
                           QStringLiteral("DVBS.dat")}));
}

// A save of another set into the tmp folder, cut off once its record was in
// place, then a receive, as after the power went: the receive settles the
// record before it writes there, tells it as an open would, and what it
// loads is what arrived, never the cut-off save's files; a newer
// all_channel.dat put there meanwhile keeps the cut-off save's one from
// taking its name, which is told. A
// record that cannot be completed stops the receive before it fetches
// anything, with the way out, which works.
TEST_F(ReceiveSendTest, AReceiveLoadsWhatArrivedOverASaveCutOffInTheTmpFolder)
{
    // The cut-off save holds a set that differs in noise and in its first satellite's name, so a
    // load of the wrong files would show at once.
    startFtp();
    auto saved = fixture::small();
    saved.noiseSeed = 21;
    saved.satellites[0].name = "Saved, then cut off";
    auto loaded = loadSet(fixture::buildAllChannel(saved), fixture::buildDvbs(saved), fixture::buildAntenna(saved));
    ASSERT_TRUE(loaded.set.has_value());
    const QString tmp = QDir::toNativeSeparators(home.tmp());
    // The expected text for an unreadable record; it ends with the tmp path, as every folder
    // message here does.
    const QString cannot = QStringLiteral("Kestrovan|The last save into this folder was cut off, and it cannot be "
                                          "completed: its record is not readable.\r\n\r\nThe folder may hold files "
                                          "of two sets. Nothing was received; remove kestrovan-save.journal from "
                                          "the folder, then receive the files again.\r\n\r\n")
                           + tmp;
    // Bytes unlike those of both the saved set and the served set, standing for a file put in tmp
    // after the save began.
    auto newerSet = fixture::small();
    newerSet.noiseSeed = 33;
    const QByteArray newer = bytesOf(fixture::buildAllChannel(newerSet));
    struct Case {
        const char *what;
        bool newerPutIn;  // all_channel.dat in tmp changed after the save began
        bool unreadable;  // the record does not read as one
        QStringList messages;
    };
    // The messages expected when the receive settles the record; an unreadable record gives only
    // the refusal.
    const std::vector<Case> cases = {
        {"the cut-off save alone", false, false,
         {QStringLiteral("Kestrovan|The last save into this folder was cut off before all its files were in place. "
                         "It has now been completed: all_channel.dat, antenna_list.dat, DVBS.dat.\r\n\r\n")
          + tmp}},
        {"a newer all_channel.dat put in after it", true, false,
         {QStringLiteral("Kestrovan|The last save into this folder was cut off before all its files were in place. "
                         "It has now been completed: antenna_list.dat, DVBS.dat. That save's all_channel.dat did not "
                         "replace the one there, which changed after that save began: it is now "
                         "all_channel.dat.kestrovan-cut-off.\r\n\r\n")
          + tmp}},
        {"an unreadable record", false, true, {cannot}},
    };
    // Each case starts from an empty tmp folder, so no file or record from the previous case can
    // affect it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(home.tmp()).removeRecursively();
        QDir().mkpath(home.tmp());
        FileSetMessage failure;
        // prepareSave writes the saved set and its record into tmp; the renames it lists are not
        // carried out here, which leaves the save cut off.
        const auto prepared = prepareSave(*loaded.set, home.tmp(), &failure);
        ASSERT_TRUE(prepared.has_value()) << failure.text.toStdString();
        // Written after the save began, so the settling step must notice the change and keep this
        // file under its own name.
        if (c.newerPutIn)
            writeFile(local(QStringLiteral("all_channel.dat")), newer);
        // Replacing the record with text that does not read as one leads to the cannot-complete
        // message.
        if (c.unreadable)
            writeFile(local(kSaveRecord), "Kestrovan save\n");

        Recorder receiving(link);
        ASSERT_TRUE(link.receive(settings()));
        ASSERT_TRUE(receiving.waitReceived());
        EXPECT_EQ(receiving.messages, c.messages);
        // The receive stops before it fetches anything, so the log has no file lines. Once the
        // record is removed, a second receive runs with no messages, and its result takes the
        // first one's place for the shared checks below.
        if (c.unreadable) {
            EXPECT_FALSE(receiving.received->arrived(QStringLiteral("all_channel.dat")));
            EXPECT_EQ(transferLines(), QStringList()) << "nothing was fetched";
            // The way out.
            QFile::remove(local(kSaveRecord));
            Recorder again(link);
            ASSERT_TRUE(link.receive(settings()));
            ASSERT_TRUE(again.waitReceived());
            EXPECT_TRUE(again.messages.isEmpty()) << again.messages.join(QLatin1Char('\n')).toStdString();
            receiving.received = again.received;
        }
        // The first satellite's name comes from fixture::small and not from the cut-off save, so
        // what loads is what arrived.
        const ReceivedSet outcome = receivedSet(*receiving.received, home.tmp());
        ASSERT_TRUE(outcome.opened.set.has_value()) << outcome.opened.message.text.toStdString();
        EXPECT_TRUE(outcome.opened.notice.isEmpty()) << outcome.opened.notice.text.toStdString();
        EXPECT_EQ(outcome.opened.set->satellites.satellites[0].name, fixture::small().satellites[0].name);
        for (const QString &name : kSetFiles)
            EXPECT_EQ(readFile(local(name)), original(name)) << name.toStdString();
        // Whichever way the record was settled, the receive leaves no record behind.
        EXPECT_FALSE(QFileInfo::exists(local(kSaveRecord)));
        // The cut-off save's all_channel.dat is kept under the cut-off name only when a newer file
        // held its place.
        EXPECT_EQ(QFileInfo::exists(local(QStringLiteral("all_channel.dat.kestrovan-cut-off"))), c.newerPutIn);
    }
}

// A save into the tmp folder cut off after two renames, whose last written
// file is then gone, and a receive that gets nothing, as the receiver
// cannot be reached: the tmp folder keeps files of two saves, and the
// receive says so before it says why nothing came.
TEST_F(ReceiveSendTest, AReceiveThatGetsNothingTellsWhatACutOffSaveLeftInTheTmpFolder)
{
    // No FTP peer is started here; the receive aims at a closed port, so nothing can arrive.
    auto saved = fixture::small();
    saved.noiseSeed = 21;
    saved.satellites[0].name = "Saved, then cut off";
    auto loaded = loadSet(fixture::buildAllChannel(saved), fixture::buildDvbs(saved), fixture::buildAntenna(saved));
    ASSERT_TRUE(loaded.set.has_value());
    QDir().mkpath(home.tmp());
    // tmp first holds the served set, so the save has files to replace.
    for (const QString &name : kSetFiles)
        writeFile(local(name), original(name));
    FileSetMessage failure;
    const auto prepared = prepareSave(*loaded.set, home.tmp(), &failure);
    ASSERT_TRUE(prepared.has_value()) << failure.text.toStdString();
    // Two of the save's renames are done by hand: remove the final file, then move the temporary
    // one onto its name. This is the state of a save cut off after two renames.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(QFile::remove(local(prepared->renames[i].second))
                    && QFile::rename(local(prepared->renames[i].first), local(prepared->renames[i].second)));
    // The last temporary file goes too, so the save cannot be completed; the message depends on
    // that file being DVBS.dat.
    ASSERT_TRUE(QFile::remove(local(prepared->renames[2].first)));
    ASSERT_EQ(prepared->renames[2].second, QStringLiteral("DVBS.dat"));

    Recorder receiving(link);
    ASSERT_TRUE(link.receive(settingsFor(closedPort())));
    ASSERT_TRUE(receiving.waitReceived());
    ASSERT_FALSE(receiving.messages.isEmpty());
    // Only the first message is checked: it tells what the cut-off save left, ahead of any message
    // about the failed connection.
    EXPECT_EQ(receiving.messages.first(),
              QStringLiteral("Kestrovan|The last save into this folder was cut off before all its files were in "
                             "place. It could not be completed: its DVBS.dat is no longer in the folder. Before it "
                             "was cut off, it had put its all_channel.dat, antenna_list.dat in place, and the files "
                             "they replaced are gone: the folder now holds files of two saves, that save's "
                             "all_channel.dat, antenna_list.dat, and the DVBS.dat from before it.\r\n\r\n")
                  + QDir::toNativeSeparators(home.tmp()));
    EXPECT_FALSE(receiving.received->arrived(QStringLiteral("all_channel.dat")));
    // The two renamed files hold the saved set's bytes and DVBS.dat holds the one from before,
    // exactly as the message says.
    EXPECT_EQ(readFile(local(QStringLiteral("all_channel.dat"))),
              bytesOf(*imageToWrite(*loaded.set, kAllChannelFile)));
    EXPECT_EQ(readFile(local(QStringLiteral("antenna_list.dat"))), bytesOf(*imageToWrite(*loaded.set, kAntennaFile)));
    EXPECT_EQ(readFile(local(QStringLiteral("DVBS.dat"))), original(QStringLiteral("DVBS.dat")));
    EXPECT_FALSE(QFileInfo::exists(local(kSaveRecord)));
}

// The images of a made-up set, as the window hands them to a send.
std::vector<FileImage> imagesOf(const fixture::Set &set)
{
    // Same order as kSetFiles; the link sets its own upload order.
    return {{QStringLiteral("all_channel.dat"), bytesOf(fixture::buildAllChannel(set))},
            {QStringLiteral("antenna_list.dat"), bytesOf(fixture::buildAntenna(set))},
            {QStringLiteral("DVBS.dat"), bytesOf(fixture::buildDvbs(set))}};
}

// A send holds the tmp folder alone from its first write into it to its
// end, and a receive to the load of what arrived: a save of the satellite
// pair into it, another link's receive during a send and another link's
// send during a receive each wait for the folder, then give up saying
// that a send or a receive is using it. The send uploads only the files
// it wrote, and the receive loads only what its receiver sent.
TEST_F(ReceiveSendTest, ASendAndAReceiveEachHoldTheTmpFolderAlone)
{
    // The folder wait limit is global, so it is shortened for this test and put back by Restore's
    // destructor, even when an ASSERT leaves the test early.
    const auto waitLimit = folderWaitLimit();
    setFolderWaitLimit(std::chrono::milliseconds(300));
    struct Restore {
        std::chrono::milliseconds limit;
        ~Restore() { setFolderWaitLimit(limit); }
    } restore{waitLimit};
    // Slow renames hold the send in the folder past the wait limit.
    ASSERT_TRUE(startFtpPeer(ftpPeer, root.path(), QStringLiteral("none"), {QStringLiteral("--slow-rnto"),
                                                                             QStringLiteral("0.4")}))
        << ftpPeer.error().toStdString();
    // "split" gives a Telnet peer for the reload at the end of each send.
    startScript(QStringLiteral("split"));
    // Another receiver, with a set of its own, that another link talks to.
    QTemporaryDir otherRoot;
    QDir(otherRoot.path()).mkdir(QStringLiteral("DISK2"));
    auto otherSet = fixture::small();
    otherSet.noiseSeed = 52;
    otherSet.satellites[0].name = "The other receiver's";
    fixture::writeFileSet(otherRoot.filePath(QStringLiteral("DISK2")).toStdString(), otherSet);
    Peer otherPeer;
    ASSERT_TRUE(startFtpPeer(otherPeer, otherRoot.path())) << otherPeer.error().toStdString();
    const auto otherDisk2 = [&](const QString &name) { return otherRoot.filePath(QStringLiteral("DISK2/") + name); };
    // Both links share one Telnet peer; only the FTP side differs.
    ConnectionSettings otherSettings = settingsFor(otherPeer.port(), telnetPeer.port());
    ReceiverLink otherLink;
    // otherLink gets the same limits as the main link, so both have the same timing rules.
    otherLink.setLimits(testLimits());

    auto sentSet = fixture::small();
    sentSet.noiseSeed = 51;
    sentSet.bouquets[0].name = "Sent";
    const std::vector<FileImage> sent = imagesOf(sentSet);
    // An unknown name gives an empty array, which no file on DISK2 would match.
    const auto sentBytes = [&](const QString &name) {
        for (const FileImage &image : sent)
            if (image.name == name)
                return image.bytes;
        return QByteArray();
    };
    const QString tmp = QDir::toNativeSeparators(home.tmp());
    // The first part of both in-use messages; each adds its own ending and the tmp path.
    const QString linkHolds = QStringLiteral("Kestrovan|Another send to an AZBox or receive from one is using the tmp "
                                             "folder right now. ");

    {
        // The save is made once, from inside the send, when the first upload's status names
        // DVBS.dat; by then the send has written into tmp.
        SCOPED_TRACE("a save of the satellite pair into tmp during a send");
        auto pair = loadSet(fixture::buildAllChannel(otherSet), fixture::buildDvbs(otherSet),
                            fixture::buildAntenna(otherSet));
        ASSERT_TRUE(pair.set);
        std::optional<FileSetMessage> pairSave;
        QObject context;
        QObject::connect(&link, &ReceiverLink::statusText, &context, [&](const QString &text) {
            // The pairSave check makes this run only once, even though the status text may come
            // again.
            if (text == QLatin1String("DVBS.dat") && !pairSave)
                pairSave = saveSatelliteFiles(*pair.set, home.tmp());
        });
        Recorder sending(link);
        ASSERT_TRUE(link.send(settings(), sent));
        ASSERT_TRUE(sending.waitSent());
        ASSERT_TRUE(pairSave);
        // The save waits past the shortened limit, then refuses, while the send itself still ends
        // Done with its own bytes on DISK2.
        EXPECT_EQ(pairSave->text, QStringLiteral("A send to the AZBox or a receive from it is using this folder "
                                                 "right now. Nothing was saved; save again once it has finished."
                                                 "\r\n\r\n")
                                      + tmp);
        EXPECT_EQ(sending.sent->outcome, SendOutcome::Done);
        for (const QString &name : kSetFiles)
            EXPECT_EQ(readFile(disk2(name)), sentBytes(name)) << name.toStdString();
    }
    {
        // DISK2 is reset to the originals, so the byte checks below show that this send wrote the
        // sent set again.
        SCOPED_TRACE("another link's receive during a send");
        for (const FileImage &image : originals)
            writeFile(disk2(image.name), image.bytes);
        Recorder otherReceiving(otherLink);
        QObject context;
        QObject::connect(&link, &ReceiverLink::statusText, &context, [&](const QString &text) {
            // The other receive starts once, during the first upload; the busy and result checks
            // keep it from starting again on a repeated status.
            if (text == QLatin1String("DVBS.dat") && !otherLink.isBusy() && !otherReceiving.received)
                otherLink.receive(otherSettings);
        });
        Recorder sending(link);
        ASSERT_TRUE(link.send(settings(), sent));
        ASSERT_TRUE(sending.waitSent());
        ASSERT_TRUE(otherReceiving.waitReceived());
        // The other link gets the in-use refusal, and nothing arrived; the send is not disturbed.
        EXPECT_EQ(otherReceiving.messages,
                  QStringList{linkHolds
                              + QStringLiteral("Nothing was received, and what was loaded before stays; receive the "
                                               "files again once it has finished.\r\n\r\n")
                              + tmp});
        EXPECT_FALSE(otherReceiving.received->arrived(QStringLiteral("all_channel.dat")));
        EXPECT_EQ(sending.sent->outcome, SendOutcome::Done);
        for (const QString &name : kSetFiles)
            EXPECT_EQ(readFile(disk2(name)), sentBytes(name)) << name.toStdString();
    }
    {
        // The roles turn: the main link receives, and the other link tries to send while that
        // receive holds tmp.
        SCOPED_TRACE("another link's send during a receive");
        for (const FileImage &image : originals)
            writeFile(disk2(image.name), image.bytes);
        // The other receiver's files are kept to show that the refused send left them as they
        // were.
        std::map<QString, QByteArray> otherOriginals;
        for (const QString &name : kSetFiles)
            otherOriginals[name] = readFile(otherDisk2(name));
        Recorder otherSending(otherLink);
        QObject context;
        int connecting = 0;
        QObject::connect(&link, &ReceiverLink::statusText, &context, [&](const QString &text) {
            // A receive emits "Conecting..." once per file, so the second one comes while the
            // receive is fetching its second file.
            if (text == QLatin1String("Conecting...") && ++connecting == 2)
                otherLink.send(otherSettings, sent);
        });
        // The window loads what arrived as the receive ends; the other link
        // is given its time first.
        std::optional<ReceivedSet> loaded;
        // Waiting inside the finish handler holds the load until the other send has ended, so the
        // load would see anything that send had written into tmp.
        QObject::connect(&link, &ReceiverLink::receiveFinished, &context, [&](const ReceiveResult &result) {
            EXPECT_TRUE(otherSending.waitSent());
            loaded = receivedSet(result, home.tmp());
        });
        ASSERT_TRUE(link.receive(settings()));
        ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }, 30000));
        ASSERT_TRUE(loaded->opened.set) << loaded->opened.message.text.toStdString();
        // The loaded set matches the served originals, not the sent set the other link tried to
        // write.
        EXPECT_EQ(bytesOf(loaded->opened.set->allCh), original(QStringLiteral("all_channel.dat")));
        EXPECT_EQ(bytesOf(loaded->opened.set->dvbs), original(QStringLiteral("DVBS.dat")));
        EXPECT_EQ(bytesOf(loaded->opened.set->ant), original(QStringLiteral("antenna_list.dat")));
        ASSERT_TRUE(otherSending.sent);
        // The other send ended as a write failure, with the in-use message, and its receiver's
        // files did not change.
        EXPECT_EQ(otherSending.sent->outcome, SendOutcome::WriteFailed);
        EXPECT_EQ(otherSending.messages,
                  QStringList{linkHolds
                              + QStringLiteral("Nothing was sent; send the files again once it has finished.\r\n\r\n")
                              + tmp});
        for (const QString &name : kSetFiles)
            EXPECT_EQ(readFile(otherDisk2(name)), otherOriginals[name]) << name.toStdString();
    }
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
    const QString refused = QStringLiteral("Error|Invalid username or password");
    // Each cut file is named with what arrived of it.
    const auto cut = [this](const QString &name) -> QString {
        // The cut fault lets half of each file through; for a 1000-byte file the message reads
        // "500 of 1000 bytes arrived", and an odd size rounds down.
        const qsizetype size = original(name).size();
        return QStringLiteral("Kestrovan|Transfer interrupted - Unable To Complete Request.\r\n\r\n") + name
               + QStringLiteral(": ") + QString::number(size / 2) + QStringLiteral(" of ") + QString::number(size)
               + QStringLiteral(" bytes arrived.");
    };
    // A refused login gives one message and nothing arrives. A missing remote file gives a
    // not-found message and an empty-file message, while the other two arrive. A cut on every
    // transfer gives one message per file.
    const std::vector<Case> cases = {
        // A refused login ends the receive at its first file.
        {"wrong password", QStringLiteral("none"), QStringLiteral("wrong"), {}, {refused}, {}},
        {"no antenna_list.dat on the receiver",
         QStringLiteral("none"),
         QStringLiteral("azbox"),
         QStringLiteral("antenna_list.dat"),
         {QStringLiteral("Kestrovan|File not found - Unable To Complete Request."),
          QStringLiteral("Kestrovan|antenna_list.dat - Empty file !!!")},
         {QStringLiteral("all_channel.dat"), QStringLiteral("DVBS.dat")}},
        {"every transfer cut off",
         QStringLiteral("cut"),
         QStringLiteral("azbox"),
         {},
         {cut(QStringLiteral("all_channel.dat")), cut(QStringLiteral("antenna_list.dat")),
          cut(QStringLiteral("DVBS.dat"))},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case restarts the FTP peer with its own fault.
        ftpPeer.stop();
        startFtp(c.fault);
        // The served set is written again, because an earlier case may have removed one of its
        // files.
        fixture::writeFileSet(disk2().toStdString(), fixture::small());
        if (!c.missingRemote.isEmpty())
            QFile::remove(disk2(c.missingRemote));
        // Each local file starts as a known previous copy, so the checks below show that a file
        // that did not arrive keeps it.
        for (const QString &name : kSetFiles)
            writeFile(local(name), "previous copy of " + name.toLatin1());

        ConnectionSettings s = settings();
        s.password = c.password;
        Recorder recorder(link);
        ASSERT_TRUE(link.receive(s));
        ASSERT_TRUE(recorder.waitReceived());
        EXPECT_EQ(recorder.messages, c.messages);
        const ReceiveResult &result = *recorder.received;
        // No case here gets all three files.
        EXPECT_FALSE(result.allArrived());
        // A missing remote file is not counted as a failure: anyFailed is true only in the cases
        // with no missing file, and the missing file's outcome is FileMissing instead.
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
    // Both faults end the send at DVBS.dat, the first upload: a full disk fails that upload, and a
    // refused login fails it at login.
    const std::vector<Case> cases = {
        {"full disk", QStringLiteral("disk-full"), QStringLiteral("azbox"),
         QStringLiteral("Kestrovan|Disk full - Unable To Complete Request.\r\n\r\nThe upload of DVBS.dat failed.")},
        {"wrong password", QStringLiteral("none"), QStringLiteral("wrong"),
         QStringLiteral("Error|Invalid username or password")},
    };
    // A Telnet peer is running, so the final check shows that the send chose not to reload, not
    // that it could not.
    startScript(QStringLiteral("split"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ftpPeer.stop();
        startFtp(c.fault);
        // DISK2 is emptied so the check below shows that neither a final file nor a temporary file
        // was left.
        for (const QString &name : kSetFiles)
            QFile::remove(disk2(name));
        ConnectionSettings s = settings();
        s.password = c.password;
        Recorder recorder(link);
        ASSERT_TRUE(link.send(s, originals));
        ASSERT_TRUE(recorder.waitSent());
        const SendResult &result = *recorder.sent;
        EXPECT_EQ(result.outcome, SendOutcome::UploadFailed);
        // Exactly one upload was tried, DVBS.dat, and every message gets the same suffix saying
        // the receiver was left as it was.
        ASSERT_EQ(result.uploads.size(), 1u);
        EXPECT_EQ(result.uploads[0].name, QStringLiteral("DVBS.dat"));
        EXPECT_FALSE(result.reload.has_value());
        EXPECT_EQ(recorder.messages,
                  QStringList{c.message + QStringLiteral("\r\n\r\nThe files on the AZBox were left as they were.")});
        // No rename was started.
        EXPECT_FALSE(recorder.events.contains(QStringLiteral("status Uploading.")));
        EXPECT_TRUE(QDir(disk2()).entryList(QDir::Files).isEmpty()) << "no file, and no temporary file either";
        // The log holds no UPLOADED line: a failed upload is never logged as done.
        EXPECT_FALSE(readFile(local(QStringLiteral("FTPLog.txt"))).contains("UPLOADED"));
        // The working copies were written whole all the same.
        for (const FileImage &image : originals)
            EXPECT_EQ(readFile(local(image.name)), image.bytes);
    }
    // This holds for both cases, since the Telnet peer writes its record only when reached.
    EXPECT_FALSE(QFileInfo::exists(telnetRecord())) << "the Telnet peer was never reached";
}

// A set that differs from the receiver's in every file.
std::vector<FileImage> edited(std::vector<FileImage> images)
{
    // Each image's last byte is XORed with 0x5A, which always changes it, so every file differs
    // from the receiver's; each image must hold at least one byte.
    for (FileImage &image : images)
        image.bytes[image.bytes.size() - 1] = static_cast<char>(image.bytes.back() ^ 0x5A);
    return images;
}

// The receiver keeps antenna_list.dat short and answers 226: nothing of the
// new set takes the place of the old one, and nothing is left beside it.
TEST_F(ReceiveSendTest, ASendThatFailsPartWayLeavesTheReceiverWithItsOwnSet)
{
    startFtp(QStringLiteral("truncate")); // keeps 4096 bytes: DVBS.dat fits, antenna_list.dat does not
    startScript(QStringLiteral("split"));
    Recorder recorder(link);
    // The edited set differs from the served one in every file, so any file of it left on DISK2
    // would show in the byte checks.
    ASSERT_TRUE(link.send(settings(), edited(originals)));
    ASSERT_TRUE(recorder.waitSent());
    const SendResult &result = *recorder.sent;
    EXPECT_EQ(result.outcome, SendOutcome::UploadFailed);
    // DVBS.dat was uploaded in full, antenna_list.dat came up short and failed, and
    // all_channel.dat was never tried.
    ASSERT_EQ(result.uploads.size(), 2u);
    EXPECT_EQ(result.uploads[0].outcome, FtpOutcome::Done);
    EXPECT_EQ(result.uploads[1].outcome, FtpOutcome::Failed);
    // No file was replaced, and no reload was sent.
    EXPECT_TRUE(result.replaced.isEmpty());
    EXPECT_FALSE(result.reload.has_value());
    EXPECT_EQ(recorder.messages,
              QStringList{QStringLiteral("Kestrovan|Transfer incomplete - Unable To Complete Request.\r\n\r\n"
                                         "The upload of antenna_list.dat failed.\r\n\r\n"
                                         "The files on the AZBox were left as they were.")});
    // Only the three original files remain; neither temporary file is left.
    EXPECT_EQ(QDir(disk2()).entryList(QDir::Files),
              (QStringList{QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat"),
                           QStringLiteral("DVBS.dat")}));
    for (const QString &name : kSetFiles)
        EXPECT_EQ(readFile(disk2(name)), original(name)) << name.toStdString();
    // The log shows the one good upload, the incomplete transfer, then the deletion of both
    // temporary files, DVBS.dat's first.
    EXPECT_EQ(transferLines(),
              (QStringList{QStringLiteral(" -> Local Filename: ")
                               + QDir::toNativeSeparators(local(QStringLiteral("DVBS.dat")))
                               + QStringLiteral(" UPLOADED to /DISK2/DVBS.dat.kestrovan-part"),
                           QStringLiteral(" -> Transfer incomplete - Unable To Complete Request."),
                           QStringLiteral(" -> Remote Filename: /DISK2/DVBS.dat.kestrovan-part DELETED"),
                           QStringLiteral(" -> Remote Filename: /DISK2/antenna_list.dat.kestrovan-part DELETED")}));
    // No reload reached the Telnet peer.
    EXPECT_FALSE(QFileInfo::exists(telnetRecord())) << "no reload";
}

// A server that refuses RNFR, whether as not implemented (502) or as not
// allowed (550, as servers configured not to rename answer, or any other
// refusal for good), gets each file
// under its own name, and the log says so without reading like a failure;
// the receiver's own files are fetched into a folder of their own first,
// which goes when the send succeeded.
TEST_F(ReceiveSendTest, AServerThatCannotRenameGetsTheFilesDirectly)
{
    startScript(QStringLiteral("split"));
    const std::vector<FileImage> images = edited(originals);
    // Builds an expected upload line for a local file sent to a remote name, with the local path
    // in native separators.
    const auto uploaded = [this](const QString &name, const QString &remote) -> QString {
        return QStringLiteral(" -> Local Filename: ") + QDir::toNativeSeparators(local(name))
            + QStringLiteral(" UPLOADED to /DISK2/") + remote;
    };
    // The receiver's own files are fetched into before-send inside tmp before any direct upload.
    const auto fetched = [this](const QString &name) -> QString {
        return QStringLiteral(" -> Remote Filename: /DISK2/") + name + QStringLiteral(" DOWNLOADED to ")
            + QDir::toNativeSeparators(local(QStringLiteral("before-send/") + name));
    };
    struct Case {
        const char *refusal;
        bool withDvbs; // whether the receiver has DVBS.dat, the first file to rename
    };
    // Five kinds of refusal, each with DVBS.dat present, then a 550 with DVBS.dat absent; there,
    // only the checked upload of a temporary file shows that the server refused the rename rather
    // than lacked the file.
    for (const Case &c : {Case{"502 Command not implemented.", true}, Case{"550 Permission denied.", true},
                          Case{"550 Rename/move failure", true}, Case{"550 DVBS.dat: Operation not permitted", true},
                          Case{"553 Renaming is not allowed here.", true},
                          // Then only the temporary file, uploaded and checked, tells that 550 is no "not there".
                          Case{"550 Permission denied.", false}}) {
        SCOPED_TRACE(std::string(c.refusal) + (c.withDvbs ? "" : ", without DVBS.dat"));
        ftpPeer.stop();
        // "no-rename" makes the FTP peer refuse RNFR with the reply text given after --rnfr-reply.
        ASSERT_TRUE(startFtpPeer(ftpPeer, root.path(), QStringLiteral("no-rename"),
                                 {QStringLiteral("--rnfr-reply"), QString::fromLatin1(c.refusal)}))
            << ftpPeer.error().toStdString();
        // DISK2 is reset to the originals for each case, so every case starts from the receiver's
        // own set.
        for (const FileImage &image : originals)
            writeFile(disk2(image.name), image.bytes);
        if (!c.withDvbs)
            QFile::remove(disk2(QStringLiteral("DVBS.dat")));
        // The log is removed so each case's log holds only that case's lines.
        QFile::remove(local(QStringLiteral("FTPLog.txt")));
        Recorder recorder(link);
        ASSERT_TRUE(link.send(settings(), images));
        ASSERT_TRUE(recorder.waitSent());
        const SendResult &result = *recorder.sent;
        // The send succeeds with no messages and reports that it uploaded directly.
        EXPECT_TRUE(result.ok());
        EXPECT_TRUE(result.direct);
        EXPECT_TRUE(recorder.messages.isEmpty());
        EXPECT_EQ(QDir(disk2()).entryList(QDir::Files),
                  (QStringList{QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat"),
                               QStringLiteral("DVBS.dat")}));
        // Each file on DISK2 now holds the new set's bytes under its real name.
        for (const FileImage &image : images)
            EXPECT_EQ(readFile(disk2(image.name)), image.bytes) << image.name.toStdString();
        // Nothing in the log reads like a failure; a file the receiver does
        // not have is passed over without a word.
        EXPECT_EQ(transferLines(),
                  (QStringList{uploaded(QStringLiteral("DVBS.dat"), QStringLiteral("DVBS.dat.kestrovan-part")),
                               uploaded(QStringLiteral("antenna_list.dat"),
                                        QStringLiteral("antenna_list.dat.kestrovan-part")),
                               uploaded(QStringLiteral("all_channel.dat"),
                                        QStringLiteral("all_channel.dat.kestrovan-part")),
                               QStringLiteral(" -> Rename refused by the server: the files are uploaded directly"),
                               QStringLiteral(" -> Remote Filename: /DISK2/DVBS.dat.kestrovan-part DELETED"),
                               QStringLiteral(" -> Remote Filename: /DISK2/antenna_list.dat.kestrovan-part DELETED"),
                               QStringLiteral(" -> Remote Filename: /DISK2/all_channel.dat.kestrovan-part DELETED")}
                   + (c.withDvbs ? QStringList{fetched(QStringLiteral("DVBS.dat"))} : QStringList{})
                   + QStringList{fetched(QStringLiteral("antenna_list.dat")), fetched(QStringLiteral("all_channel.dat")),
                                 uploaded(QStringLiteral("DVBS.dat"), QStringLiteral("DVBS.dat")),
                                 uploaded(QStringLiteral("antenna_list.dat"), QStringLiteral("antenna_list.dat")),
                                 uploaded(QStringLiteral("all_channel.dat"), QStringLiteral("all_channel.dat"))}));
        // The log shows three uploads to temporary names, the refusal note, the deletion of those
        // files, the fetch of each file the receiver had, and then three direct uploads in the
        // same order; the before-send folder that held the fetched copies is gone afterwards.
        EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("before-send"))))
            << "no message named the copies: they went with the send";
        // A direct send still ends with a reload, which succeeds.
        ASSERT_TRUE(result.reload.has_value());
        EXPECT_TRUE(result.reload->ok());
    }
}

TEST_F(ReceiveSendTest, ASendUploadsOnlyTheLoadedFilesAndReportsAFailedReload)
{
    startFtp();
    startScript(QStringLiteral("banner-prompt")); // refuses every login
    // DISK2 is emptied, so any file found there later was written by this send.
    for (const QString &name : kSetFiles)
        QFile::remove(disk2(name));

    // Nothing to send without all_channel.dat: nothing happens.
    Recorder refused(link);
    // Without all_channel.dat, send returns false and emits no signal.
    EXPECT_FALSE(link.send(settings(), {originals[2]}));
    EXPECT_TRUE(refused.events.isEmpty());

    // A set without antenna_list.dat, given in any order.
    Recorder recorder(link);
    // Given as all_channel.dat then DVBS.dat, they are uploaded as DVBS.dat then all_channel.dat,
    // the link's own order.
    ASSERT_TRUE(link.send(settings(), {originals[0], originals[2]}));
    ASSERT_TRUE(recorder.waitSent());
    const SendResult &result = *recorder.sent;
    EXPECT_EQ(result.outcome, SendOutcome::ReloadFailed);
    ASSERT_EQ(result.uploads.size(), 2u);
    EXPECT_EQ(result.uploads[0].name, QStringLiteral("DVBS.dat"));
    EXPECT_EQ(result.uploads[1].name, QStringLiteral("all_channel.dat"));
    EXPECT_TRUE(result.uploads[1].outcome == FtpOutcome::Done);
    EXPECT_EQ(readFile(disk2(QStringLiteral("all_channel.dat"))), original(QStringLiteral("all_channel.dat")));
    EXPECT_EQ(readFile(disk2(QStringLiteral("DVBS.dat"))), original(QStringLiteral("DVBS.dat")));
    // antenna_list.dat was not in the set, so nothing under that name was created.
    EXPECT_FALSE(QFileInfo::exists(disk2(QStringLiteral("antenna_list.dat"))));
    ASSERT_TRUE(result.reload.has_value());
    // Both uploads succeeded, but the Telnet login was refused, so the send ends as ReloadFailed
    // with that one message.
    EXPECT_EQ(result.reload->outcome, TelnetOutcome::LoginRefused);
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("Failure|Login incorrect - Username : root\r\n\r\n")});
    // The link still goes idle and then reports sent.
    EXPECT_EQ(recorder.events.mid(recorder.events.size() - 2),
              (QStringList{QStringLiteral("idle"), QStringLiteral("sent")}));
}

TEST_F(ReceiveSendTest, UnusableSettingsStopAReceiveOrASendBeforeAnythingIsDone)
{
    startFtp();
    startScript(QStringLiteral("split"));
    for (const QString &name : kSetFiles)
        QFile::remove(disk2(name));

    // DISK2 is emptied, so the closing checks show that nothing reached the receiver.
    ConnectionSettings s = settings();
    // A port that is not a number.
    s.ftpPort = QStringLiteral("ftp");
    Recorder receiving(link);
    // receive still returns true and then finishes with a failed result; it reports the bad port
    // once and never starts connecting.
    ASSERT_TRUE(link.receive(s));
    ASSERT_TRUE(receiving.waitReceived());
    EXPECT_EQ(receiving.messages,
              QStringList{describe(badPortMessage(QStringLiteral("FTP Port"), QStringLiteral("ftp")))})
        << "told once";
    EXPECT_TRUE(receiving.received->anyFailed());
    EXPECT_FALSE(receiving.events.contains(QStringLiteral("connecting")));

    struct Case {
        const char *what;
        QString ftpPort, telnetPort, prompt;
        LinkMessage message;
    };
    // A bad FTP port, an empty Telnet port, and an empty prompt each stop a send as
    // InvalidSettings, with one message and no upload.
    const std::vector<Case> cases = {
        {"FTP port", QStringLiteral("x21"), QStringLiteral("23"), QStringLiteral("[~]$"),
         badPortMessage(QStringLiteral("FTP Port"), QStringLiteral("x21"))},
        {"Telnet port", QStringLiteral("21"), QStringLiteral(""), QStringLiteral("[~]$"),
         badPortMessage(QStringLiteral("Telnet Port"), QStringLiteral(""))},
        {"prompt",
         QStringLiteral("21"),
         QStringLiteral("23"),
         QStringLiteral(""),
         {LinkMessage::Icon::Exclamation, QStringLiteral("Kestrovan"), QStringLiteral("The command prompt is empty.")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // s starts again from the peers' settings for each case, so one case's change does not
        // carry into the next.
        s = settings();
        // A case's "21" or "23" leaves the port from settings() in place; any other text, the
        // empty one included, replaces it.
        if (c.ftpPort != QStringLiteral("21"))
            s.ftpPort = c.ftpPort;
        if (c.telnetPort != QStringLiteral("23"))
            s.telnetPort = c.telnetPort;
        s.prompt = c.prompt;
        Recorder sending(link);
        ASSERT_TRUE(link.send(s, originals));
        ASSERT_TRUE(sending.waitSent());
        EXPECT_EQ(sending.sent->outcome, SendOutcome::InvalidSettings);
        EXPECT_TRUE(sending.sent->uploads.empty());
        EXPECT_EQ(sending.messages, QStringList{describe(c.message)});
    }
    // Besides DISK2, tmp holds no working copies, so invalid settings stop a send before it writes
    // there.
    for (const QString &name : kSetFiles) {
        EXPECT_FALSE(QFileInfo::exists(disk2(name)));
        EXPECT_FALSE(QFileInfo::exists(local(name)));
    }
    EXPECT_FALSE(QFileInfo::exists(telnetRecord()));
}

TEST_F(ReceiveSendTest, OneJobAtATime)
{
    // The cut fault keeps this receive from ending well, but it still runs to its finish signal.
    startFtp(QStringLiteral("cut"));
    startScript(QStringLiteral("split"));
    Recorder recorder(link);
    ASSERT_TRUE(link.receive(settings()));
    // The link is busy as soon as receive returns, and every other job is refused while it lasts.
    EXPECT_TRUE(link.isBusy());
    EXPECT_FALSE(link.receive(settings()));
    EXPECT_FALSE(link.send(settings(), originals));
    EXPECT_FALSE(link.reload(settings()));
    EXPECT_FALSE(link.testConnection(settings()));
    EXPECT_FALSE(link.testLogin(settings()));
    ASSERT_TRUE(recorder.waitReceived());
    EXPECT_FALSE(link.isBusy());
    // One receive gives exactly one busy and one idle.
    EXPECT_EQ(recorder.events.count(QStringLiteral("busy")), 1);
    EXPECT_EQ(recorder.events.count(QStringLiteral("idle")), 1);

    // testConnection also takes up the link, so a receive is refused until it ends.
    ASSERT_TRUE(link.testConnection(settings()));
    EXPECT_FALSE(link.receive(settings()));
    EXPECT_TRUE(waitUntil([&] { return !link.isBusy(); }));
    // The message names the Telnet peer's port, and the number follows "(port" with no space.
    EXPECT_EQ(recorder.messages.last(),
              QStringLiteral("Information|Successfully connected to the AZBox on IP address 127.0.0.1 (port")
                  + QString::number(telnetPeer.port()) + QStringLiteral(")\r\n\r\n"));
}

// A send asked to stop (the window closing) at each point of its road: it
// ends where the receiver holds a whole set, the old one or the new one,
// with nothing of its own left there, tells nothing by message and says in
// the session log what it did. A reload that has begun runs to its end.
TEST_F(ReceiveSendTest, ASendStopsWhereTheReceiverHoldsAWholeSet)
{
    // Each case says where the stop comes, what the send reports, which set the receiver ends
    // with, whether a reload reached the Telnet peer, and which log line tells what the send did.
    struct Case {
        const char *what;
        QString fault;
        QString at;     // the status text after which the stop comes; empty: at once
        int occurrence; // of that text
        SendOutcome outcome;
        bool newSet;
        bool reloaded;
        QString logLine;
    };
    // A stop before the renames leaves the old set, and a stop in the pause before the reload
    // leaves the new set without a reload. A stop during the reload lets it run, so that send ends
    // Done.
    const std::vector<Case> cases = {
        {"before anything is written", QStringLiteral("none"), {}, 0, SendOutcome::Stopped, false, false,
         sendtext::kStopNothingSentLog},
        {"during the upload to a temporary name", QStringLiteral("none"), QStringLiteral("antenna_list.dat"), 1,
         SendOutcome::Stopped, false, false, sendtext::kStopBeforeRenamesLog},
        {"while the receiver's files are fetched", QStringLiteral("no-rename"), QStringLiteral("DVBS.dat"), 2,
         SendOutcome::Stopped, false, false, sendtext::kStopBeforeDirectLog},
        {"in the pause before the reload", QStringLiteral("none"), QStringLiteral("Uploading."), 1,
         SendOutcome::Stopped, true, false, sendtext::kStopBeforeReloadLog},
        {"during the reload", QStringLiteral("none"), QStringLiteral("Conecting..."), 1, SendOutcome::Done, true, true,
         sendtext::kStopDuringReloadLog},
    };
    // One Telnet peer serves every case; its record is cleared before each run.
    startScript(QStringLiteral("split"));
    const std::vector<FileImage> images = edited(originals);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ftpPeer.stop();
        startFtp(c.fault);
        // Each case starts with the receiver holding the originals, with no record and no log.
        for (const FileImage &image : originals)
            writeFile(disk2(image.name), image.bytes);
        QFile::remove(telnetRecord());
        QFile::remove(local(QStringLiteral("FTPLog.txt")));
        Recorder recorder(link);
        int seen = 0;
        // The hook is bound to recorder.context, so it ends with this iteration's Recorder and
        // does not fire in later cases.
        QObject::connect(&link, &ReceiverLink::statusText, &recorder.context, [&](const QString &text) {
            // As a close comes: from the event loop.
            if (text == c.at && ++seen == c.occurrence)
                QTimer::singleShot(0, &link, [&] { link.stop(); });
        });
        // An empty at means the stop comes right after send returns, before the event loop has run
        // any part of the send.
        ASSERT_TRUE(link.send(settings(), images));
        if (c.at.isEmpty())
            link.stop();
        ASSERT_TRUE(recorder.waitSent());
        EXPECT_EQ(recorder.sent->outcome, c.outcome);
        // Every case reports the stop request and no message.
        EXPECT_TRUE(recorder.sent->stopRequested);
        EXPECT_TRUE(recorder.messages.isEmpty());
        // DISK2 holds exactly the three files, with no temporary name left over.
        EXPECT_EQ(QDir(disk2()).entryList(QDir::Files), kSetFiles);
        // Which whole set is expected follows from the case: the new images or the originals.
        for (const FileImage &image : c.newSet ? images : originals)
            EXPECT_EQ(readFile(disk2(image.name)), image.bytes) << image.name.toStdString();
        // Only a stop during the reload lets the reload reach the Telnet peer.
        EXPECT_EQ(readFile(telnetRecord()).contains("REBOOT"), c.reloaded);
        const QStringList log = logEvents(local(QStringLiteral("FTPLog.txt")));
        EXPECT_TRUE(log.contains(c.logLine)) << log.join(QLatin1Char('\n')).toStdString();
        // The general stopped line appears only when the outcome is Stopped, and not when a reload
        // that had begun ran to its end.
        EXPECT_EQ(log.contains(sendtext::kStoppedLog), c.outcome == SendOutcome::Stopped);
    }
}

} // namespace
} // namespace kestrovan
