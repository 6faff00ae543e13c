/*
 * Builds the text of each logged event and appends it, stamped with the system locale's short date
 * and time, to FTPLog.txt. The ftplog functions return the part after the stamp, each starting
 * with " -> " and with local paths in native separators. FtpLog::write adds the stamp and the CR
 * LF.
 */
#include "ftp_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

namespace kestrovan {

namespace ftplog {

QString downloaded(const QString &remotePath, const QString &localPath)
{
    return QStringLiteral(" -> Remote Filename: ") + remotePath + QStringLiteral(" DOWNLOADED to ")
           + QDir::toNativeSeparators(localPath);
}

QString uploaded(const QString &localPath, const QString &remotePath)
{
    return QStringLiteral(" -> Local Filename: ") + QDir::toNativeSeparators(localPath)
           + QStringLiteral(" UPLOADED to ") + remotePath;
}

QString unable(const QString &reason)
{
    return QStringLiteral(" -> ") + reason + QStringLiteral(" - Unable To Complete Request.");
}

QString renamed(const QString &from, const QString &to)
{
    return QStringLiteral(" -> Remote Filename: ") + from + QStringLiteral(" RENAMED to ") + to;
}

QString deleted(const QString &remotePath)
{
    return QStringLiteral(" -> Remote Filename: ") + remotePath + QStringLiteral(" DELETED");
}

QString notDeleted(const QString &remotePath)
{
    return QStringLiteral(" -> Remote Filename: ") + remotePath + QStringLiteral(" could not be deleted");
}

QString sizeNotChecked(const QString &remotePath)
{
    return QStringLiteral(" -> Size of ") + remotePath + QStringLiteral(" could not be checked");
}

} // namespace ftplog

namespace {
// One mutex serves every FtpLog in the process, so lines written from different threads, even
// through different FtpLog objects, are appended one at a time.
QMutex logMutex;
}

FtpLog::FtpLog(const QString &folder) : path_(QDir(folder).filePath(QStringLiteral("FTPLog.txt")))
{
    QFile errLog(QDir(folder).filePath(QStringLiteral("ErrLog.txt")));
    // Opening for append creates an absent file without truncating it, and an existing ErrLog.txt
    // is left untouched.
    if (!errLog.exists())
        errLog.open(QIODevice::Append);
}

void FtpLog::write(const QString &text) const
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    const QString line = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                         + locale.toString(now.time(), QLocale::ShortFormat) + text
                         + QStringLiteral("\r\n");
    QMutexLocker lock(&logMutex);
    // The file is opened and closed for each line, inside the lock. When it cannot be opened, the
    // line is not written and nothing is reported.
    QFile file(path_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8());
}

} // namespace kestrovan
