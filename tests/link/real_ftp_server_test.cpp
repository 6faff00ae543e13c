// A whole receive and send against a real FTP server of the distribution:
// vsftpd from a private configuration on 127.0.0.1, its anonymous user
// writing into a folder of the test's own, once as it comes (it renames)
// and once with RNFR and RNTO left out of the commands it allows, as a
// receiver's server may be set up. The reload goes to busybox telnetd.
#include "tests/fixtures/fixture.h"
#include "tests/support/peers.h"

#include "link/receiver_link.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace kestrovan {
namespace {

using namespace test;

const QString kVsftpd = QStringLiteral("/usr/sbin/vsftpd");
// The user vsftpd's anonymous sessions run as; its package makes it.
const char *const kFtpUser = "ftp";

// Why vsftpd cannot run here, or an empty text.
QString vsftpdMissing()
{
    if (geteuid() != 0)
        return QStringLiteral("vsftpd needs root to start its sessions");
    if (!QFileInfo(kVsftpd).isExecutable())
        return QStringLiteral("no ") + kVsftpd + QStringLiteral(" (vsftpd; scripts/setup.sh installs it)");
    if (getpwnam(kFtpUser) == nullptr)
        return QStringLiteral("no user \"ftp\" for vsftpd's anonymous sessions");
    return busyboxMissing();
}

const QStringList kSetFiles{QStringLiteral("DVBS.dat"), QStringLiteral("antenna_list.dat"),
                            QStringLiteral("all_channel.dat")};

class RealFtpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = vsftpdMissing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        link.setLimits(testLimits());
        // The served root is not writable by the sessions (vsftpd refuses
        // that); "/DISK2" is.
        const QDir served(root.path());
        served.mkdir(QStringLiteral("DISK2"));
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(root.path(), open);
        // An empty folder of its own that its sessions start in before the login.
        QDir(work.path()).mkdir(QStringLiteral("empty"));
        QFile::setPermissions(work.filePath(QStringLiteral("empty")), open);
        QFile::setPermissions(disk2(), open | QFile::WriteGroup | QFile::WriteOther);
        ASSERT_TRUE(startTelnetd(telnet, work.path(), record(), QStringLiteral("anonymous")))
            << telnet.error().toStdString();
    }

    // vsftpd on a free port; with `renames` false, RNFR and RNTO are not
    // among the commands it allows: it answers them "550 Permission denied."
    void startServer(bool renames)
    {
        ftp.stop();
        QStringList commands{QStringLiteral("USER"), QStringLiteral("PASS"), QStringLiteral("SYST"),
                             QStringLiteral("FEAT"), QStringLiteral("OPTS"), QStringLiteral("PWD"),
                             QStringLiteral("XPWD"), QStringLiteral("CWD"),  QStringLiteral("XCWD"),
                             QStringLiteral("CDUP"), QStringLiteral("TYPE"), QStringLiteral("MODE"),
                             QStringLiteral("STRU"), QStringLiteral("PASV"), QStringLiteral("EPSV"),
                             QStringLiteral("PORT"), QStringLiteral("EPRT"), QStringLiteral("SIZE"),
                             QStringLiteral("MDTM"), QStringLiteral("REST"), QStringLiteral("RETR"),
                             QStringLiteral("STOR"), QStringLiteral("LIST"), QStringLiteral("NLST"),
                             QStringLiteral("DELE"), QStringLiteral("NOOP"), QStringLiteral("ABOR"),
                             QStringLiteral("QUIT")};
        if (renames)
            commands << QStringLiteral("RNFR") << QStringLiteral("RNTO");
        // Another test may take the free port first: then vsftpd ends and
        // another one is tried.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const quint16 port = closedPort();
            const QString config = work.filePath(QStringLiteral("vsftpd.conf"));
            writeFile(config, (QStringLiteral("listen=YES\n"
                                              "listen_ipv6=NO\n"
                                              "listen_address=127.0.0.1\n"
                                              "listen_port=%1\n"
                                              "background=NO\n"
                                              "local_enable=NO\n"
                                              "anonymous_enable=YES\n"
                                              "no_anon_password=YES\n"
                                              "ftp_username=%2\n"
                                              "anon_root=%3\n"
                                              "write_enable=YES\n"
                                              "anon_upload_enable=YES\n"
                                              "anon_mkdir_write_enable=YES\n"
                                              "anon_other_write_enable=YES\n"
                                              "anon_world_readable_only=NO\n"
                                              "anon_umask=022\n"
                                              "secure_chroot_dir=%4\n"
                                              "seccomp_sandbox=NO\n"
                                              "isolate=NO\n"
                                              "isolate_network=NO\n"
                                              "xferlog_enable=NO\n"
                                              "syslog_enable=NO\n"
                                              "cmds_allowed=%5\n")
                                   .arg(port)
                                   .arg(QString::fromLatin1(kFtpUser), root.path(),
                                        work.filePath(QStringLiteral("empty")), commands.join(QLatin1Char(','))))
                                  .toUtf8());
            if (ftp.start(kVsftpd, {config}, false, port))
                return;
        }
        FAIL() << "vsftpd did not start: " << ftp.error().toStdString();
    }

    ConnectionSettings settings() const
    {
        ConnectionSettings s = settingsFor(ftp.port(), telnet.port());
        s.user = QStringLiteral("anonymous");
        return s;
    }
    QString disk2(const QString &name = {}) const { return root.filePath(QStringLiteral("DISK2/") + name); }
    QString local(const QString &name) const { return QDir(home.tmp()).filePath(name); }
    QString record() const { return work.filePath(QStringLiteral("record")); }

    // The receiver's set and a file of the user's own beside it, all
    // writable by the server's sessions.
    std::vector<FileImage> writeReceiverFolder(int seed)
    {
        for (const QString &name : QDir(disk2()).entryList(QDir::Files))
            QFile::remove(disk2(name));
        auto set = fixture::small();
        set.noiseSeed = seed;
        fixture::writeFileSet(disk2().toStdString(), set);
        writeFile(disk2(kUserFile), kUserBytes);
        std::vector<FileImage> files;
        for (const QString &name : QDir(disk2()).entryList(QDir::Files)) {
            QFile::setPermissions(disk2(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                   | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
            if (kSetFiles.contains(name))
                files.push_back({name, readFile(disk2(name))});
        }
        return files;
    }

    const QString kUserFile = QStringLiteral("all_channel.dat.kestrovan-old");
    const QByteArray kUserBytes = "the user's own file, named as a backup of the send would be";

    HomeFolder home;
    QTemporaryDir root;
    QTemporaryDir work;
    Peer ftp;
    Peer telnet;
    ReceiverLink link;
};

TEST_F(RealFtpServerTest, ReceivesAndSendsTheSetWhetherTheServerRenamesOrNot)
{
    for (const bool renames : {true, false}) {
        SCOPED_TRACE(renames ? "renames allowed" : "renames refused by the configuration");
        startServer(renames);
        const std::vector<FileImage> receivers = writeReceiverFolder(renames ? 3 : 4);
        QFile::remove(record());

        std::optional<ReceiveResult> received;
        QObject context;
        QObject::connect(&link, &ReceiverLink::receiveFinished, &context,
                         [&received](const ReceiveResult &r) { received = r; });
        QStringList messages;
        QObject::connect(&link, &ReceiverLink::message, &context,
                         [&messages](const LinkMessage &m) { messages << describe(m); });
        ASSERT_TRUE(link.receive(settings()));
        ASSERT_TRUE(waitUntil([&received] { return received.has_value(); }, 30000));
        EXPECT_TRUE(received->allArrived());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        for (const FileImage &file : receivers)
            EXPECT_EQ(readFile(local(file.name)), file.bytes) << file.name.toStdString();

        // Back with a change in every file.
        std::vector<FileImage> images;
        for (const FileImage &file : receivers) {
            QByteArray bytes = readFile(local(file.name));
            bytes[bytes.size() - 1] = static_cast<char>(bytes.back() ^ 0x5A);
            images.push_back({file.name, bytes});
        }
        std::optional<SendResult> sent;
        QObject::connect(&link, &ReceiverLink::sendFinished, &context, [&sent](const SendResult &r) { sent = r; });
        ASSERT_TRUE(link.send(settings(), images));
        ASSERT_TRUE(waitUntil([&sent] { return sent.has_value(); }, 30000));
        EXPECT_TRUE(sent->ok());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(sent->direct, !renames);
        for (const FileImage &image : images)
            EXPECT_EQ(readFile(disk2(image.name)), image.bytes) << image.name.toStdString();
        EXPECT_EQ(readFile(disk2(kUserFile)), kUserBytes);
        EXPECT_EQ(QDir(disk2()).entryList(QDir::Files),
                  (QStringList{QStringLiteral("all_channel.dat"), kUserFile, QStringLiteral("antenna_list.dat"),
                               QStringLiteral("DVBS.dat")}))
            << "nothing of the send's own is left";
        EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("before-send"))));
        EXPECT_TRUE(waitUntil([this] { return readFile(record()).contains("cmd=vfd_display -td210 REBOOT\n"); },
                              5000));
    }
}

} // namespace
} // namespace kestrovan
