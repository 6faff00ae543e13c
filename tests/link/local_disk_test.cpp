// A full disk and a read-only program folder on this computer are told as
// such. The test runs itself again in a mount namespace of its own, where
// the program folder is a small or a read-only tmpfs; where namespaces are
// not allowed it is skipped.
#include "tests/support/peers.h"

#include "link/receiver_link.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <optional>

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

TEST(LocalDisk, AFullDiskAndAReadOnlyFolderAreToldAsSuch)
{
    if (const QString why = ftpPeerMissing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString inside = qEnvironmentVariable(kInside);
    if (inside.isEmpty()) {
        QTemporaryDir folders;
        QProcess probe;
        probe.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("mount"), QStringLiteral("-t"),
                                                QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), folders.path()});
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            GTEST_SKIP() << "no tmpfs in a mount namespace of its own here (unshare -rm)";
        const QString small = folders.filePath(QStringLiteral("small"));
        const QString readOnly = folders.filePath(QStringLiteral("read-only"));
        QDir().mkpath(small);
        QDir().mkpath(readOnly);
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kInside), small + QLatin1Char('\n') + readOnly);
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("unshare"),
                  {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("mount -t tmpfs -o size=1m tmpfs \"$1\" && mount -t tmpfs -o ro tmpfs \"$2\" && "
                                  "exec \"$3\" --gtest_filter=LocalDisk.*"),
                   QStringLiteral("sh"), small, readOnly, QCoreApplication::applicationFilePath()});
        ASSERT_TRUE(run.waitForFinished(60000));
        const QByteArray output = run.readAll();
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }

    const QStringList folders = inside.split(QLatin1Char('\n'));
    ASSERT_EQ(folders.size(), 2);
    QTemporaryDir root;
    QDir(root.path()).mkdir(QStringLiteral("DISK2"));
    writeFile(root.filePath(QStringLiteral("DISK2/all_channel.dat")), pattern(1'700'000));
    Peer peer;
    ASSERT_TRUE(startFtpPeer(peer, root.path())) << peer.error().toStdString();

    // 1 MiB of room for a file of 1.7 MB.
    const Told full = runIn(folders[0], peer.port());
    ASSERT_TRUE(full.download && full.download->message);
    EXPECT_EQ(full.download->outcome, FtpOutcome::Failed);
    // Under the reason, the file and how much of it came before the disk
    // was full.
    const QString said = full.download->message->text;
    EXPECT_TRUE(said.startsWith(
        QStringLiteral("Disk full on this computer - Unable To Complete Request.\r\n\r\nall_channel.dat: ")))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral(" of 1700000 bytes arrived."))) << said.toStdString();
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
              QStringLiteral("Program folder is read-only - Unable To Complete Request.\r\n\r\n"
                             "all_channel.dat: 0 of 1700000 bytes arrived."));
    EXPECT_EQ(readOnly.sendMessages,
              QStringList{QStringLiteral("Kestrovan|The folder is read-only.\r\n\r\n")
                          + QDir::toNativeSeparators(folders[1] + QStringLiteral("/tmp/all_channel.dat"))});
    EXPECT_TRUE(readFile(root.filePath(QStringLiteral("DISK2/all_channel.dat"))) == pattern(1'700'000));
}

} // namespace
} // namespace kestrovan
