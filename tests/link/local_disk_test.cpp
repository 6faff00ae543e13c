// A full disk and a read-only program folder on this computer are told as
// such. The test runs itself again in a mount namespace of its own, where
// the program folder is a small or a read-only tmpfs; where namespaces are
// not allowed it is skipped.
#include "tests/fixtures/fixture.h"
#include "tests/support/peers.h"
#include "tests/link/refused_calls.h"

#include "link/file_set.h"
#include "link/program_folder.h"
#include "link/receiver_link.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrovan {
namespace {

using namespace test;

const char *const kInside = "KESTROVAN_DISK_TEST_FOLDERS";

QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

// What the link tells, run against the program folder `home`.
struct Told {
    std::optional<FtpResult> download;
    QStringList sendMessages;
};

Told runIn(const QString &home, quint16 ftpPort)
{
    qputenv("KESTROVAN_HOME", home.toLocal8Bit());
    Told told;
    ReceiverLink link;
    link.setLimits(testLimits());
    const ConnectionSettings settings = settingsFor(ftpPort);
    QObject::connect(&link.ftp(), &FtpTransfer::finished, &link, [&](const FtpResult &r) { told.download = r; });
    EXPECT_TRUE(link.ftp().start(settings, QStringLiteral("all_channel.dat"), FtpDirection::Download));
    EXPECT_TRUE(waitUntil([&] { return told.download.has_value(); }));

    bool sent = false;
    QObject::connect(&link, &ReceiverLink::message, &link,
                     [&](const LinkMessage &m) { told.sendMessages << describe(m); });
    QObject::connect(&link, &ReceiverLink::sendFinished, &link, [&] { sent = true; });
    EXPECT_TRUE(link.send(settingsFor(ftpPort, 23), {{QStringLiteral("all_channel.dat"), pattern(1'700'000)}}));
    EXPECT_TRUE(waitUntil([&] { return sent; }));
    return told;
}

// Inside the mount namespace: the folders to run against, each a tmpfs of
// its own: one of 1 MiB, one read-only, one whose tmp folder is read-only,
// and one of 8 MiB. Outside: none.
std::optional<QStringList> namespaceFolders()
{
    const QString inside = qEnvironmentVariable(kInside);
    if (inside.isEmpty())
        return std::nullopt;
    return inside.split(QLatin1Char('\n'));
}

// Runs the current test again in a mount namespace of its own, which makes
// the folders above; skips it where such namespaces are not allowed.
void runInNamespace()
{
    QTemporaryDir folders;
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("mount"), QStringLiteral("-t"),
                                            QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), folders.path()});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no tmpfs in a mount namespace of its own here (unshare -rm)";
    const QString small = folders.filePath(QStringLiteral("small"));
    const QString readOnly = folders.filePath(QStringLiteral("read-only"));
    const QString readOnlyTmp = folders.filePath(QStringLiteral("read-only-tmp"));
    const QString roomy = folders.filePath(QStringLiteral("roomy"));
    for (const QString &folder : {small, readOnly, readOnlyTmp, roomy})
        QDir().mkpath(folder);
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name =
        QString::fromLatin1(test->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(test->name());
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInside),
               QStringList{small, readOnly, readOnlyTmp, roomy}.join(QLatin1Char('\n')));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("unshare"),
              {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
               QStringLiteral("mount -t tmpfs -o size=1m tmpfs \"$1\" && mount -t tmpfs -o ro tmpfs \"$2\" && "
                              "mount -t tmpfs tmpfs \"$3\" && mkdir \"$3/tmp\" && "
                              "mount -t tmpfs -o ro tmpfs \"$3/tmp\" && mount -t tmpfs -o size=8m tmpfs \"$4\" && "
                              "exec \"$5\" --gtest_filter=\"$6\""),
               QStringLiteral("sh"), small, readOnly, readOnlyTmp, roomy, QCoreApplication::applicationFilePath(),
               name});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QByteArray output = run.readAll();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// The 8 MiB folder, inside the mount namespace. Outside, runs the current
// test there and gives nothing: the test ends then.
std::optional<QString> roomyFolder()
{
    const std::optional<QStringList> inside = namespaceFolders();
    if (!inside) {
        runInNamespace();
        return std::nullopt;
    }
    if (inside->size() != 4) {
        ADD_FAILURE() << "the namespace's folders are " << inside->join(QLatin1Char(' ')).toStdString();
        return std::nullopt;
    }
    return inside->at(3);
}

// Fills the disk the file lies on to its last byte.
void fillDisk(const QString &filler)
{
    QFile fill(filler);
    ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (fill.write(block) == block.size() && fill.flush()) {
    }
}

TEST(LocalDisk, AFullDiskAndAReadOnlyFolderAreToldAsSuch)
{
    if (const QString why = ftpPeerMissing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const std::optional<QStringList> inside = namespaceFolders();
    if (!inside) {
        runInNamespace();
        return;
    }

    const QStringList &folders = *inside;
    ASSERT_EQ(folders.size(), 4);
    QTemporaryDir root;
    QDir(root.path()).mkdir(QStringLiteral("DISK2"));
    writeFile(root.filePath(QStringLiteral("DISK2/all_channel.dat")), pattern(1'700'000));
    Peer peer;
    ASSERT_TRUE(startFtpPeer(peer, root.path())) << peer.error().toStdString();

    // 1 MiB of room for a file of 1.7 MB.
    const Told full = runIn(folders[0], peer.port());
    ASSERT_TRUE(full.download && full.download->message);
    EXPECT_EQ(full.download->outcome, FtpOutcome::Failed);
    // Under the reason, the folder at fault: the bytes that arrived are
    // not the receiver's doing.
    EXPECT_EQ(full.download->message->text,
              QStringLiteral("Disk full on this computer - Unable To Complete Request.\r\n\r\nThe disk of the folder ")
                  + QDir::toNativeSeparators(folders[0] + QStringLiteral("/tmp")) + QStringLiteral(" is full."));
    EXPECT_TRUE(full.download->localFolderFailed);
    EXPECT_EQ(QDir(folders[0] + QStringLiteral("/tmp")).entryList(QDir::Files),
              (QStringList{QStringLiteral("ErrLog.txt"), QStringLiteral("FTPLog.txt")}))
        << "nothing half-written is left";
    EXPECT_EQ(full.sendMessages,
              QStringList{QStringLiteral("Kestrovan|The disk is full.\r\n\r\n")
                          + QDir::toNativeSeparators(folders[0] + QStringLiteral("/tmp/all_channel.dat"))});

    // A program folder that takes no writes at all.
    const Told readOnly = runIn(folders[1], peer.port());
    ASSERT_TRUE(readOnly.download && readOnly.download->message);
    EXPECT_EQ(readOnly.download->message->text,
              QStringLiteral("Program folder is read-only - Unable To Complete Request.\r\n\r\nThe folder ")
                  + QDir::toNativeSeparators(folders[1] + QStringLiteral("/tmp")) + QStringLiteral(" cannot be written."));
    EXPECT_TRUE(readOnly.download->localFolderFailed);
    EXPECT_EQ(readOnly.sendMessages,
              QStringList{QStringLiteral("Kestrovan|The folder is read-only.\r\n\r\n")
                          + QDir::toNativeSeparators(folders[1] + QStringLiteral("/tmp/all_channel.dat"))});
    EXPECT_TRUE(readFile(root.filePath(QStringLiteral("DISK2/all_channel.dat"))) == pattern(1'700'000));
}

// A tmp folder that takes no file would take none of the others: the receive
// says so once, naming the folder, and asks the receiver for no other file.
TEST(LocalDisk, AReceiveStopsAtTheFirstFileTheFolderCannotTake)
{
    if (const QString why = ftpPeerMissing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const std::optional<QStringList> inside = namespaceFolders();
    if (!inside) {
        runInNamespace();
        return;
    }

    const QStringList &folders = *inside;
    ASSERT_EQ(folders.size(), 4);
    QTemporaryDir root;
    QDir(root.path()).mkdir(QStringLiteral("DISK2"));
    // all_channel.dat does not fit in 1 MiB; the others would.
    writeFile(root.filePath(QStringLiteral("DISK2/all_channel.dat")), pattern(1'700'000));
    writeFile(root.filePath(QStringLiteral("DISK2/antenna_list.dat")), pattern(1'000));
    writeFile(root.filePath(QStringLiteral("DISK2/DVBS.dat")), pattern(2'000));
    const QString readOnly = QStringLiteral("Program folder is read-only - Unable To Complete Request.\r\n\r\n");
    struct Case {
        const char *what;
        QString home;
        QString message;
    };
    auto tmp = [](const QString &home) { return QDir::toNativeSeparators(home + QStringLiteral("/tmp")); };
    const std::vector<Case> cases = {
        {"a full disk", folders[0],
         QStringLiteral("Kestrovan|Disk full on this computer - Unable To Complete Request.\r\n\r\nThe disk of "
                        "the folder ")
             + tmp(folders[0]) + QStringLiteral(" is full.")},
        {"a read-only program folder", folders[1],
         QStringLiteral("Kestrovan|") + readOnly + QStringLiteral("The folder ") + tmp(folders[1])
             + QStringLiteral(" cannot be written.")},
        {"a read-only tmp folder", folders[2],
         QStringLiteral("Kestrovan|") + readOnly + QStringLiteral("The folder ") + tmp(folders[2])
             + QStringLiteral(" cannot be written.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir work;
        const QString commands = work.filePath(QStringLiteral("commands"));
        Peer peer;
        ASSERT_TRUE(startFtpPeer(peer, root.path(), QStringLiteral("none"), {QStringLiteral("--record"), commands}))
            << peer.error().toStdString();
        qputenv("KESTROVAN_HOME", c.home.toLocal8Bit());
        ReceiverLink link;
        link.setLimits(testLimits());
        QStringList messages;
        std::optional<ReceiveResult> received;
        QObject::connect(&link, &ReceiverLink::message, &link,
                         [&](const LinkMessage &m) { messages << describe(m); });
        QObject::connect(&link, &ReceiverLink::receiveFinished, &link,
                         [&](const ReceiveResult &r) { received = r; });
        ASSERT_TRUE(link.receive(settingsFor(peer.port())));
        ASSERT_TRUE(waitUntil([&] { return received.has_value(); }, 30000));
        EXPECT_EQ(messages, QStringList{c.message});
        // One session, for all_channel.dat.
        peer.stop();
        EXPECT_EQ(readFile(commands).count("USER "), 1) << readFile(commands).toStdString();
        EXPECT_EQ(received->files.size(), 1u);
        EXPECT_FALSE(received->arrived(QStringLiteral("all_channel.dat")));
        EXPECT_FALSE(QFileInfo::exists(QDir(tmpFolder()).filePath(QStringLiteral("all_channel.dat"))));
    }
}

// A save of the whole set into an empty folder, killed once its record was
// in place, then a save of DVBS.dat and antenna_list.dat into the folder
// on a disk that has no room left: the later save completes the earlier
// one, then fails. Its message says what the completion put in place and
// what of it stays beside the set being saved, which the save that
// succeeds later cannot tell, as the record is gone.
TEST(LocalDisk, ASaveThatFailsAfterCompletingACutOffSaveSaysWhatItChanged)
{
    const std::optional<QString> roomy = roomyFolder();
    if (!roomy)
        return;
    const QString folder = *roomy;
    auto cutOffSet = fixture::small();
    cutOffSet.satellites[0].name = "Saved, then cut off";
    auto other = fixture::small();
    other.noiseSeed = 44;
    auto cutOff = loadSet(fixture::buildAllChannel(cutOffSet), fixture::buildDvbs(cutOffSet),
                          fixture::buildAntenna(cutOffSet));
    auto saved = loadSet(fixture::buildAllChannel(other), fixture::buildDvbs(other), fixture::buildAntenna(other));
    ASSERT_TRUE(cutOff.set && saved.set);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setSaveMomentWatcher([](SaveMoment moment) {
            if (moment == SaveMoment::RecordInPlace)
                ::raise(SIGKILL);
        });
        saveFileSet(*cutOff.set, folder);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save did not come to its moment";
    ASSERT_TRUE(QFileInfo::exists(QDir(folder).filePath(kSaveRecord)));

    // Not a byte of room left.
    const QString filler = QDir(folder).filePath(QStringLiteral("filler"));
    fillDisk(filler);
    FileSetMessage notice;
    const FileSetMessage failure = saveSatelliteFiles(*saved.set, folder, &notice);
    const QString where = QDir::toNativeSeparators(folder);
    EXPECT_EQ(failure.text,
              QStringLiteral("The disk is full.\r\n\r\nNothing was saved.\r\n\r\n")
                  + QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("antenna_list.dat")))
                  + QStringLiteral("\r\n\r\nThe last save into this folder was cut off before all its files were in "
                                   "place. It was completed before this save failed: all_channel.dat, "
                                   "antenna_list.dat, DVBS.dat. Its all_channel.dat stays beside the files of this "
                                   "set once they are saved.\r\n\r\n")
                  + where);
    EXPECT_TRUE(notice.isEmpty());
    for (const char *name : kSetFiles)
        EXPECT_EQ(readFile(QDir(folder).filePath(QString::fromLatin1(name))),
                  bytesOf(*imageToWrite(*cutOff.set, name)))
            << name;

    // With room again, the save goes through, and nothing is left to tell.
    ASSERT_TRUE(QFile::remove(filler));
    EXPECT_TRUE(saveSatelliteFiles(*saved.set, folder, &notice).isEmpty());
    EXPECT_TRUE(notice.isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat"),
                           QStringLiteral("DVBS.dat")}));
}

// The set a save that is cut off in these tests was saving: the small set
// with its first satellite, its antenna settings and a bouquet changed.
LoadResult setSavedThenCutOff()
{
    auto after = fixture::small();
    after.satellites[0].name = "Saved, then cut off";
    after.satellites[0].antenna.lnbFreq = 9750;
    after.bouquets[0].name = "Saved";
    return loadSet(fixture::buildAllChannel(after), fixture::buildDvbs(after), fixture::buildAntenna(after));
}

// The main window's open of the folder, and the satellite page's open of
// either file of the pair (it opens them a file at a time), show these
// files, by name, and tell this notice.
void expectBothOpensShow(const QString &folder, std::map<QString, QByteArray> files, const QString &notice)
{
    const OpenResult opened = openFileSet(folder);
    ASSERT_TRUE(opened.set) << opened.message.text.toStdString();
    EXPECT_EQ(opened.notice.text, notice);
    EXPECT_EQ(bytesOf(opened.set->allCh), files[QStringLiteral("all_channel.dat")]);
    EXPECT_EQ(bytesOf(opened.set->dvbs), files[QStringLiteral("DVBS.dat")]);
    EXPECT_EQ(bytesOf(opened.set->ant), files[QStringLiteral("antenna_list.dat")]);
    for (const char *name : {kAntennaFile, kDvbsFile}) {
        SCOPED_TRACE(name);
        const SatelliteFileRead read = readSatelliteFile(QDir(folder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(read.image) << read.message.text.toStdString();
        EXPECT_EQ(bytesOf(*read.image), files[QString::fromLatin1(name)]);
        EXPECT_EQ(read.notice.text, notice);
    }
}

// A save of the whole set cut off after its first rename, then the folder
// made read-only (a disk that came back read-only after a power cut): the
// main window's open and the satellite page's open of either file renames
// nothing, shows the set the save leaves, read from its files as they lie,
// and says the folder could not be put in order; a save there fails with a
// way out that works. Writable again, the next open completes the save.
TEST(LocalDisk, ACutOffSaveInAFolderThatCannotBeWrittenOpensAsTheSetItLeaves)
{
    const std::optional<QString> roomy = roomyFolder();
    if (!roomy)
        return;
    const QString folder = *roomy;
    const QDir dir(folder);
    const auto before = fixture::small();
    fixture::writeFileSet(folder.toStdString(), before);
    const auto saved = setSavedThenCutOff();
    ASSERT_TRUE(saved.set);
    std::map<QString, QByteArray> newBytes;
    for (const char *name : kSetFiles)
        newBytes[QString::fromLatin1(name)] = bytesOf(*imageToWrite(*saved.set, name));

    FileSetMessage failure;
    const auto prepared = prepareSave(*saved.set, folder, &failure);
    ASSERT_TRUE(prepared) << failure.text.toStdString();
    ASSERT_EQ(prepared->renames.size(), 3);
    const auto &[firstWritten, firstTarget] = prepared->renames[0];
    std::filesystem::rename(dir.filePath(firstWritten).toStdString(), dir.filePath(firstTarget).toStdString());
    const QStringList lying = dir.entryList(QDir::Files);
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);

    const QString readFrom = prepared->renames[2].second + QStringLiteral(" from ") + prepared->renames[2].first
                             + QStringLiteral(", ") + prepared->renames[1].second + QStringLiteral(" from ")
                             + prepared->renames[1].first;
    const QString notice =
        QStringLiteral("The last save into this folder was cut off before all its files were in place. The folder "
                       "cannot be written (Read-only file system), so it could not be put in order: what shows "
                       "is the set that save leaves, read from its files as they lie: ")
        + readFrom + QStringLiteral(". To keep it, save it into a folder that can be written.\r\n\r\n")
        + QDir::toNativeSeparators(folder);
    expectBothOpensShow(folder, newBytes, notice);
    FileSetMessage saveNotice;
    const FileSetMessage refused = saveFileSet(*saved.set, folder, {}, &saveNotice);
    EXPECT_TRUE(refused.text.contains(QStringLiteral("The folder cannot be written. Nothing was saved; save into a "
                                                     "folder that can be written.")))
        << refused.text.toStdString();
    EXPECT_EQ(dir.entryList(QDir::Files), lying) << "nothing was renamed or removed";

    ASSERT_EQ(::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT, nullptr), 0)
        << std::strerror(errno);
    const OpenResult completed = openFileSet(folder);
    ASSERT_TRUE(completed.set) << completed.message.text.toStdString();
    EXPECT_EQ(completed.notice.text,
              QStringLiteral("The last save into this folder was cut off before all its files were in place. It has "
                             "now been completed: antenna_list.dat, DVBS.dat.\r\n\r\n")
                  + QDir::toNativeSeparators(folder));
    for (const auto &[name, bytes] : newBytes)
        EXPECT_EQ(readFile(dir.filePath(name)), bytes) << name.toStdString();
    EXPECT_EQ(dir.entryList(QDir::Files),
              (QStringList{QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat"),
                           QStringLiteral("DVBS.dat")}));

    // A record that cannot be read: the way out the open gives works in a
    // folder that cannot be written too.
    writeFile(dir.filePath(kSaveRecord), "Kestrovan save\n");
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    const OpenResult unreadable = openFileSet(folder);
    EXPECT_FALSE(unreadable.set);
    EXPECT_EQ(unreadable.message.text,
              QStringLiteral("The last save into this folder was cut off, and it cannot be completed: its record is "
                             "not readable.\r\n\r\nThe folder may hold files of two sets. The folder cannot be "
                             "written. Nothing was opened; copy the folder into one that can be written, remove "
                             "kestrovan-save.journal from the copy, then open the copy.\r\n\r\n")
                  + QDir::toNativeSeparators(folder));
    QTemporaryDir copy;
    for (const QString &name : dir.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(dir.filePath(name), QDir(copy.path()).filePath(name)));
    ASSERT_TRUE(QFile::remove(QDir(copy.path()).filePath(kSaveRecord)));
    const OpenResult fromCopy = openFileSet(copy.path());
    ASSERT_TRUE(fromCopy.set) << fromCopy.message.text.toStdString();
    EXPECT_EQ(bytesOf(fromCopy.set->allCh), newBytes[QStringLiteral("all_channel.dat")]);
}

// A cut-off save one of whose files not yet in place did not reach the
// disk whole, or is gone, in a folder that cannot be written: the main
// window's open and the satellite page's open of either file show the
// files as they lie, as none of the rest of that save goes in place, and
// say so; a save there fails. Writable again, the next open removes what
// that save left and says the same of the folder.
TEST(LocalDisk, ACutOffSaveWithAFileDamagedOrGoneInAFolderThatCannotBeWrittenShowsTheFilesAsTheyLie)
{
    const std::optional<QString> roomy = roomyFolder();
    if (!roomy)
        return;
    const QString folder = *roomy;
    const QDir dir(folder);
    const auto before = fixture::small();
    const auto saved = setSavedThenCutOff();
    ASSERT_TRUE(saved.set);
    const auto remount = [&](unsigned long readOnly) {
        return ::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | readOnly, nullptr);
    };
    const QString lead = QStringLiteral("The last save into this folder was cut off before all its files were in "
                                        "place. It could not be completed: ");
    const QString cannot = QStringLiteral(" The folder cannot be written (Read-only file system), so what that save "
                                          "left beside the set stays there for now: what shows is read from the "
                                          "files of the set as they lie.");
    const struct {
        const char *what;
        bool pairOnly;
        int renamedBefore;
        bool removed; // the written DVBS.dat is removed, else a byte of it changed
        bool newAllChannel, newAntenna; // shown and left, of the cut-off save; else of the set before
        QString told;
        QString removedText; // once the folder can be written
    } cases[] = {
        {"a pair save cut off before any rename, its DVBS.dat then changed by a byte", true, 0, false, false, false,
         lead + QStringLiteral("its DVBS.dat did not reach the disk whole. None of its files was put in place: the "
                               "set from before that save stays."),
         QStringLiteral(" What it had written for its antenna_list.dat, DVBS.dat was removed.")},
        {"a whole-set save cut off after two renames, its DVBS.dat then removed", false, 2, true, true, true,
         lead + QStringLiteral("its DVBS.dat is no longer in the folder. Before it was cut off, it had put its "
                               "all_channel.dat, antenna_list.dat in place, and the files they replaced are gone: the "
                               "folder now holds files of two saves, that save's all_channel.dat, antenna_list.dat, "
                               "and the DVBS.dat from before it."),
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(remount(0), 0) << std::strerror(errno);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::remove(dir.filePath(name)));
        fixture::writeFileSet(folder.toStdString(), before);
        std::map<QString, QByteArray> shown;
        for (const char *name : kSetFiles)
            shown[QString::fromLatin1(name)] = readFile(dir.filePath(QString::fromLatin1(name)));
        if (c.newAllChannel)
            shown[QStringLiteral("all_channel.dat")] = bytesOf(*imageToWrite(*saved.set, kAllChannelFile));
        if (c.newAntenna)
            shown[QStringLiteral("antenna_list.dat")] = bytesOf(*imageToWrite(*saved.set, kAntennaFile));

        FileSetMessage failure;
        const auto prepared = prepareSave(*saved.set, folder, &failure,
                                          c.pairOnly ? QStringList{QString::fromLatin1(kDvbsFile),
                                                                   QString::fromLatin1(kAntennaFile)}
                                                     : QStringList());
        ASSERT_TRUE(prepared) << failure.text.toStdString();
        for (int i = 0; i < c.renamedBefore; ++i)
            std::filesystem::rename(dir.filePath(prepared->renames[i].first).toStdString(),
                                    dir.filePath(prepared->renames[i].second).toStdString());
        const QString writtenDvbs = dir.filePath(prepared->renames.last().first);
        ASSERT_EQ(prepared->renames.last().second, QString::fromLatin1(kDvbsFile));
        if (c.removed) {
            ASSERT_TRUE(QFile::remove(writtenDvbs));
        } else {
            QByteArray bytes = readFile(writtenDvbs);
            bytes[100] = static_cast<char>(bytes[100] ^ 1);
            writeFile(writtenDvbs, bytes);
        }
        const QStringList lying = dir.entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(remount(MS_RDONLY), 0) << std::strerror(errno);

        const QString notice = c.told + cannot + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(folder);
        expectBothOpensShow(folder, shown, notice);
        const FileSetMessage refused = saveSatelliteFiles(*saved.set, folder);
        EXPECT_TRUE(refused.text.contains(QStringLiteral("The folder cannot be written. Nothing was saved; save into "
                                                         "a folder that can be written.")))
            << refused.text.toStdString();
        EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden), lying) << "nothing was renamed or removed";

        ASSERT_EQ(remount(0), 0) << std::strerror(errno);
        const OpenResult reopened = openFileSet(folder);
        ASSERT_TRUE(reopened.set) << reopened.message.text.toStdString();
        EXPECT_EQ(reopened.notice.text,
                  c.told + c.removedText + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(folder));
        for (const auto &[name, bytes] : shown)
            EXPECT_EQ(readFile(dir.filePath(name)), bytes) << name.toStdString();
        EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat"),
                               QStringLiteral("DVBS.dat")}));
    }
}

// The folder a save turns read-only at its first rename, in the test below.
QByteArray readOnlyAtFirstRename;

// A save of the whole set cut off after two renames, its written DVBS.dat
// then gone, and a save into the folder (of the pair, or of another whole
// set) that settles it, puts its own first file in place, then finds the
// disk read-only: its failure names each file by what the folder holds as
// it fails, the one it just put in place as its own.
TEST(LocalDisk, ASaveThatFailsAfterSettlingACutOffSaveNamesTheFileItPutInPlaceAsItsOwn)
{
    const std::optional<QString> roomy = roomyFolder();
    if (!roomy)
        return;
    const QString folder = *roomy;
    const QDir dir(folder);
    const auto remount = [&](unsigned long readOnly) {
        return ::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | readOnly, nullptr);
    };
    const auto before = fixture::small();
    const auto cutOff = setSavedThenCutOff();
    auto other = fixture::small();
    other.noiseSeed = 44;
    const auto saving =
        loadSet(fixture::buildAllChannel(other), fixture::buildDvbs(other), fixture::buildAntenna(other));
    ASSERT_TRUE(cutOff.set && saving.set);
    const QString lead = QStringLiteral("The last save into this folder was cut off before all its files were in "
                                        "place. It could not be completed: its DVBS.dat is no longer in the folder. ");
    const struct {
        const char *what;
        bool pair;
        QString refused; // the file the read-only disk refuses
        const char *thisSaves, *thatSaves; // the files in the folder once it fails
        QString told;
    } cases[] = {
        {"a save of the pair", true, QStringLiteral("DVBS.dat"), kAntennaFile, kAllChannelFile,
         QStringLiteral("Before it was cut off, it had put its all_channel.dat in place, and the file it replaced is "
                        "gone: the folder now holds files of three saves, that save's all_channel.dat, and this "
                        "save's antenna_list.dat, and the DVBS.dat from before it.")},
        {"a save of the whole set", false, QStringLiteral("antenna_list.dat"), kAllChannelFile, kAntennaFile,
         QStringLiteral("Before it was cut off, it had put its antenna_list.dat in place, and the file it replaced is "
                        "gone: the folder now holds files of three saves, that save's antenna_list.dat, and this "
                        "save's all_channel.dat, and the DVBS.dat from before it.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(remount(0), 0) << std::strerror(errno);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::remove(dir.filePath(name)));
        fixture::writeFileSet(folder.toStdString(), before);
        const QByteArray dvbsBefore = readFile(dir.filePath(QString::fromLatin1(kDvbsFile)));
        FileSetMessage failure;
        const auto prepared = prepareSave(*cutOff.set, folder, &failure);
        ASSERT_TRUE(prepared) << failure.text.toStdString();
        for (int i = 0; i < 2; ++i)
            std::filesystem::rename(dir.filePath(prepared->renames[i].first).toStdString(),
                                    dir.filePath(prepared->renames[i].second).toStdString());
        ASSERT_TRUE(QFile::remove(dir.filePath(prepared->renames[2].first)));

        readOnlyAtFirstRename = QFile::encodeName(folder);
        setSaveMomentWatcher([](SaveMoment moment) {
            if (moment == SaveMoment::FileRenamed)
                ::mount(nullptr, readOnlyAtFirstRename.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
        });
        FileSetMessage notice;
        const FileSetMessage failed =
            c.pair ? saveSatelliteFiles(*saving.set, folder, &notice) : saveFileSet(*saving.set, folder, {}, &notice);
        setSaveMomentWatcher(nullptr);
        EXPECT_EQ(failed.text, QStringLiteral("Read-only file system\r\n\r\n")
                                   + QDir::toNativeSeparators(dir.filePath(c.refused)) + QStringLiteral("\r\n\r\n")
                                   + lead + c.told + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(folder));
        EXPECT_TRUE(notice.isEmpty());
        EXPECT_EQ(readFile(dir.filePath(QString::fromLatin1(c.thisSaves))),
                  bytesOf(*imageToWrite(*saving.set, c.thisSaves)));
        EXPECT_EQ(readFile(dir.filePath(QString::fromLatin1(c.thatSaves))),
                  bytesOf(*imageToWrite(*cutOff.set, c.thatSaves)));
        EXPECT_EQ(readFile(dir.filePath(QString::fromLatin1(kDvbsFile))), dvbsBefore);
    }
    ASSERT_EQ(remount(0), 0) << std::strerror(errno);
}

// A save of the whole set cut off after putting its all_channel.dat in
// place, its written DVBS.dat then gone, and a save into the folder that
// settles it (removing what that save had written for antenna_list.dat),
// then finds the disk full before it renames anything: it saved nothing,
// and its failure names no file as its own, whether the bytes it meant to
// write are those the folder holds from before (the pair of the set
// before, unchanged) or the cut-off save's (its whole set saved again).
TEST(LocalDisk, ASaveThatFailsBeforeItsRenamesNamesNoFileAsItsOwn)
{
    const std::optional<QString> roomy = roomyFolder();
    if (!roomy)
        return;
    const QString folder = *roomy;
    const QDir dir(folder);
    const auto before = fixture::small();
    const auto beforeSet =
        loadSet(fixture::buildAllChannel(before), fixture::buildDvbs(before), fixture::buildAntenna(before));
    const auto cutOff = setSavedThenCutOff();
    ASSERT_TRUE(beforeSet.set && cutOff.set);
    const QString where = QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(folder);
    const QString filler = dir.filePath(QStringLiteral("filler"));
    const struct {
        const char *what;
        bool pair;
        const SettingsSet &saving;
        QString refused; // the file the full disk takes no more of
    } cases[] = {
        {"the pair of the set before, unchanged", true, *beforeSet.set, QStringLiteral("DVBS.dat")},
        {"the cut-off save's whole set again", false, *cutOff.set, QStringLiteral("all_channel.dat")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::remove(dir.filePath(name)));
        fixture::writeFileSet(folder.toStdString(), before);
        std::map<QString, QByteArray> left; // what the folder holds all along
        for (const char *name : kSetFiles)
            left[QString::fromLatin1(name)] = readFile(dir.filePath(QString::fromLatin1(name)));
        left[QStringLiteral("all_channel.dat")] = bytesOf(*imageToWrite(*cutOff.set, kAllChannelFile));
        FileSetMessage failure;
        const auto prepared = prepareSave(*cutOff.set, folder, &failure);
        ASSERT_TRUE(prepared) << failure.text.toStdString();
        std::filesystem::rename(dir.filePath(prepared->renames[0].first).toStdString(),
                                dir.filePath(prepared->renames[0].second).toStdString());
        ASSERT_TRUE(QFile::remove(dir.filePath(prepared->renames[2].first)));
        fillDisk(filler);

        FileSetMessage notice;
        const FileSetMessage failed =
            c.pair ? saveSatelliteFiles(c.saving, folder, &notice) : saveFileSet(c.saving, folder, {}, &notice);
        EXPECT_EQ(failed.text, QStringLiteral("The disk is full.\r\n\r\nNothing was saved.\r\n\r\n")
                                   + QDir::toNativeSeparators(dir.filePath(c.refused))
                                   + QStringLiteral("\r\n\r\nThe last save into this folder was cut off before all "
                                                    "its files were in place. It could not be completed: its "
                                                    "DVBS.dat is no longer in the folder. Before it was cut off, it "
                                                    "had put its all_channel.dat in place, and the file it replaced "
                                                    "is gone: the folder now holds files of two saves, that save's "
                                                    "all_channel.dat, and the antenna_list.dat, DVBS.dat from before "
                                                    "it. What it had written for its antenna_list.dat was removed.")
                                   + where);
        EXPECT_TRUE(notice.isEmpty());
        for (const auto &[name, bytes] : left)
            EXPECT_EQ(readFile(dir.filePath(name)), bytes) << name.toStdString();
        EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat"),
                               QStringLiteral("DVBS.dat"), QStringLiteral("filler")}))
            << "told, the cut-off save's record goes with what the failed save wrote";
    }
}

// A folder on a file system that takes no chmod: a share a desktop's file
// manager mounts through FUSE answers "Operation not supported", others
// that the operation is not permitted. Permissions are the file system's
// to keep: the main window's save and the satellite page's save both save,
// with their files and their record as the file system makes them.
TEST(LocalDisk, ASaveIntoAFolderThatRefusesChmodSaves)
{
    auto saved = fixture::small();
    saved.satellites[0].name = "Saved";
    saved.bouquets[0].name = "Saved";
    auto pair = fixture::small();
    pair.satellites[0].name = "Pair saved";
    pair.satellites[0].antenna.lnbFreq = 10600;
    const auto savedSet = loadSet(fixture::buildAllChannel(saved), fixture::buildDvbs(saved), fixture::buildAntenna(saved));
    const auto pairSet = loadSet(fixture::buildAllChannel(pair), fixture::buildDvbs(pair), fixture::buildAntenna(pair));
    ASSERT_TRUE(savedSet.set && pairSet.set);
    for (const int error : {ENOTSUP, EPERM}) {
        SCOPED_TRACE(std::strerror(error));
        QTemporaryDir folder;
        const QDir dir(folder.path());
        fixture::writeFileSet(folder.path().toStdString(), fixture::small());
        const ChmodRefused refused(error);

        const auto holds = [&](const char *name, const SettingsSet &set) {
            return readFile(dir.filePath(QString::fromLatin1(name))) == bytesOf(*imageToWrite(set, name));
        };
        const FileSetMessage whole = saveFileSet(*savedSet.set, folder.path());
        EXPECT_TRUE(whole.isEmpty()) << whole.text.toStdString();
        for (const char *name : kSetFiles)
            EXPECT_TRUE(holds(name, *savedSet.set)) << name << " is not the one saved";
        const FileSetMessage pairOnly = saveSatelliteFiles(*pairSet.set, folder.path());
        EXPECT_TRUE(pairOnly.isEmpty()) << pairOnly.text.toStdString();
        EXPECT_TRUE(holds(kAllChannelFile, *savedSet.set)) << "all_channel.dat is not the one saved before";
        for (const char *name : {kAntennaFile, kDvbsFile})
            EXPECT_TRUE(holds(name, *pairSet.set)) << name << " is not the one saved";
        EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("all_channel.dat"), QStringLiteral("antenna_list.dat"),
                               QStringLiteral("DVBS.dat")}))
            << "no record and nothing written beside the set is left";
        EXPECT_GT(refused.refusals(), 0) << "the saves never asked for a chmod";
    }
}

} // namespace
} // namespace kestrovan
