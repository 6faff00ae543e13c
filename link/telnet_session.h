// The Telnet session with the receiver's shell: the reload after a send, and
// the two tests of the "Options" tab. Event-driven on one QTcpSocket; every
// wait has a time limit and the socket is closed on every way out.
#pragma once

#include "connection.h"
#include "link_message.h"
#include "telnet_text.h"

#include <QObject>
#include <QTimer>

#include <optional>

class QTcpSocket;

namespace kestrovan {

enum class TelnetAction {
    Reload,         // log in, send the reload command, wait for the prompt
    TestConnection, // "Test IP Connection": connect only
    TestLogin,      // "Test Username / Pass.": connect and log in, no command
};

enum class TelnetOutcome {
    Done,
    InvalidSettings, // a port or prompt that cannot be used; nothing was tried
    ConnectFailed,   // refused, unreachable, unknown host, or no connection in time
    LoginRefused,    // the receiver answered "Login incorrect"
    NoAnswer,        // the receiver did not show what was waited for in time
    ConnectionLost,  // the receiver closed the connection before the end
};

struct TelnetResult {
    TelnetAction action = TelnetAction::Reload;
    TelnetOutcome outcome = TelnetOutcome::Done;
    std::optional<LinkMessage> message; // what to show, if anything
    bool ok() const { return outcome == TelnetOutcome::Done; }
};

namespace telnettext {
inline const QString kConnecting = QStringLiteral("Conecting...");
inline const QString kLogin = QStringLiteral("Login...");
inline const QString kReload = QStringLiteral("Reload...");
inline const QString kSuccess = QStringLiteral("Success.");
inline const QByteArray kReloadCommand = QByteArrayLiteral("vfd_display -td210 REBOOT\r\n");
inline const QString kLoginPrompt = QStringLiteral("login:");
inline const QString kPasswordPrompt = QStringLiteral("Password:");
inline const QString kLoginIncorrect = QStringLiteral("Login incorrect");
// The messages name the host and the port as typed: each lead below is
// followed by "<host> (port<port>)" and two CR LF.
inline const QString kConnected = QStringLiteral("Successfully connected to the AZBox on IP address ");
inline const QString kNoConnection = QStringLiteral("Could not open connection to the host - IP address ");
inline const QString kNoAnswer = QStringLiteral("No answer from the host - IP address ");
inline const QString kConnectionClosed = QStringLiteral("Connection closed by the host - IP address ");
// Followed by the user name and two CR LF; the password is never shown.
inline const QString kLoginRefused = QStringLiteral("Login incorrect - Username : ");
} // namespace telnettext

class TelnetSession : public QObject {
    Q_OBJECT
public:
    explicit TelnetSession(QObject *parent = nullptr);
    ~TelnetSession() override;

    void setLimits(const LinkLimits &limits) { limits_ = limits; }

    // Each starts a session and returns true, or returns false and starts
    // nothing while a session runs. The outcome always comes later, through
    // finished().
    bool reload(const ConnectionSettings &settings);
    bool testConnection(const ConnectionSettings &settings);
    bool testLogin(const ConnectionSettings &settings);

    bool isBusy() const { return step_ != Step::Idle; }
    // The console: the lines received in the last session, each ended by CR
    // LF; never more than kConsoleRoom characters.
    QString console() const { return console_; }
    // What the session holds of the received text: the console, the end of
    // the text kept for the prompt search and the text that waits to be
    // masked. It stays bounded however much a peer sends.
    qsizetype heldChars() const { return console_.size() + search_.keptChars() + mask_.heldChars(); }

signals:
    void busyChanged(bool busy);
    // "Conecting...", "Login...", "Reload...", "Success."
    void statusText(const QString &text);
    // The session is over: the status window goes.
    void statusClosed();
    void consoleCleared();
    // More console text: the lines of one arrival, each ended by CR LF,
    // shown in green (0x00FF00); at most kConsoleRoom characters.
    void consoleText(const QString &lines);
    // Emitted before finished() when the session has something to tell.
    void message(const kestrovan::LinkMessage &message);
    void finished(const kestrovan::TelnetResult &result);

private:
    enum class Step { Idle, Starting, Connecting, WaitLogin, WaitPassword, WaitVerdict, WaitCommandPrompt };

    bool begin(TelnetAction action, const ConnectionSettings &settings);
    void onConnected();
    void onReadyRead();
    void readArrivals();
    void onSocketError();
    void onTimeout();
    void received(const QByteArray &bytes);
    void advance();
    void sendLine(const QByteArray &line, Step next);
    void loggedIn();
    void refuseLogin();
    void end(TelnetOutcome outcome, std::optional<LinkMessage> message = std::nullopt);
    void show(const QStringList &arrivals);
    LinkMessage success() const;
    LinkMessage failure(const QString &lead) const;

    LinkLimits limits_;
    ConnectionSettings settings_;
    TelnetAction action_ = TelnetAction::Reload;
    Step step_ = Step::Idle;
    QTcpSocket *socket_ = nullptr;
    QTimer timer_;
    TelnetDecoder decoder_;
    QString console_;
    // The prompts, sought in what arrived since the last line was sent, as
    // it arrived: the password is masked only in what the console shows.
    StreamSearch search_;
    PasswordMask mask_;
};

} // namespace kestrovan
