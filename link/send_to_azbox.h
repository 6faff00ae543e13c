// Send to the receiver: the loaded images written into the tmp folder,
// uploaded to "/DISK2" in the order DVBS.dat, antenna_list.dat,
// all_channel.dat, then a pause and the Telnet reload.
//
// The receiver is left with the whole new set or the set it had: each file
// goes up under a temporary name ("DVBS.dat.part") and has its size checked,
// and only when all of them arrived whole are they renamed over their
// targets, in the same order. A failure before that deletes the temporary
// files and leaves the receiver's files as they were. A server that refuses
// to rename gets the files uploaded directly under their names instead, and
// the session log says so. The reload is never sent after a failure.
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
    InvalidSettings, // a port, a login text or the prompt cannot be used; nothing was written or sent
    WriteFailed,     // a working copy could not be written; nothing was uploaded
    UploadFailed,    // an upload failed; the later ones and the reload were not made
    RenameFailed,    // every file arrived, but not every one could be put in place
    ReloadFailed,    // everything was uploaded, but the reload did not complete
};

struct SentFile {
    QString name;       // the file of the set
    QString remoteName; // the name it was uploaded under
    FtpOutcome outcome = FtpOutcome::NoSession;
};

struct SendResult {
    SendOutcome outcome = SendOutcome::Done;
    std::vector<SentFile> uploads;       // the uploads made, in order
    QStringList replaced;                // the receiver's files replaced by new ones, in order
    bool direct = false;                 // the server refused to rename: uploaded under the names
    std::optional<TelnetResult> reload;  // when the reload was tried
    bool ok() const { return outcome == SendOutcome::Done; }
};

namespace sendtext {
// The temporary name of a file on the receiver until the whole set is there.
inline QString partName(const QString &name) { return name + QStringLiteral(".part"); }
inline const QString kUnchanged = QStringLiteral("The files on the AZBox were left as they were.");
inline const QString kDirectLog =
    QStringLiteral(" -> Rename refused by the server: the files are uploaded directly");
} // namespace sendtext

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
    // Settings that cannot be used, a working copy that could not be
    // written, or a failed upload or rename with what it left on the
    // receiver; the Telnet session tells its own failures.
    void message(const kestrovan::LinkMessage &message);
    void finished(const kestrovan::SendResult &result);

private:
    enum class Stage { Idle, Upload, Rename, CleanUp, DirectCleanUp, DirectUpload, Pause, Reload };

    void writeCopies();
    void uploadNext();
    void onTransferFinished(const FtpResult &result);
    void uploaded(const FtpResult &result);
    void renamed(const FtpResult &result);
    void startPause();
    void pauseTick();
    void onReloadFinished(const TelnetResult &result);
    // Deletes the temporary files uploaded so far, then ends with the message.
    void cleanUp(const LinkMessage &message);
    bool startTask(const FtpTask &task, Stage stage);
    void fail(SendOutcome outcome, const LinkMessage &message);
    void end(SendOutcome outcome);
    QString remoteName(const QString &name) const;
    // What the receiver holds now, for a failure's message.
    QString receiverState(const QString &failedName) const;

    FtpTransfer &ftp_;
    TelnetSession &telnet_;
    LinkLimits limits_;
    ConnectionSettings settings_;
    std::vector<FileImage> images_; // in upload order
    SendResult result_;
    Stage stage_ = Stage::Idle;
    std::size_t next_ = 0; // the next image to upload
    std::optional<LinkMessage> pending_; // told once the clean-up is over
    SendOutcome pendingOutcome_ = SendOutcome::UploadFailed;
    QTimer pause_;
    int pauseStep_ = 0;
    bool running_ = false;
};

} // namespace kestrovan
