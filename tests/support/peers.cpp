/*
 * Starts, watches and stops the local peer processes the link tests talk to: a Python FTP peer, a
 * scripted Python telnet peer, and busybox telnetd running a shell script written on the spot.
 * Each starter goes through Peer::start. That either reads the port the peer chose from its first
 * stdout line, or is handed a free port and polls it until the peer answers. The rest probes
 * whether the peers can run at all, builds settings and limits for the link code, and checks the
 * FTP log's date and time prefixes.
 */
#include "peers.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

namespace kestrovan::test {

namespace {
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kBusybox = QStringLiteral("/usr/bin/busybox");
const QString kPeers = QStringLiteral(KESTROVAN_PEERS_DIR);

bool acceptsConnections(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    const bool ok = socket.waitForConnected(200);
    socket.abort();
    return ok;
}
} // namespace

bool Peer::start(const QString &program, const QStringList &args, bool portFromStdout, quint16 port)
{
    process_ = std::make_unique<QProcess>();
    // Kept separate so stdout holds only the port line while stderr stays for error_.
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->setStandardInputFile(QProcess::nullDevice());
    // The peer goes with the test run, even when the run ends abruptly.
    process_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_->start(program, args);
    if (!process_->waitForStarted(5000)) {
        error_ = process_->errorString();
        return false;
    }
    if (portFromStdout) {
        // Waits until a whole line is there; it gives up when 5 s pass with no new output, and the
        // read below then yields nothing.
        while (!process_->canReadLine() && process_->waitForReadyRead(5000)) {
        }
        // Printed once it listens.
        port_ = static_cast<quint16>(process_->readLine().trimmed().toUInt());
        // A line that is no number, or no line at all, gives 0 and counts as failure.
        if (port_ != 0)
            return true;
    } else {
        // A peer given a port that another test has taken meanwhile ends at
        // once; the port only counts as ours while the process still runs.
        port_ = port;
        // Up to 50 rounds of 100 ms, plus the connect waits, ending early once the peer answers or
        // exits.
        for (int i = 0; i < 50 && process_->state() == QProcess::Running && !acceptsConnections(port_); ++i)
            QTest::qWait(100);
        // The short pause and second look catch a peer that exits just after something else
        // answered on its port.
        QTest::qWait(50);
        if (process_->state() == QProcess::Running && acceptsConnections(port_))
            return true;
    }
    error_ = QString::fromLocal8Bit(process_->readAllStandardError());
    stop();
    return false;
}

void Peer::stop()
{
    // Only a running process is killed, and it is given up to 5 s to end before the QProcess is
    // dropped.
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill(); // its own pid only
        process_->waitForFinished(5000);
    }
    process_.reset();
}

QString ftpPeerMissing()
{
    // Probed once per test run: the static keeps the first answer, so a failing probe is not
    // retried.
    static const QString why = [] {
        if (!QFileInfo(kPython).isExecutable())
            return QStringLiteral("no /usr/bin/python3");
        QProcess probe;
        probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
            return QStringLiteral("/usr/bin/python3 has no pyftpdlib (python3-pyftpdlib)");
        return QString();
    }();
    return why;
}

QString busyboxMissing()
{
    static const QString why = [] {
        if (!QFileInfo(kBusybox).isExecutable())
            return QStringLiteral("no /usr/bin/busybox (busybox-static)");
        QProcess probe;
        probe.start(kBusybox, {QStringLiteral("--list")});
        // The wait's outcome is not checked: a probe that hangs leaves no output and so reads as
        // having no telnetd.
        probe.waitForFinished(10000);
        if (!probe.readAllStandardOutput().split('\n').contains("telnetd"))
            return QStringLiteral("busybox has no telnetd");
        return QString();
    }();
    return why;
}

bool startFtpPeer(Peer &peer, const QString &root, const QString &fault, const QStringList &options)
{
    return peer.start(kPython,
                      QStringList{kPeers + QStringLiteral("/ftp_peer.py"), QStringLiteral("--root"), root,
                                  QStringLiteral("--fault"), fault}
                          + options,
                      true);
}

bool startScriptPeer(Peer &peer, const QString &mode, const QString &record, const QStringList &options)
{
    return peer.start(kPython,
                      QStringList{kPeers + QStringLiteral("/telnet_peer.py"), QStringLiteral("--mode"), mode,
                                  QStringLiteral("--record"), record}
                          + options,
                      true);
}

bool startTelnetd(Peer &peer, const QString &folder, const QString &record, const QString &user)
{
    const QString script = QDir(folder).filePath(QStringLiteral("shell.sh"));
    const QString banner = QDir(folder).filePath(QStringLiteral("banner"));
    writeFile(banner, {});
    // The script prompts like a login and appends the user line to the record. It rejects any
    // other user, or any password but azbox, after a second, and otherwise appends each command
    // line; both %1 take the record path.
    writeFile(script, QStringLiteral("#!/bin/sh\n"
                                     "printf 'AZBox\\r\\nlogin: '\n"
                                     "read -r user || exit 0\n"
                                     "printf 'Password: '\n"
                                     "stty -echo 2>/dev/null\n"
                                     "read -r pass || exit 0\n"
                                     "stty echo 2>/dev/null\n"
                                     "printf 'user=%s\\n' \"$user\" >> '%1'\n"
                                     "if [ \"$user\" != '%2' ] || [ \"$pass\" != azbox ]; then\n"
                                     "  printf '\\r\\nLogin incorrect\\r\\n'; sleep 1; exit 0\n"
                                     "fi\n"
                                     "printf '\\r\\n[~]$ '\n"
                                     "while read -r line; do\n"
                                     "  printf 'cmd=%s\\n' \"$line\" >> '%1'\n"
                                     "  printf '[~]$ '\n"
                                     "done\n")
                          .arg(record, user)
                          .toUtf8());
    // Owner read, write and execute only, so telnetd can run it as its login program.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Another test may take the free port before telnetd binds it: then
    // telnetd ends and another port is tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Nothing reserves this port until telnetd binds it, which is why start is given the port
        // and checks that the process still runs.
        const quint16 port = closedPort();
        if (peer.start(kBusybox,
                       {QStringLiteral("telnetd"), QStringLiteral("-F"), QStringLiteral("-K"), QStringLiteral("-p"),
                        QString::number(port), QStringLiteral("-b"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("-f"), banner, QStringLiteral("-l"), script},
                       false, port))
            return true;
    }
    return false;
}

quint16 closedPort()
{
    // Port 0 lets the system choose a free port; if listen fails, serverPort gives 0.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort(); // closed again when server goes
}

LinkLimits testLimits()
{
    // Every limit here is at most 2000 ms, so a test that runs into one ends within about two
    // seconds.
    LinkLimits limits;
    limits.connectMs = 2000;
    limits.stallMs = 1000;
    limits.answerMs = 1500;
    limits.pauseMs = 300;
    limits.closingCleanUpMs = 2000;
    return limits;
}

ConnectionSettings settingsFor(quint16 ftpPort, quint16 telnetPort)
{
    ConnectionSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.user = QStringLiteral("root");
    settings.password = QStringLiteral("azbox");
    settings.ftpPort = QString::number(ftpPort);
    settings.telnetPort = QString::number(telnetPort);
    settings.passive = true;
    return settings;
}

QStringList logEvents(const QString &logPath)
{
    const QString text = QString::fromUtf8(readFile(logPath));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The log uses CR LF, so the split leaves one empty piece after the last line; it is dropped
    // even when the check fails.
    EXPECT_TRUE(lines.last().isEmpty()) << "the log ends with CR LF";
    lines.removeLast();
    const QLocale locale = QLocale::system();
    const QString today = locale.toString(QDate::currentDate(), QLocale::ShortFormat) + QLatin1Char(' ');
    QStringList events;
    for (const QString &line : lines) {
        const auto arrow = line.indexOf(QStringLiteral(" -> "));
        EXPECT_GT(arrow, 0) << line.toStdString();
        EXPECT_TRUE(line.startsWith(today)) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1Char('\n'))) << line.toStdString();
        // The time is what lies between the date prefix and the arrow, and must parse in the same
        // locale's short form.
        const QString time = line.mid(today.size(), arrow - today.size());
        EXPECT_TRUE(locale.toTime(time, QLocale::ShortFormat).isValid()) << line.toStdString();
        // The event keeps the arrow itself: a line "date time -> X" yields " -> X".
        events << line.mid(arrow);
    }
    return events;
}

QString describe(const LinkMessage &message)
{
    return message.title + QLatin1Char('|') + message.text;
}

} // namespace kestrovan::test
