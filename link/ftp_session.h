// One FTP session with the receiver, start to end, on the calling thread:
// log in, change to the remote directory, then get or put one file, rename
// files or delete them, log, close. FtpTransfer runs it off the GUI thread.
#pragma once

#include "connection.h"
#include "link_message.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace kestrovan {

inline const QString kRemoteDir = QStringLiteral("/DISK2");

enum class FtpDirection {
    Download, // the remote file into the tmp folder, renamed into place only when whole
    Upload,   // the tmp folder's file to the receiver, its size asked back
    Rename,   // RNFR/RNTO of each pair, in order, up to the first that fails
    Delete,   // DELE of each name; a name that is not there is passed over
    Replace,  // each uploaded temporary file takes its name, reversibly (see FtpTask)
};

// What the transfer indicator shows: the connecting picture while the
// session logs in, the other one once it is in, nothing when idle.
enum class FtpPhase { Idle, Connecting, LoggedIn };

enum class FtpOutcome {
    NoSession,   // no login: refused, no connection, or settings unusable
    Done,        // the file was moved whole (or every rename or delete made)
    FileMissing, // the receiver has no such file
    Failed,      // logged in, but the file did not get across whole
    Refused,     // the server refused a rename it was asked for; for a
                 // Replace: it renames nothing, and nothing was changed
    NoAnswer,    // the server stopped answering (a reply never came)
};

// The names a file of the set goes by on the receiver while it is replaced,
// in a form that no one else's file has: the new file until it takes its
// name ("DVBS.dat.kestrovan-part"), and the receiver's own file until the
// new one is in place ("DVBS.dat.kestrovan-old"). Where the folder's listing
// holds the name already, the next free one of "...-2", "...-3" is taken.
inline QString partName(const QString &name) { return name + QStringLiteral(".kestrovan-part"); }
inline QString backupName(const QString &name) { return name + QStringLiteral(".kestrovan-old"); }
// The n-th choice of a name, from 1: the name itself, then "name-2", "name-3".
inline QString numberedName(const QString &first, int n)
{
    return n <= 1 ? first : first + QLatin1Char('-') + QString::number(n);
}
// How many numbered names are tried before a name counts as not free.
inline constexpr int kNameChoices = 99;

// Where the files of a Replace stand on the receiver when it ends.
struct ReceiverFiles {
    QStringList replaced;  // the new file holds the name
    QStringList unchanged; // the receiver's own file holds it (or none, as before)
    QStringList missing;   // neither: the receiver's own file is only its backup
    QStringList unknown;   // the server stopped answering before this could be told
    QStringList leftOver;  // backups and temporary files still there
    QMap<QString, QString> backups; // the name each file was moved aside to, where it was
    // The rename the replacement failed at, where one failed: from, to.
    QString failedFrom;
    QString failedTo;
};

// A file of a Replace: its name and the temporary name it was uploaded under.
struct Replacement {
    QString name;
    QString part;
};

// One task of a session.
struct FtpTask {
    FtpDirection direction = FtpDirection::Download;
    QString fileName;    // Download, Upload: the file in the local folder
    QString localFolder; // where that file is; empty: the tmp folder
    QString remoteName;  // its name on the receiver; empty: fileName
    // Upload: remoteName is only the first choice. Where the folder's listing
    // holds a file of that name (whatever the case of its letters), the
    // first numberedName() it does not hold is taken; FtpResult::written
    // tells which.
    bool freeName = false;
    // Download: a file that the folder's listing shows is not there is no
    // failure (the send's copies of the receiver's files): it is neither
    // told nor logged as one. FtpResult::listedMissing tells it.
    bool absentIsFine = false;
    QList<QPair<QString, QString>> renames; // Rename: from, to, in the remote directory
    QStringList deletes;                    // Delete: names in the remote directory
    // Replace: for each file in turn, the receiver's file is renamed aside to
    // a backup name the folder's listing does not hold (backupName(), then
    // numbered) and the uploaded part takes its name; when all are in place
    // the backups are deleted. On a failure every file is put back as it
    // was and the parts are deleted. Nothing else is deleted or written over.
    QList<Replacement> replaces;
    QString remoteDir = kRemoteDir;
    // Where a server refuses the change into remoteDir, the first session of
    // a receive or send works in "/" instead. Every later one works where
    // the first did: with this set, a refusal ends the session there.
    bool stayInDir = false;

    QString nameOnReceiver() const { return remoteName.isEmpty() ? fileName : remoteName; }
};

struct FtpResult {
    FtpOutcome outcome = FtpOutcome::NoSession;
    QString fileName;
    QString localPath;  // the file in the tmp folder
    QString remotePath; // the path used on the receiver, once logged in
    QString folder;     // the folder the session worked in, once it entered one
    std::optional<LinkMessage> message; // what to show, if anything
    bool sizeChecked = false; // the server told the file's size and it matched
    // Download: the local folder took no file (read-only, or its disk full),
    // which any other file would meet as well.
    bool localFolderFailed = false;
    // Download, FileMissing: a whole listing of the folder shows that the
    // file is not there. A refused RETR alone, where neither SIZE nor a
    // listing told anything, leaves it open whether the file is there.
    bool listedMissing = false;
    QString written;          // Upload: the name it was written under, once the writing began
    int renamed = 0;          // Rename: the pairs renamed, from the first
    QStringList left;         // Delete: the names that are still there
    ReceiverFiles receiver;   // Replace: what the receiver holds now
    bool ok() const { return outcome == FtpOutcome::Done; }
};

struct FtpJob {
    ConnectionSettings settings;
    LinkLimits limits;
    FtpTask task;
    QString localFolder; // where the file is read or written
    QString logFolder;   // where FTPLog.txt is
};

// Called on the session's thread as it goes.
struct FtpHooks {
    std::function<void(FtpPhase)> phase;
    std::function<void(const QString &)> status; // "Downloading...", "Uploading..."
    const std::atomic<bool> *cancel = nullptr;    // set to end the session early
};

// Texts the session reports.
namespace ftptext {
inline const QString kDownloading = QStringLiteral("Downloading...");
inline const QString kUploading = QStringLiteral("Uploading...");
inline const QString kLoginRefused = QStringLiteral("Invalid username or password");
inline const QString kNoConnection = QStringLiteral("Unknown Error: No connection Established");
inline const QString kFileNotFound = QStringLiteral("File not found");
inline const QString kInterrupted = QStringLiteral("Transfer interrupted");
inline const QString kIncomplete = QStringLiteral("Transfer incomplete");
inline const QString kTooLarge = QStringLiteral("File too large");
inline const QString kDiskFull = QStringLiteral("Disk full");
inline const QString kUploadRefused = QStringLiteral("Upload refused");
inline const QString kDownloadRefused = QStringLiteral("Download refused");
inline const QString kRenameRefused = QStringLiteral("Rename refused");
inline const QString kLocalDiskFull = QStringLiteral("Disk full on this computer");
inline const QString kLocalReadOnly = QStringLiteral("Program folder is read-only");
inline const QString kLocalFileError = QStringLiteral("Local file error");
inline const QString kOtherError = QStringLiteral("Other error");
inline const QString kNoAnswer = QStringLiteral("No answer from the server");
inline const QString kNoFreeName = QStringLiteral("No free name for a temporary file");
// A later session of a receive or send refused the folder the first worked in.
inline QString folderRefused(const QString &folder)
{
    return QStringLiteral("Folder ") + folder + QStringLiteral(" refused");
}
// Files that went across with no size told, which a server may have cut
// short and still reported as whole.
inline QString sizesNotTold(const QStringList &names)
{
    return QStringLiteral("The AZBox's FTP server does not tell the size of ") + names.join(QStringLiteral(", "))
           + QStringLiteral(": a file cut short on the way cannot be told from a whole one.");
}
} // namespace ftptext

FtpResult runFtpSession(const FtpJob &job, const FtpHooks &hooks = {});

} // namespace kestrovan
