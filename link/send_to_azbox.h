// Send to the receiver: the loaded images written into the tmp folder,
// uploaded to "/DISK2" in the order DVBS.dat, antenna_list.dat,
// all_channel.dat, then a pause and the Telnet reload. The send holds the
// tmp folder alone from its first write into it to its end, so that every
// file it uploads is one it wrote.
//
// The receiver is left with the whole new set or the set it had: each file
// goes up under a temporary name ("DVBS.dat.kestrovan-part") and has its
// size checked, and only when all of them arrived whole do they take their
// names, in the same order, each receiver file moved aside to a backup
// ("DVBS.dat.kestrovan-old") first. Both names are ones no one else's file
// has, and where the server lists the folder a name it holds is passed over
// for a numbered one ("...-2"): the send writes over, and deletes, only
// files it wrote itself. A failure before the renames deletes the temporary
// files; a failure while they take their names puts every backup back.
// Either way the receiver's files are as they were, and where that cannot
// be done the message names what is new, what is old and what is left over.
// A server that refuses to rename (502, or 550 to a file that is there)
// gets the files uploaded directly under their names instead, and the
// session log says so: the receiver's own files are fetched first into a
// folder of their own (the first free one of "tmp/before-send",
// "tmp/before-send-2", ...), nothing is sent when they cannot be, and when an
// upload fails they are uploaded back. A folder of copies that a message
// names is never touched again; any other goes when the send ends. The
// reload is never sent after a failure. A copy whose size the server did
// not tell may have been cut short: it is no copy, and nothing is sent. A
// send that leaves files on the receiver whose uploads no size checked ends
// by naming them, whatever else it said.
#pragma once

#include "ftp_transfer.h"
#include "telnet_session.h"
#include "tmp_folder_hold.h"

#include <QByteArray>
#include <QMap>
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
    CopyFailed,      // the server does not rename, and a copy of a receiver's file could not be fetched:
                     // nothing was sent
    RenameFailed,    // every file arrived, but not every one could be put in place
    ReloadFailed,    // everything was uploaded, but the reload did not complete
    Stopped,         // stopped on request where the receiver held a whole set (see the lists)
};

struct SentFile {
    QString name;       // the file of the set
    QString remoteName; // the name it was uploaded under (or was to be)
    FtpOutcome outcome = FtpOutcome::NoSession;
};

struct SendResult {
    SendOutcome outcome = SendOutcome::Done;
    std::vector<SentFile> uploads;       // the uploads made, in order
    QStringList replaced;                // the receiver's files replaced by new ones, in order
    QStringList incomplete;              // uploaded directly and cut off: perhaps incomplete there
    QStringList missing;                 // only the backup of the receiver's own file is left
    QStringList unknown;                 // the server stopped answering before this could be told
    QStringList leftOver;                // temporary files and backups left on the receiver
    QMap<QString, QString> backups;      // the backup name each receiver file was moved aside to
    bool direct = false;                 // the server refused to rename: uploaded under the names
    QStringList putBack;                 // uploaded directly, then given back the receiver's own bytes
    std::optional<TelnetResult> reload;  // when the reload was tried
    bool stopRequested = false;          // stop() was called before the send ended
    QStringList sizesNotChecked;         // on the receiver, uploaded with no size told back
    bool ok() const { return outcome == SendOutcome::Done; }
};

namespace sendtext {
inline const QString kUnchanged = QStringLiteral("The files on the AZBox were left as they were.");
inline const QString kPutBack = QStringLiteral("The files on the AZBox were put back as they were.");
inline const QString kDirectLog =
    QStringLiteral(" -> Rename refused by the server: the files are uploaded directly");
inline const QString kPutBackLog =
    QStringLiteral(" -> Direct upload failed: the AZBox's own files are uploaded back");
// The folder in tmp that holds the receiver's own files, fetched before a
// direct upload writes over them; apart from the working copies being sent.
// Where it is taken, the first free numbered one ("before-send-2").
inline const QString kCopiesFolder = QStringLiteral("before-send");
// The session log's lines of a send stopped because the window closed.
inline const QString kStopBeforeRenamesLog = QStringLiteral(
    " -> Window closed: the upload to a temporary name is stopped and the temporary files are deleted; the "
    "receiver's files are not renamed");
inline const QString kStopAfterRenamesLog =
    QStringLiteral(" -> Window closed: the renames run to their end, or are undone, before the send stops");
inline const QString kStopBeforeDirectLog =
    QStringLiteral(" -> Window closed: nothing is uploaded directly; the send stops");
inline const QString kStopDirectLog =
    QStringLiteral(" -> Window closed: the direct upload is stopped and the AZBox's own files are put back");
inline const QString kStopBeforeReloadLog = QStringLiteral(
    " -> Window closed: the new set is on the AZBox, but the AZBox is not told to reload it; restart it to use it");
inline const QString kStopDuringReloadLog = QStringLiteral(" -> Window closed: the reload runs to its end");
inline const QString kStopNothingSentLog = QStringLiteral(" -> Window closed: nothing was sent");
inline const QString kStoppedLog = QStringLiteral(" -> Send stopped as the window closed");
// After a reload that failed once the whole set was on the receiver.
inline const QString kSentNotReloaded = QStringLiteral(
    "The files were sent: the new set is on the AZBox, but the AZBox was not told to reload it. Restart the "
    "AZBox by hand, or use \"Restart\" on the Options tab once it answers.");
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
    // Stops the send where the receiver holds a whole set, for a window that
    // closes: an upload to a temporary name is cut at once and the
    // temporary files are deleted (for closingCleanUpMs at most), the
    // renames are never started, or run to their end (or are undone) when
    // they have begun; a direct upload is cut and the receiver's own files
    // are put back; a whole set is not reloaded, but a reload that has
    // begun runs to its end. From then on nothing is told by message():
    // the session log says what the receiver holds. finished() comes once
    // the send has stopped.
    void stop();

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
    enum class Stage { Idle, Upload, Replace, CleanUp, DirectCleanUp, Fetch, DirectUpload, PutBack, Pause, Reload };

    void writeCopies();
    void uploadNext();
    void onTransferFinished(const FtpResult &result);
    void uploaded(const FtpResult &result);
    void replaced(const FtpResult &result);
    // Before a direct upload: the receiver's own files into the copies folder.
    void startFetch();
    void fetchNext();
    void fetched(const FtpResult &result);
    // Ends a send that could not keep a copy of each receiver file.
    void copyFailed(const LinkMessage &why, const QString &what);
    // After a failed direct upload: each file it wrote gets the receiver's
    // own bytes back, or is deleted where the receiver had none.
    void startPutBack(const FtpResult &failure);
    void putBackNext();
    void putBackDone(const FtpResult &result);
    void startPause();
    void pauseTick();
    void onReloadFinished(const TelnetResult &result);
    // Deletes the temporary files uploaded so far (or the named ones), then
    // ends with the message.
    void cleanUp(const FtpResult &failure, SendOutcome outcome);
    void cleanUp(const FtpResult &failure, SendOutcome outcome, const QStringList &names);
    // Keeps whether the server told the size of the file's last upload.
    void noteSizeCheck(const QString &name, const FtpResult &upload);
    // The files the receiver holds from uploads whose size no one checked.
    QStringList uncheckedOnReceiver() const;
    QStringList leftAfterCleanUp(const FtpResult &result) const;
    bool startTask(const FtpTask &task, Stage stage);
    // Starts a task that moves one file; where the worker is taken, the
    // file's stage goes on as if its session had failed.
    void startFileTask(const FtpTask &task, Stage stage, const QString &name);
    void fail(SendOutcome outcome, const LinkMessage &message);
    void end(SendOutcome outcome);
    // The failure's message with what the receiver holds now.
    LinkMessage withReceiverState(const FtpResult &failure) const;
    // The failure's message with the file it failed at, where there is one.
    LinkMessage withFailedFile(const LinkMessage &message) const;
    QString receiverState() const;
    // A message, or once a stop was asked for, the session log's lines.
    void tell(const LinkMessage &message);
    void logLines(const QString &text) const;
    // Ends a send that stop() has cut, with the log's line of why.
    void stopHere(const QString &logLine);
    // The temporary files' deletion after a stop is cut off at its time limit.
    void cleanUpTimedOut();
    // Whether a file of the set on the receiver is neither as it was nor put back.
    bool receiverChanged() const;
    // Whether the receiver holds other files than its own after a direct
    // upload, so that the message names the folder of its own files.
    bool copiesNamed() const;

    FtpTransfer &ftp_;
    TelnetSession &telnet_;
    TmpFolderHold tmpHold_;
    LinkLimits limits_;
    ConnectionSettings settings_;
    std::vector<FileImage> images_; // in upload order
    SendResult result_;
    Stage stage_ = Stage::Idle;
    std::size_t next_ = 0; // the next image to upload
    FtpResult pendingFailure_; // told once the clean-up is over
    SendOutcome pendingOutcome_ = SendOutcome::UploadFailed;
    QStringList cleanUpNames_; // the temporary files the clean-up deletes
    QStringList created_;      // the temporary files this send wrote on the receiver
    QStringList copies_;       // the receiver's files fetched whole by this send
    QString copiesFolder_;     // where this send fetched them: a folder it made
    // The receiver's folder the first session entered: every later session
    // works there or fails.
    QString remoteFolder_;
    QString failedFile_;       // the file the send failed at, as the message tells it
    QString copyFailure_;      // what could not be fetched: nothing was sent
    QStringList sizeUnchecked_; // files whose last upload had no size told back
    QStringList putBackQueue_; // the files still to be put back
    LinkMessage directFailure_; // the failed direct upload, told once the files are put back
    QString putBackFailure_;   // why the first file could not be put back
    QTimer pause_;
    int pauseStep_ = 0;
    bool running_ = false;
    bool stop_ = false;      // stop() was asked for
    bool cutByStop_ = false; // the send took another road for it
    QTimer cleanUpLimit_;    // the clean-up after a stop
};

} // namespace kestrovan
