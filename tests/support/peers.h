// The peers the link tests talk to: real servers on 127.0.0.1, each on a
// port of its own, so that test cases run side by side.
#pragma once

#include "link/connection.h"
#include "link/link_message.h"
#include "tests/support/qt_helpers.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace kestrovan::test {

// A peer process on 127.0.0.1, stopped by its pid when it goes.
class Peer {
public:
    ~Peer() { stop(); }
    // Starts the program; when the peer picks its own port, it prints it
    // first on stdout (portFromStdout), else it is given `port`.
    bool start(const QString &program, const QStringList &args, bool portFromStdout, quint16 port = 0);
    void stop();
    quint16 port() const { return port_; }
    QString error() const { return error_; }

private:
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
    QString error_;
};

// Why a peer cannot run here, or an empty text.
QString ftpPeerMissing();
QString busyboxMissing();

// The FTP peer serving root; fault and the further options as
// tests/peers/ftp_peer.py takes them.
bool startFtpPeer(Peer &peer, const QString &root, const QString &fault = QStringLiteral("none"),
                  const QStringList &options = {});
// The scripted shell in the given mode, recording into `record`, with the
// further options tests/peers/telnet_peer.py takes.
bool startScriptPeer(Peer &peer, const QString &mode, const QString &record, const QStringList &options = {});
// busybox telnetd running a scripted login and shell that records the user
// and each command line into `record`. Its user is `user` ("root" unless
// told), password "azbox".
bool startTelnetd(Peer &peer, const QString &folder, const QString &record,
                  const QString &user = QStringLiteral("root"));

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort();

// Short limits for the tests.
LinkLimits testLimits();
// Settings for the peers above: root / azbox on 127.0.0.1.
ConnectionSettings settingsFor(quint16 ftpPort, quint16 telnetPort = 0);

// The lines of FTPLog.txt with the date and time in front taken off; fails
// the test when a line does not begin with them.
QStringList logEvents(const QString &logPath);

QString describe(const LinkMessage &message);

} // namespace kestrovan::test
