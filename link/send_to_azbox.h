// Send to the receiver: the loaded images written into the tmp folder,
// uploaded to "/DISK2" in the order DVBS.dat, antenna_list.dat,
// all_channel.dat, then a pause and the Telnet reload. The first failure
// ends the send; the reload is never sent after a failed upload.
#pragma once

#include "ftp_transfer.h"
#include "telnet_session.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <optional>
#include <vector>

namespace kestrovan {

// One file as it goes to the receiver: its name and its whole bytes.
struct FileImage {
    QString name;
    QByteArray bytes;
};

enum class SendOutcome {
    Done,            // uploaded, and the receiver reloaded
    InvalidSettings, // a port or the prompt cannot be used; nothing was written or sent
    WriteFailed,     // a working copy could not be written; nothing was uploaded
    UploadFailed,    // an upload failed; the later ones and the reload were not made
    ReloadFailed,    // everything was uploaded, but the reload did not complete
};

struct SentFile {
    QString name;
    FtpOutcome outcome = FtpOutcome::NoSession;
};

struct SendResult {
    SendOutcome outcome = SendOutcome::Done;
    std::vector<SentFile> uploads;       // the uploads made, in order
    std::optional<TelnetResult> reload;  // when the reload was tried
    bool ok() const { return outcome == SendOutcome::Done; }
};

class SendToAZBox : public QObject {
    Q_OBJECT
public:
    // The upload order; other names are not sent.
    static const QStringList &uploadOrder();

    // Whether the images make a send: all_channel.dat must be one of them.
    static bool canSend(const std::vector<FileImage> &images);

    SendToAZBox(FtpTransfer &ftp, TelnetSession &telnet, QObject *parent = nullptr);

    void setLimits(const LinkLimits &limits) { limits_ = limits; }

    // Starts the send of the given images (only those that were loaded).
    // Returns false, and nothing happens, when all_channel.dat is not among
    // them or a transfer or Telnet session runs.
    bool start(const ConnectionSettings &settings, const std::vector<FileImage> &images);
    bool isBusy() const { return running_; }

signals:
    void busyChanged(bool busy);
    // The file's name before each upload (the worker then shows
    // "Uploading..."), then "Uploading.", "Uploading..", "Uploading..." over
    // the pause.
    void statusText(const QString &text);
    void statusClosed();
    // Settings that cannot be used, or a working copy that could not be
    // written; the worker and the Telnet session tell their own failures.
    void message(const kestrovan::LinkMessage &message);
    void finished(const kestrovan::SendResult &result);

private:
    void writeCopies();
    void uploadNext();
    void onTransferFinished(const FtpResult &result);
    void pauseTick();
    void onReloadFinished(const TelnetResult &result);
    void end(SendOutcome outcome);

    FtpTransfer &ftp_;
    TelnetSession &telnet_;
    LinkLimits limits_;
    ConnectionSettings settings_;
    std::vector<FileImage> images_; // in upload order
    SendResult result_;
    QTimer pause_;
    int pauseStep_ = 0;
    bool running_ = false;
    bool waitingUpload_ = false;
    bool waitingReload_ = false;
};

} // namespace kestrovan
