/*
 * Runs one Telnet exchange with the receiver as a step machine on a single QTcpSocket. begin
 * checks the settings, resets the console, search, mask and decoder, and connects under the
 * connect time limit. onConnected either ends a connection test or waits for the login prompt.
 * Every arrival passes through the decoder and consoleChars to the search and the mask, then
 * advance moves step_ on what was found, and sendLine restarts the search and the answer limit for
 * each line sent. end is the one way out: it closes the socket, returns step_ to Idle and emits
 * finished.
 */
#include "telnet_session.h"

#include "text/name_text.h"

#include <QTcpSocket>

namespace kestrovan {

namespace {

QByteArray singleByte(const QString &text)
{
    return nameByteArray(withoutControls(text));
}

// The most the socket holds unread, and the most one arrival takes in: a
// peer that sends faster than this is read at this pace.
constexpr qint64 kArrivalBytes = 64 * 1024;

} // namespace

TelnetSession::TelnetSession(QObject *parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TelnetSession::onTimeout);
}

TelnetSession::~TelnetSession()
{
    // Disconnected first so that whatever abort signals does not call back into a session being
    // destroyed; the socket is this object's child.
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
}

bool TelnetSession::reload(const ConnectionSettings &settings) { return begin(TelnetAction::Reload, settings); }

bool TelnetSession::testConnection(const ConnectionSettings &settings)
{
    return begin(TelnetAction::TestConnection, settings);
}

bool TelnetSession::testLogin(const ConnectionSettings &settings) { return begin(TelnetAction::TestLogin, settings); }

namespace {
QString hostText(const ConnectionSettings &settings)
{
    // The port is put as typed, without a space: host "box" and port "23" give "box (port23)" and
    // two CR LF.
    return settings.host + QStringLiteral(" (port") + settings.telnetPort + QStringLiteral(")\r\n\r\n");
}
} // namespace

LinkMessage TelnetSession::success() const
{
    return {LinkMessage::Icon::Information, QStringLiteral("Information"),
            telnettext::kConnected + hostText(settings_)};
}

LinkMessage TelnetSession::failure(const QString &lead) const
{
    return {LinkMessage::Icon::Critical, QStringLiteral("Failure"), lead + hostText(settings_)};
}

bool TelnetSession::begin(TelnetAction action, const ConnectionSettings &settings)
{
    if (step_ != Step::Idle)
        return false;
    action_ = action;
    settings_ = cleanSettings(settings);
    step_ = Step::Starting;
    // Emitted before the settings check, so the refusal path too is paired with the
    // busyChanged(false) that end emits.
    emit busyChanged(true);

    const auto refusal = telnetSettingsProblem(settings_, action != TelnetAction::TestConnection);
    if (refusal) {
        // Reported later, like every other outcome.
        QTimer::singleShot(0, this, [this, refusal] { end(TelnetOutcome::InvalidSettings, refusal); });
        return true;
    }

    console_.clear();
    emit consoleCleared();
    search_.start({});
    mask_ = PasswordMask();
    decoder_ = TelnetDecoder();

    socket_ = new QTcpSocket(this);
    // A full read buffer makes the socket stop reading from the network, which is what paces a
    // fast peer.
    socket_->setReadBufferSize(kArrivalBytes);
    connect(socket_, &QTcpSocket::connected, this, &TelnetSession::onConnected);
    connect(socket_, &QTcpSocket::readyRead, this, &TelnetSession::onReadyRead);
    connect(socket_, &QTcpSocket::errorOccurred, this, &TelnetSession::onSocketError);
    // A close by the peer is handled like an error; whichever of the two signals comes second
    // finds the session already ended.
    connect(socket_, &QTcpSocket::disconnected, this, &TelnetSession::onSocketError);
    step_ = Step::Connecting;
    emit statusText(telnettext::kConnecting);
    timer_.start(limits_.connectMs);
    socket_->connectToHost(settings_.host, *portNumber(settings_.telnetPort));
    return true;
}

void TelnetSession::onConnected()
{
    if (action_ == TelnetAction::TestConnection) {
        end(TelnetOutcome::Done, success());
        return;
    }
    step_ = Step::WaitLogin;
    search_.start({telnettext::kLoginPrompt});
    timer_.start(limits_.answerMs);
}

void TelnetSession::onReadyRead()
{
    readArrivals();
}

void TelnetSession::readArrivals()
{
    // Each read is one arrival, as the socket gives it, never more than
    // kArrivalBytes: the window gets its turn between two.
    while (socket_ && socket_->bytesAvailable() > 0)
        received(socket_->read(kArrivalBytes));
}

void TelnetSession::onSocketError()
{
    if (!socket_ || step_ == Step::Idle)
        return;
    // What arrived just before the end still counts ("Login incorrect").
    readArrivals();
    // The text just read may itself have ended the session, for instance with "Login incorrect" or
    // the prompt.
    if (step_ == Step::Idle)
        return;
    if (step_ == Step::Connecting)
        end(TelnetOutcome::ConnectFailed, failure(telnettext::kNoConnection));
    else
        end(TelnetOutcome::ConnectionLost, failure(telnettext::kConnectionClosed));
}

void TelnetSession::onTimeout()
{
    // Starting is left out: that step only belongs to refused settings, whose zero-delay end is
    // already queued.
    if (step_ == Step::Connecting)
        end(TelnetOutcome::ConnectFailed, failure(telnettext::kNoConnection));
    else if (step_ != Step::Idle && step_ != Step::Starting)
        end(TelnetOutcome::NoAnswer, failure(telnettext::kNoAnswer));
}

void TelnetSession::received(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    // The search gets the characters unmasked and the mask gets them for display; advance runs
    // last, so a prompt in this very arrival is acted on at once.
    const QString chars = consoleChars(decoder_.feed(bytes));
    search_.feed(chars);
    show(mask_.feed(chars));
    advance();
}

void TelnetSession::advance()
{
    using namespace telnettext;
    switch (step_) {
    case Step::WaitLogin:
        if (search_.found(kLoginPrompt)) {
            emit statusText(kLogin);
            sendLine(singleByte(settings_.user) + '\n', Step::WaitPassword);
        }
        break;
    case Step::WaitPassword:
        // A receiver may log in without asking for a password.
        if (search_.found(settings_.prompt)) {
            loggedIn();
        } else if (search_.found(kLoginIncorrect)) {
            refuseLogin();
        } else if (search_.found(kPasswordPrompt)) {
            // What the receiver echoes from now on is shown masked.
            mask_.setPassword(settings_.password);
            sendLine(singleByte(settings_.password) + '\n', Step::WaitVerdict);
        }
        break;
    case Step::WaitVerdict:
        if (search_.found(kLoginIncorrect))
            refuseLogin();
        else if (search_.found(settings_.prompt))
            loggedIn();
        break;
    case Step::WaitCommandPrompt:
        if (search_.found(settings_.prompt))
            end(TelnetOutcome::Done);
        break;
    default:
        break;
    }
}

void TelnetSession::sendLine(const QByteArray &line, Step next)
{
    using namespace telnettext;
    // Each line sent starts a fresh search with all four texts, so nothing received before it
    // counts, and a fresh answer limit.
    search_.start({kLoginPrompt, kPasswordPrompt, kLoginIncorrect, settings_.prompt});
    step_ = next;
    socket_->write(line);
    timer_.start(limits_.answerMs);
}

void TelnetSession::refuseLogin()
{
    end(TelnetOutcome::LoginRefused,
        LinkMessage{LinkMessage::Icon::Critical, QStringLiteral("Failure"),
                    telnettext::kLoginRefused + settings_.user + QStringLiteral("\r\n\r\n")});
}

void TelnetSession::loggedIn()
{
    if (action_ == TelnetAction::TestLogin) {
        end(TelnetOutcome::Done, success());
        return;
    }
    emit statusText(telnettext::kReload);
    sendLine(telnettext::kReloadCommand, Step::WaitCommandPrompt);
    emit statusText(telnettext::kSuccess);
}

void TelnetSession::end(TelnetOutcome outcome, std::optional<LinkMessage> message)
{
    // A second call, as from both the error and the disconnected signal, does nothing.
    if (step_ == Step::Idle)
        return;
    timer_.stop();
    show(mask_.flush());
    if (socket_) {
        // Disconnected first so abort does not re-enter onSocketError; deleteLater because end may
        // run inside one of this socket's signals.
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    step_ = Step::Idle;
    emit statusClosed();
    if (message)
        emit this->message(*message);
    emit busyChanged(false);
    emit finished({action_, outcome, message});
}

void TelnetSession::show(const QStringList &arrivals)
{
    for (const QString &arrival : arrivals) {
        const QString text = arrivalText(arrival);
        // Example: with 19,990 characters held, an arrival text of 20 would make 20,010, so the
        // console is emptied first; arrivalText keeps each text within kConsoleRoom, so it then
        // fits.
        if (console_.size() >= kConsoleRoom || console_.size() + text.size() > kConsoleRoom) {
            console_.clear();
            emit consoleCleared();
        }
        console_ += text;
        emit consoleText(text);
    }
}

} // namespace kestrovan
