#include "telnet_session.h"

#include "core/names.h"

#include <QTcpSocket>

namespace kestrovan {

namespace {

QByteArray singleByte(const QString &text)
{
    return QByteArray::fromStdString(encodeName(text.toStdU16String()));
}

constexpr qsizetype kConsoleRoom = 20000; // the console is emptied beyond this
constexpr qsizetype kSearchKeep = 4096;   // of the text sought, while nothing is held

} // namespace

TelnetSession::TelnetSession(QObject *parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TelnetSession::onTimeout);
}

TelnetSession::~TelnetSession()
{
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
    settings_ = settings;
    step_ = Step::Starting;
    emit busyChanged(true);

    const auto refusal = telnetSettingsProblem(settings, action != TelnetAction::TestConnection);
    if (refusal) {
        // Reported later, like every other outcome.
        QTimer::singleShot(0, this, [this, refusal] { end(TelnetOutcome::InvalidSettings, refusal); });
        return true;
    }

    console_.clear();
    emit consoleCleared();
    received_.clear();
    heldSizes_.clear();
    holding_ = false;
    decoder_ = TelnetDecoder();

    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::connected, this, &TelnetSession::onConnected);
    connect(socket_, &QTcpSocket::readyRead, this, &TelnetSession::onReadyRead);
    connect(socket_, &QTcpSocket::errorOccurred, this, &TelnetSession::onSocketError);
    connect(socket_, &QTcpSocket::disconnected, this, &TelnetSession::onSocketError);
    step_ = Step::Connecting;
    emit statusText(telnettext::kConnecting);
    timer_.start(limits_.connectMs);
    socket_->connectToHost(settings.host, *portNumber(settings.telnetPort));
    return true;
}

void TelnetSession::onConnected()
{
    if (action_ == TelnetAction::TestConnection) {
        end(TelnetOutcome::Done, success());
        return;
    }
    step_ = Step::WaitLogin;
    timer_.start(limits_.answerMs);
}

void TelnetSession::onReadyRead()
{
    if (socket_)
        received(socket_->readAll());
}

void TelnetSession::onSocketError()
{
    if (!socket_ || step_ == Step::Idle)
        return;
    // What arrived just before the end still counts ("Login incorrect").
    const QByteArray last = socket_->readAll();
    if (!last.isEmpty())
        received(last);
    if (step_ == Step::Idle)
        return;
    if (step_ == Step::Connecting)
        end(TelnetOutcome::ConnectFailed, failure(telnettext::kNoConnection));
    else
        end(TelnetOutcome::ConnectionLost, failure(telnettext::kConnectionClosed));
}

void TelnetSession::onTimeout()
{
    if (step_ == Step::Connecting)
        end(TelnetOutcome::ConnectFailed, failure(telnettext::kNoConnection));
    else if (step_ != Step::Idle && step_ != Step::Starting)
        end(TelnetOutcome::NoAnswer, failure(telnettext::kNoAnswer));
}

void TelnetSession::received(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const QString chars = consoleChars(decoder_.feed(bytes));
    received_ += chars;
    if (holding_) {
        heldSizes_ << chars.size();
        if (!settings_.password.isEmpty())
            received_.replace(settings_.password, QString(settings_.password.size(), QLatin1Char('*')));
    } else {
        appendConsole(chars);
    }
    advance();
    if (!holding_ && received_.size() > 2 * kSearchKeep)
        received_ = received_.right(kSearchKeep);
}

void TelnetSession::advance()
{
    using namespace telnettext;
    switch (step_) {
    case Step::WaitLogin:
        if (received_.contains(kLoginPrompt)) {
            emit statusText(kLogin);
            sendLine(singleByte(settings_.user) + '\n', Step::WaitPassword);
        }
        break;
    case Step::WaitPassword:
        // A receiver may log in without asking for a password.
        if (received_.contains(settings_.prompt)) {
            loggedIn();
        } else if (received_.contains(kLoginIncorrect)) {
            refuseLogin();
        } else if (received_.contains(kPasswordPrompt)) {
            sendLine(singleByte(settings_.password) + '\n', Step::WaitVerdict);
            holding_ = true;
        }
        break;
    case Step::WaitVerdict:
        if (received_.contains(kLoginIncorrect))
            refuseLogin();
        else if (received_.contains(settings_.prompt))
            loggedIn();
        break;
    case Step::WaitCommandPrompt:
        if (received_.contains(settings_.prompt))
            end(TelnetOutcome::Done);
        break;
    default:
        break;
    }
}

void TelnetSession::sendLine(const QByteArray &line, Step next)
{
    releaseHeld();
    received_.clear();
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
    if (step_ == Step::Idle)
        return;
    timer_.stop();
    releaseHeld();
    if (socket_) {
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

void TelnetSession::appendConsole(const QString &chars)
{
    if (console_.size() >= kConsoleRoom) {
        console_.clear();
        emit consoleCleared();
    }
    for (const QString &line : consoleLines(chars)) {
        console_ += line + QStringLiteral("\r\n");
        emit consoleLine(line);
    }
}

void TelnetSession::releaseHeld()
{
    if (!holding_)
        return;
    holding_ = false;
    // received_ holds exactly the held arrivals, with the password masked.
    qsizetype at = 0;
    for (const qsizetype size : std::as_const(heldSizes_)) {
        appendConsole(received_.mid(at, size));
        at += size;
    }
    heldSizes_.clear();
}

} // namespace kestrovan
