// The FTP session log FTPLog.txt in the tmp folder: only ever appended to,
// one line per event, each as "<date> <time><text>" ended by CR LF.
#pragma once

#include <QString>

namespace kestrovan {

namespace ftplog {
inline const QString kSessionStart = QStringLiteral(" -> Session Start");
inline const QString kSessionClose = QStringLiteral(" -> Session Close");
// " -> Remote Filename: /DISK2/x DOWNLOADED to <local path>"
QString downloaded(const QString &remotePath, const QString &localPath);
// " -> Local Filename: <local path> UPLOADED to /DISK2/x"
QString uploaded(const QString &localPath, const QString &remotePath);
// " -> File not found - Unable To Complete Request."
QString unable(const QString &reason);
// " -> Remote Filename: /DISK2/x.kestrovan-part RENAMED to /DISK2/x"
QString renamed(const QString &from, const QString &to);
// " -> Remote Filename: /DISK2/x.kestrovan-part DELETED"
QString deleted(const QString &remotePath);
// " -> Remote Filename: /DISK2/x.kestrovan-part could not be deleted"
QString notDeleted(const QString &remotePath);
// " -> Size of /DISK2/x could not be checked": the server does not tell sizes.
QString sizeNotChecked(const QString &remotePath);
} // namespace ftplog

class FtpLog {
public:
    // The log in `folder`; ErrLog.txt is created beside it (it stays empty).
    explicit FtpLog(const QString &folder);

    // Appends one line; safe to call from any thread.
    void write(const QString &text) const;
    QString path() const { return path_; }

private:
    QString path_;
};

} // namespace kestrovan
