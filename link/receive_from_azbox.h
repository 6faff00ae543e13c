// Receive from the receiver: all_channel.dat, antenna_list.dat and DVBS.dat
// fetched in turn from "/DISK2" into the tmp folder, one FTP session each,
// holding the folder alone from the first download to the load; a
// server that cannot be reached, refuses the login or stops answering ends
// the receive at that file, and so does a tmp folder that takes no file
// (read-only, or its disk full).
// The files are not parsed here: the result says which arrived whole, and
// the caller loads those and replaces its set only when the load succeeds.
#pragma once

#include "file_set.h"
#include "ftp_transfer.h"
#include "tmp_folder_hold.h"

#include <QObject>

#include <vector>

namespace kestrovan {

struct ReceivedFile {
    QString name;
    QString localPath;  // in the tmp folder; as it was before when not arrived
    FtpOutcome outcome = FtpOutcome::NoSession;
    bool sizeChecked = false; // arrived, and the server's size agreed
    bool localFolderFailed = false; // the tmp folder took nothing: no other file would go in
    bool folderRefused = false; // the receiver refused the folder the first file came from
    bool arrived() const { return outcome == FtpOutcome::Done; }
};

struct ReceiveResult {
    std::vector<ReceivedFile> files; // in the order they were fetched
    bool stopped = false;            // stop() ended it: nothing is to be loaded
    // The receive's hold on the tmp folder while finished() is told: a load
    // made then reads what arrived under it. Gone once finished() returns.
    std::weak_ptr<const FolderHold> tmpHold;

    const ReceivedFile *file(const QString &name) const;
    bool arrived(const QString &name) const;
    bool allArrived() const;
    // True when a file failed for another reason than the receiver not
    // having it (no login, no connection, a transfer cut off).
    bool anyFailed() const;
    // The files that arrived without the server telling their size.
    QStringList sizesNotChecked() const;
};

// What the user is told after a set whose sizes could not be checked was
// loaded.
QString sizesNotCheckedText(const QStringList &names);

// What a finished receive means for the loaded set.
struct ReceivedSet {
    // The set to load in place of the loaded one; without it, the message
    // says why the loaded set stays (empty where the link has said why).
    OpenResult opened;
    // Told once the new set shows.
    FileSetMessage afterLoad;
};

// Reads the files of a finished receive from `folder` (the tmp folder they
// were fetched into), under the receive's hold on it while finished() is
// told. A set comes back only when every file the receiver
// had arrived whole and the set parsed: a file that failed on the way, or
// one the receiver sent that does not read to its end, keeps the loaded set.
ReceivedSet receivedSet(const ReceiveResult &result, const QString &folder);

class ReceiveFromAZBox : public QObject {
    Q_OBJECT
public:
    // The files, in the order they are fetched.
    static const QStringList &fileNames();

    explicit ReceiveFromAZBox(FtpTransfer &ftp, QObject *parent = nullptr);

    // Starts the receive; false, and nothing starts, while it or the FTP
    // worker is busy.
    bool start(const ConnectionSettings &settings);
    bool isBusy() const { return running_; }
    // Ends the receive at once: the download under way is cut (the working
    // copy in tmp stays as it was) and no other is started; finished()
    // comes when its session has ended, marked stopped, and nothing more is
    // told by message().
    void stop();

signals:
    void busyChanged(bool busy);
    // "Conecting..." before each file (the worker then shows "Downloading...").
    void statusText(const QString &text);
    void statusClosed();
    // "<file> - Empty file !!!" for a file the receiver does not have.
    void message(const kestrovan::LinkMessage &message);
    void finished(const kestrovan::ReceiveResult &result);

private:
    // The settings checked and the tmp folder taken, before any download.
    void begin();
    // The folder held: a save into it that was cut off is settled first.
    void folderHeld();
    // Nothing is fetched: the message says why.
    void refuse(const LinkMessage &why);
    void next();
    void onTransferFinished(const FtpResult &result);

    FtpTransfer &ftp_;
    TmpFolderHold tmpHold_;
    ConnectionSettings settings_;
    ReceiveResult result_;
    // The receiver's folder the first session entered: every later file
    // comes from there or not at all.
    QString remoteFolder_;
    bool running_ = false;
    bool waiting_ = false; // a transfer of ours is under way
    bool stop_ = false;
};

} // namespace kestrovan
