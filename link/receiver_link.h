// The receiver link as the window uses it: receive, send, the reload and
// the two connection tests, one at a time, with everything they report
// gathered into one set of signals.
//
// The window
//  - disables "Open", "Receive from AZBox", "Send to AZBox" (and the tests)
//    while busyChanged(true) holds, and runs the upload busy bar during a send;
//  - shows the status window with each statusText() and closes it on
//    statusClosed();
//  - moves the transfer indicator while transferPhaseChanged() is
//    Connecting, shows it still once LoggedIn, puts it back when Idle;
//  - mirrors the console with consoleCleared() and consoleText(), which
//    come in batches of whole lines of at most kConsoleRoom characters;
//  - shows each message() in a box with its icon, title and text;
//  - after receiveFinished(), loads the files that arrived and replaces its
//    set only when the load succeeds.
#pragma once

#include "receive_from_azbox.h"
#include "send_to_azbox.h"

#include <QObject>

#include <functional>

namespace kestrovan {

class ReceiverLink : public QObject {
    Q_OBJECT
public:
    explicit ReceiverLink(QObject *parent = nullptr);

    void setLimits(const LinkLimits &limits);

    // Each returns false, and starts nothing, while the link is busy.
    bool receive(const ConnectionSettings &settings);
    // images: the loaded files only ("all_channel.dat" must be one of them).
    bool send(const ConnectionSettings &settings, const std::vector<FileImage> &images);
    bool reload(const ConnectionSettings &settings);         // "Restart"
    bool testConnection(const ConnectionSettings &settings); // "Test IP Connection"
    bool testLogin(const ConnectionSettings &settings);      // "Test Username / Pass."

    bool isBusy() const { return busy_; }
    bool isSending() const { return job_ == Job::Send; }
    // For a window that closes: a receive is ended at once, a send stops
    // where the receiver holds a whole set (SendToAZBox::stop); neither
    // tells anything more by message(). A Telnet session runs on.
    void stop();
    QString console() const { return telnet_.console(); }

    FtpTransfer &ftp() { return ftp_; }
    TelnetSession &telnet() { return telnet_; }

signals:
    void busyChanged(bool busy);
    void statusText(const QString &text);
    void statusClosed();
    void transferPhaseChanged(kestrovan::FtpPhase phase);
    void consoleCleared();
    void consoleText(const QString &lines);
    void message(const kestrovan::LinkMessage &message);
    void receiveFinished(const kestrovan::ReceiveResult &result);
    void sendFinished(const kestrovan::SendResult &result);
    // A reload or test started here (not the reload that ends a send).
    void telnetFinished(const kestrovan::TelnetResult &result);

private:
    enum class Job { None, Receive, Send, Telnet };
    bool begin(Job job, const std::function<bool()> &start);
    void done();

    FtpTransfer ftp_;
    TelnetSession telnet_;
    ReceiveFromAZBox receive_;
    SendToAZBox send_;
    Job job_ = Job::None;
    bool busy_ = false;
};

} // namespace kestrovan
