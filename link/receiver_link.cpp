/*
 * Holds one FTP worker and one Telnet session, shared by the receive and send parts, and lets only
 * one job run at a time. Every part's status, console text and messages come out through this
 * object's own signals. While a send runs, FTP and Telnet messages are held back, because the send
 * reports them itself. begin() sets busy_ and job_, and done() clears them when that job's
 * finished signal arrives.
 */
#include "receiver_link.h"

namespace kestrovan {

ReceiverLink::ReceiverLink(QObject *parent)
    : QObject(parent), receive_(ftp_), send_(ftp_, telnet_)
{
    connect(&ftp_, &FtpTransfer::statusText, this, &ReceiverLink::statusText);
    connect(&ftp_, &FtpTransfer::phaseChanged, this, &ReceiverLink::transferPhaseChanged);
    // A send tells the outcome of its uploads itself, with what it means
    // for the receiver's files.
    connect(&ftp_, &FtpTransfer::message, this, [this](const LinkMessage &m) {
        // The filter looks at the job that is running now, not at where the message came from.
        if (job_ != Job::Send)
            emit message(m);
    });

    connect(&telnet_, &TelnetSession::statusText, this, &ReceiverLink::statusText);
    connect(&telnet_, &TelnetSession::statusClosed, this, &ReceiverLink::statusClosed);
    connect(&telnet_, &TelnetSession::consoleCleared, this, &ReceiverLink::consoleCleared);
    connect(&telnet_, &TelnetSession::consoleText, this, &ReceiverLink::consoleText);
    // The reload that ends a send is told by the send, with what it means
    // for the files just sent.
    connect(&telnet_, &TelnetSession::message, this, [this](const LinkMessage &m) {
        if (job_ != Job::Send)
            emit message(m);
    });
    // Telnet runs during a send as well; only a Telnet job ends here, and a send ends through the
    // send's own finished().
    connect(&telnet_, &TelnetSession::finished, this, [this](const TelnetResult &result) {
        if (job_ != Job::Telnet)
            return;
        done();
        emit telnetFinished(result);
    });

    connect(&receive_, &ReceiveFromAZBox::statusText, this, &ReceiverLink::statusText);
    connect(&receive_, &ReceiveFromAZBox::statusClosed, this, &ReceiverLink::statusClosed);
    connect(&receive_, &ReceiveFromAZBox::message, this, &ReceiverLink::message);
    connect(&receive_, &ReceiveFromAZBox::finished, this, [this](const ReceiveResult &result) {
        // done() comes first, so a handler of receiveFinished finds the link idle and can start
        // another job.
        done();
        emit receiveFinished(result);
    });

    connect(&send_, &SendToAZBox::statusText, this, &ReceiverLink::statusText);
    connect(&send_, &SendToAZBox::statusClosed, this, &ReceiverLink::statusClosed);
    connect(&send_, &SendToAZBox::message, this, &ReceiverLink::message);
    connect(&send_, &SendToAZBox::finished, this, [this](const SendResult &result) {
        done();
        emit sendFinished(result);
    });
}

// The receive gets its limits through ftp_, which it uses for every download.
void ReceiverLink::setLimits(const LinkLimits &limits)
{
    ftp_.setLimits(limits);
    telnet_.setLimits(limits);
    send_.setLimits(limits);
}

// The link shows as busy before the part starts, so whatever the part emits while starting arrives
// with job_ already set. A refused start is undone at once, and busyChanged(false) follows.
bool ReceiverLink::begin(Job job, const std::function<bool()> &start)
{
    if (busy_)
        return false;
    job_ = job;
    busy_ = true;
    emit busyChanged(true);
    if (!start()) { // cannot happen while the parts are only started from here
        done();
        return false;
    }
    return true;
}

void ReceiverLink::done()
{
    job_ = Job::None;
    busy_ = false;
    emit busyChanged(false);
}

bool ReceiverLink::receive(const ConnectionSettings &settings)
{
    // Capturing by reference works because begin() calls the lambda before it returns.
    return begin(Job::Receive, [&] { return receive_.start(settings); });
}

bool ReceiverLink::send(const ConnectionSettings &settings, const std::vector<FileImage> &images)
{
    // Images that cannot be sent are refused before begin(), so neither busy_ nor busyChanged
    // moves.
    if (!SendToAZBox::canSend(images))
        return false;
    return begin(Job::Send, [&] { return send_.start(settings, images); });
}

void ReceiverLink::stop()
{
    // Telnet jobs, and an idle link, are left alone.
    if (job_ == Job::Receive)
        receive_.stop();
    else if (job_ == Job::Send)
        send_.stop();
}

bool ReceiverLink::reload(const ConnectionSettings &settings)
{
    return begin(Job::Telnet, [&] { return telnet_.reload(settings); });
}

bool ReceiverLink::testConnection(const ConnectionSettings &settings)
{
    return begin(Job::Telnet, [&] { return telnet_.testConnection(settings); });
}

bool ReceiverLink::testLogin(const ConnectionSettings &settings)
{
    return begin(Job::Telnet, [&] { return telnet_.testLogin(settings); });
}

} // namespace kestrovan
