// A whole receive and send against each real FTP server of the distribution
// that is here: vsftpd, proftpd and pure-ftpd, each from a private
// configuration on 127.0.0.1 and a free port, serving a folder of the
// test's own, once as it comes (it renames) and once with renames refused
// by its own configuration, as a receiver's server may be set up. The
// reload goes to busybox telnetd.
//
// The Debian packages of these servers conflict with one another: one of
// them may be installed, the others unpacked from their packages into
// kUnpacked (scripts/setup.sh does so).
#include "tests/fixtures/fixture.h"
#include "tests/support/peers.h"

#include "link/receiver_link.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace kestrovan {
namespace {

using namespace test;

const QString kUnpacked = QStringLiteral("/opt/kestrovan-test-servers");

// The program at `path` (as its package installs it), installed or unpacked.
QString program(const char *path)
{
    for (const QString &prefix : {QString(), kUnpacked})
        if (const QString full = prefix + QString::fromLatin1(path); QFileInfo(full).isExecutable())
            return full;
    return {};
}

// What a server's configuration is made from.
struct Setup {
    QString root;   // the served folder, "/" of the sessions
    QString work;   // the configuration's own folder
    quint16 port = 0;
    bool renames = true;
};

// The login of the servers with users of their own, its password "azbox",
// mapped to nobody, as no user of the system needs to be made for it.
const QString kUser = QStringLiteral("azbox");
const char *const kPasswordHash = "$1$kestrova$4uT/cxJaa/AM16IwwraDQ0"; // crypt(3) of "azbox"

struct Nobody {
    QString user;
    QString group;
    uint uid = 0;
    uint gid = 0;
};

std::optional<Nobody> nobody()
{
    const passwd *pw = getpwnam("nobody");
    if (pw == nullptr)
        return std::nullopt;
    const group *gr = getgrgid(pw->pw_gid);
    if (gr == nullptr)
        return std::nullopt;
    return Nobody{QString::fromLocal8Bit(pw->pw_name), QString::fromLocal8Bit(gr->gr_name), pw->pw_uid, pw->pw_gid};
}

// vsftpd: its anonymous user, which its package makes, writes into the
// folder; without renames RNFR and RNTO are not among the commands it
// allows, and it answers them "550 Permission denied.".
const char *const kVsftpd = "/usr/sbin/vsftpd";

QString vsftpdMissing()
{
    if (program(kVsftpd).isEmpty())
        return QStringLiteral("no vsftpd (scripts/setup.sh installs it)");
    if (getpwnam("ftp") == nullptr)
        return QStringLiteral("no user \"ftp\" for vsftpd's anonymous sessions");
    return {};
}

std::optional<QStringList> vsftpdArguments(const Setup &s)
{
    QStringList commands = QStringLiteral("USER,PASS,SYST,FEAT,OPTS,PWD,XPWD,CWD,XCWD,CDUP,TYPE,MODE,STRU,PASV,EPSV,"
                                          "PORT,EPRT,SIZE,MDTM,REST,RETR,STOR,LIST,NLST,DELE,NOOP,ABOR,QUIT")
                               .split(QLatin1Char(','));
    if (s.renames)
        commands << QStringLiteral("RNFR") << QStringLiteral("RNTO");
    // An empty folder of its own that its sessions start in before the login.
    const QDir work(s.work);
    work.mkdir(QStringLiteral("empty"));
    QFile::setPermissions(work.filePath(QStringLiteral("empty")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                              | QFile::ReadOther | QFile::ExeOther);
    const QString config = work.filePath(QStringLiteral("vsftpd.conf"));
    writeFile(config, (QStringLiteral("listen=YES\n"
                                      "listen_ipv6=NO\n"
                                      "listen_address=127.0.0.1\n"
                                      "listen_port=%1\n"
                                      "background=NO\n"
                                      "local_enable=NO\n"
                                      "anonymous_enable=YES\n"
                                      "no_anon_password=YES\n"
                                      "ftp_username=ftp\n"
                                      "anon_root=%2\n"
                                      "write_enable=YES\n"
                                      "anon_upload_enable=YES\n"
                                      "anon_mkdir_write_enable=YES\n"
                                      "anon_other_write_enable=YES\n"
                                      "anon_world_readable_only=NO\n"
                                      "anon_umask=022\n"
                                      "secure_chroot_dir=%3\n"
                                      "seccomp_sandbox=NO\n"
                                      "isolate=NO\n"
                                      "isolate_network=NO\n"
                                      "xferlog_enable=NO\n"
                                      "syslog_enable=NO\n"
                                      "cmds_allowed=%4\n")
                           .arg(s.port)
                           .arg(s.root, work.filePath(QStringLiteral("empty")), commands.join(QLatin1Char(','))))
                          .toUtf8());
    return QStringList{config};
}

// proftpd: its user comes from a passwd file of its own; without renames
// `<Limit RNFR RNTO> DenyAll` answers RNFR "550 <path>: Operation not
// permitted".
const char *const kProftpd = "/usr/sbin/proftpd";

QString proftpdMissing()
{
    if (program(kProftpd).isEmpty())
        return QStringLiteral("no proftpd (proftpd-core; scripts/setup.sh unpacks it)");
    if (!nobody())
        return QStringLiteral("no user \"nobody\" for proftpd's sessions");
    return {};
}

std::optional<QStringList> proftpdArguments(const Setup &s)
{
    const Nobody user = *nobody();
    const QDir work(s.work);
    const QString passwd = work.filePath(QStringLiteral("proftpd.passwd"));
    const QString groups = work.filePath(QStringLiteral("proftpd.group"));
    writeFile(passwd, (kUser + QStringLiteral(":%1:%2:%3::%4:/bin/sh\n")
                                   .arg(QString::fromLatin1(kPasswordHash))
                                   .arg(user.uid)
                                   .arg(user.gid)
                                   .arg(s.root))
                          .toUtf8());
    writeFile(groups, (user.group + QStringLiteral(":x:%1:\n").arg(user.gid)).toUtf8());
    // It reads no file that others may read.
    for (const QString &file : {passwd, groups})
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString config = work.filePath(QStringLiteral("proftpd.conf"));
    writeFile(config, (QStringLiteral("ServerType standalone\n"
                                      "DefaultServer on\n"
                                      "Port %1\n"
                                      "DefaultAddress 127.0.0.1\n"
                                      "SocketBindTight on\n"
                                      "UseIPv6 off\n"
                                      "User %2\n"
                                      "Group %3\n"
                                      "PidFile %4/proftpd.pid\n"
                                      "ScoreboardFile %4/proftpd.scoreboard\n"
                                      "DelayEngine off\n"
                                      "WtmpLog off\n"
                                      "TransferLog none\n"
                                      "UseReverseDNS off\n"
                                      "UseFtpUsers off\n"
                                      "RequireValidShell off\n"
                                      "AuthOrder mod_auth_file.c\n"
                                      "AuthUserFile %5\n"
                                      "AuthGroupFile %6\n"
                                      "DefaultRoot ~\n"
                                      "Umask 022\n"
                                      "AllowOverwrite on\n"
                                      "<IfModule mod_ctrls.c>\n"
                                      "  ControlsEngine off\n"
                                      "</IfModule>\n")
                           .arg(s.port)
                           .arg(user.user, user.group, s.work, passwd, groups)
                       + (s.renames ? QString() : QStringLiteral("<Limit RNFR RNTO>\n  DenyAll\n</Limit>\n")))
                          .toUtf8());
    return QStringList{QStringLiteral("-n"), QStringLiteral("-q"), QStringLiteral("-c"), config};
}

// pure-ftpd: its user comes from a PureDB of its own; started with -G it
// answers RNFR "550 Rename/move failure".
const char *const kPureFtpd = "/usr/sbin/pure-ftpd";
const char *const kPurePw = "/usr/bin/pure-pw";

QString pureFtpdMissing()
{
    if (program(kPureFtpd).isEmpty() || program(kPurePw).isEmpty())
        return QStringLiteral("no pure-ftpd (scripts/setup.sh unpacks it)");
    if (!nobody())
        return QStringLiteral("no user \"nobody\" for pure-ftpd's sessions");
    return {};
}

std::optional<QStringList> pureFtpdArguments(const Setup &s)
{
    const Nobody user = *nobody();
    const QDir work(s.work);
    const QString passwd = work.filePath(QStringLiteral("pureftpd.passwd"));
    const QString db = work.filePath(QStringLiteral("pureftpd.pdb"));
    // The home ending in "/./" is the folder the user is shut in.
    writeFile(passwd, (kUser + QStringLiteral(":%1:%2:%3::%4/./::::::::::::\n")
                                   .arg(QString::fromLatin1(kPasswordHash))
                                   .arg(user.uid)
                                   .arg(user.gid)
                                   .arg(s.root))
                          .toUtf8());
    QProcess mkdb;
    mkdb.start(program(kPurePw), {QStringLiteral("mkdb"), db, QStringLiteral("-f"), passwd});
    if (!mkdb.waitForFinished(10000) || mkdb.exitStatus() != QProcess::NormalExit || mkdb.exitCode() != 0)
        return std::nullopt;
    QStringList args{QStringLiteral("-S"),
                     QStringLiteral("127.0.0.1,") + QString::number(s.port),
                     QStringLiteral("-l"),
                     QStringLiteral("puredb:") + db,
                     QStringLiteral("-E"),
                     QStringLiteral("-A"),
                     QStringLiteral("-H"),
                     QStringLiteral("-f"),
                     QStringLiteral("none"),
                     QStringLiteral("-g"),
                     work.filePath(QStringLiteral("pure-ftpd.pid"))};
    if (!s.renames)
        args << QStringLiteral("-G");
    return args;
}

struct FtpServer {
    const char *name;
    const char *path;
    QString (*missing)();
    // Writes the configuration into the setup's folder; the program's arguments.
    std::optional<QStringList> (*arguments)(const Setup &);
    // Only anonymous sessions: a wrong login is another user's name, as no
    // password is checked.
    bool anonymousOnly;
};

void PrintTo(const FtpServer &server, std::ostream *out) { *out << server.name; }

const FtpServer kServers[] = {
    {"vsftpd", kVsftpd, vsftpdMissing, vsftpdArguments, true},
    {"proftpd", kProftpd, proftpdMissing, proftpdArguments, false},
    {"pure_ftpd", kPureFtpd, pureFtpdMissing, pureFtpdArguments, false},
};

const QStringList kSetFiles{QStringLiteral("DVBS.dat"), QStringLiteral("antenna_list.dat"),
                            QStringLiteral("all_channel.dat")};

// The user's own files beside the set, two of them named as the send's
// temporary file and backup would be.
const std::vector<FileImage> kUserFiles{
    {QStringLiteral("DVBS.dat.old"), "the user's own copy of DVBS.dat"},
    {QStringLiteral("all_channel.dat.part"), "the user's own part of a channel list"},
    {QStringLiteral("antenna_list.dat.kestrovan-part"), "the user's own file, named as a temporary file of the send"},
    {QStringLiteral("all_channel.dat.kestrovan-old"), "the user's own file, named as a backup of the send"},
};

class RealFtpServerTest : public ::testing::TestWithParam<FtpServer> {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << GetParam().name << " needs root to start its sessions";
        if (const QString why = GetParam().missing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        if (const QString why = busyboxMissing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        link.setLimits(testLimits());
        // The served root is not writable by the sessions (vsftpd refuses
        // that); "/DISK2" is.
        QDir(root.path()).mkdir(QStringLiteral("DISK2"));
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(root.path(), open);
        QFile::setPermissions(disk2(), open | QFile::WriteGroup | QFile::WriteOther);
        // The reload logs in as the FTP sessions do.
        ASSERT_TRUE(startTelnetd(telnet, work.path(), record(), login())) << telnet.error().toStdString();
    }

    void startServer(bool renames)
    {
        ftp.stop();
        const FtpServer &server = GetParam();
        // Another test may take the free port first: then the server ends
        // and another one is tried.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const quint16 port = closedPort();
            const std::optional<QStringList> args = server.arguments({root.path(), work.path(), port, renames});
            ASSERT_TRUE(args.has_value()) << "no configuration for " << server.name;
            if (ftp.start(program(server.path), *args, false, port))
                return;
        }
        FAIL() << server.name << " did not start: " << ftp.error().toStdString();
    }

    static QString login() { return GetParam().anonymousOnly ? QStringLiteral("anonymous") : kUser; }
    ConnectionSettings settings() const
    {
        ConnectionSettings s = settingsFor(ftp.port(), telnet.port());
        s.user = login();
        return s;
    }
    ConnectionSettings wrongLogin() const
    {
        ConnectionSettings s = settings();
        if (GetParam().anonymousOnly)
            s.user = QStringLiteral("root");
        else
            s.password = QStringLiteral("wrong");
        return s;
    }
    QString disk2(const QString &name = {}) const { return root.filePath(QStringLiteral("DISK2/") + name); }
    QString local(const QString &name) const { return QDir(home.tmp()).filePath(name); }
    QString record() const { return work.filePath(QStringLiteral("record")); }
    // Everything in the receiver's folder, hidden files too.
    QStringList receiverFolder() const
    {
        return QDir(disk2()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // The receiver's set and the user's own files beside it, all writable
    // by the server's sessions; the set as it is there.
    std::vector<FileImage> writeReceiverFolder(int seed)
    {
        for (const QString &name : receiverFolder())
            QFile::remove(disk2(name));
        auto set = fixture::small();
        set.noiseSeed = seed;
        fixture::writeFileSet(disk2().toStdString(), set);
        for (const FileImage &file : kUserFiles)
            writeFile(disk2(file.name), file.bytes);
        for (const QString &name : receiverFolder())
            QFile::setPermissions(disk2(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                   | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
        std::vector<FileImage> files;
        for (const QString &name : kSetFiles)
            files.push_back({name, readFile(disk2(name))});
        return files;
    }

    // The file lines of the session log, in order.
    QStringList transferLines() const
    {
        QStringList lines = logEvents(local(QStringLiteral("FTPLog.txt")));
        lines.removeAll(QStringLiteral(" -> Session Start"));
        lines.removeAll(QStringLiteral(" -> Session Close"));
        return lines;
    }
    QString downloaded(const QString &name, const QString &folder = {}) const
    {
        return QStringLiteral(" -> Remote Filename: /DISK2/") + name + QStringLiteral(" DOWNLOADED to ")
               + QDir::toNativeSeparators(local(folder + name));
    }
    QString uploaded(const QString &name, const QString &remote) const
    {
        return QStringLiteral(" -> Local Filename: ") + QDir::toNativeSeparators(local(name))
               + QStringLiteral(" UPLOADED to /DISK2/") + remote;
    }
    static QString renamed(const QString &from, const QString &to)
    {
        return QStringLiteral(" -> Remote Filename: /DISK2/") + from + QStringLiteral(" RENAMED to /DISK2/") + to;
    }
    static QString deleted(const QString &name)
    {
        return QStringLiteral(" -> Remote Filename: /DISK2/") + name + QStringLiteral(" DELETED");
    }

    // What the receive and the send write into the session log. The
    // user's files hold the first temporary name of antenna_list.dat and
    // the first backup name of all_channel.dat: the next free ones are taken.
    QStringList expectedLog(bool renames) const
    {
        const QString dvbs = QStringLiteral("DVBS.dat"), antenna = QStringLiteral("antenna_list.dat"),
                      channels = QStringLiteral("all_channel.dat");
        const QStringList parts{QStringLiteral("DVBS.dat.kestrovan-part"),
                                QStringLiteral("antenna_list.dat.kestrovan-part-2"),
                                QStringLiteral("all_channel.dat.kestrovan-part")};
        QStringList lines{downloaded(channels),       downloaded(antenna),          downloaded(dvbs),
                          uploaded(dvbs, parts[0]),   uploaded(antenna, parts[1]), uploaded(channels, parts[2])};
        if (renames) {
            const QStringList backups{QStringLiteral("DVBS.dat.kestrovan-old"),
                                      QStringLiteral("antenna_list.dat.kestrovan-old"),
                                      QStringLiteral("all_channel.dat.kestrovan-old-2")};
            for (int i = 0; i < 3; ++i)
                lines << renamed(kSetFiles[i], backups[i]) << renamed(parts[i], kSetFiles[i]);
            for (const QString &backup : backups)
                lines << deleted(backup);
            return lines;
        }
        // Only the line that the server does not rename tells of it: no failure.
        lines << QStringLiteral(" -> Rename refused by the server: the files are uploaded directly");
        for (const QString &part : parts)
            lines << deleted(part);
        for (const QString &name : kSetFiles)
            lines << downloaded(name, QStringLiteral("before-send/"));
        for (const QString &name : kSetFiles)
            lines << uploaded(name, name);
        return lines;
    }

    HomeFolder home;
    QTemporaryDir root;
    QTemporaryDir work;
    Peer ftp;
    Peer telnet;
    ReceiverLink link;
};

TEST_P(RealFtpServerTest, ReceivesAndSendsTheSetWhetherTheServerRenamesOrNot)
{
    QObject context;
    QStringList messages;
    QObject::connect(&link, &ReceiverLink::message, &context,
                     [&messages](const LinkMessage &m) { messages << describe(m); });
    std::optional<ReceiveResult> received;
    QObject::connect(&link, &ReceiverLink::receiveFinished, &context,
                     [&received](const ReceiveResult &r) { received = r; });
    std::optional<SendResult> sent;
    QObject::connect(&link, &ReceiverLink::sendFinished, &context, [&sent](const SendResult &r) { sent = r; });

    for (const bool renames : {true, false}) {
        SCOPED_TRACE(renames ? "renames allowed" : "renames refused by the configuration");
        startServer(renames);
        if (HasFatalFailure())
            return;
        const std::vector<FileImage> receivers = writeReceiverFolder(renames ? 3 : 4);
        QFile::remove(record());
        QFile::remove(local(QStringLiteral("FTPLog.txt")));
        messages.clear();
        received.reset();
        sent.reset();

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
        ASSERT_TRUE(link.send(settings(), images));
        ASSERT_TRUE(waitUntil([&sent] { return sent.has_value(); }, 30000));
        EXPECT_TRUE(sent->ok());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(sent->direct, !renames);
        for (const FileImage &image : images)
            EXPECT_EQ(readFile(disk2(image.name)), image.bytes) << image.name.toStdString();
        for (const FileImage &file : kUserFiles)
            EXPECT_EQ(readFile(disk2(file.name)), file.bytes) << file.name.toStdString();
        QStringList expected = kSetFiles;
        for (const FileImage &file : kUserFiles)
            expected << file.name;
        expected.sort();
        EXPECT_EQ(receiverFolder(), expected) << "nothing of the send's own is left";
        EXPECT_EQ(transferLines(), expectedLog(renames));
        EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("before-send"))));
        EXPECT_TRUE(waitUntil([this] { return readFile(record()).contains("cmd=vfd_display -td210 REBOOT\n"); },
                              5000));
    }

    // A wrong login is one message, and the receiver keeps its folder. A
    // server may answer it only after a pause of some seconds (pure-ftpd
    // does): the login gets the time it has outside the tests.
    link.setLimits(LinkLimits{});
    const QStringList before = receiverFolder();
    std::vector<FileImage> held;
    for (const QString &name : before)
        held.push_back({name, readFile(disk2(name))});
    messages.clear();
    received.reset();
    ASSERT_TRUE(link.receive(wrongLogin()));
    ASSERT_TRUE(waitUntil([&received] { return received.has_value(); }, 60000));
    EXPECT_FALSE(received->allArrived());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error|Invalid username or password")});
    messages.clear();
    sent.reset();
    std::vector<FileImage> images;
    for (const QString &name : kSetFiles)
        images.push_back({name, "not to arrive"});
    ASSERT_TRUE(link.send(wrongLogin(), images));
    ASSERT_TRUE(waitUntil([&sent] { return sent.has_value(); }, 60000));
    EXPECT_FALSE(sent->ok());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error|Invalid username or password\r\n\r\n")
                                    + sendtext::kUnchanged});
    EXPECT_EQ(receiverFolder(), before);
    for (const FileImage &file : held)
        EXPECT_EQ(readFile(disk2(file.name)), file.bytes) << file.name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, RealFtpServerTest, ::testing::ValuesIn(kServers),
                         [](const ::testing::TestParamInfo<FtpServer> &info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrovan
