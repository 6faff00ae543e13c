// One FTP session with the receiver, start to end, on the calling thread:
// log in, change to the remote directory, get or put one file, log, close.
// FtpTransfer runs it off the GUI thread.
#pragma once

#include "connection.h"
#include "link_message.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace kestrovan {

inline const QString kRemoteDir = QStringLiteral("/DISK2");

enum class FtpDirection { Download, Upload };

// What the transfer indicator shows: the connecting picture while the
// session logs in, the other one once it is in, nothing when idle.
enum class FtpPhase { Idle, Connecting, LoggedIn };

enum class FtpOutcome {
    NoSession,   // no login: refused, no connection, or settings unusable
    Done,        // the file was moved whole
    FileMissing, // the receiver has no such file
    Failed,      // logged in, but the file did not get across whole
};

struct FtpResult {
    FtpOutcome outcome = FtpOutcome::NoSession;
    QString fileName;
    QString localPath;  // the file in the tmp folder
    QString remotePath; // the path used on the receiver, once logged in
    std::optional<LinkMessage> message; // what to show, if anything
    bool ok() const { return outcome == FtpOutcome::Done; }
};

struct FtpJob {
    ConnectionSettings settings;
    LinkLimits limits;
    QString fileName;             // the same on both sides
    QString remoteDir = kRemoteDir;
    FtpDirection direction = FtpDirection::Download;
    QString localFolder;          // where the file is read or written
    QString logFolder;            // where FTPLog.txt is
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
inline const QString kDiskFull = QStringLiteral("Disk full");
inline const QString kUploadRefused = QStringLiteral("Upload refused");
inline const QString kLocalFileError = QStringLiteral("Local file error");
inline const QString kOtherError = QStringLiteral("Other error");
} // namespace ftptext

FtpResult runFtpSession(const FtpJob &job, const FtpHooks &hooks = {});

} // namespace kestrovan
