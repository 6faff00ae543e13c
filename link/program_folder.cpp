/*
 * Picks the folder the program keeps its files in, and its tmp subfolder, creating both on each
 * call. It also explains a failed write: writeProblem() sorts the failure into disk full,
 * read-only or other, and writeProblemText() turns that into the text the user reads, with the
 * path after it.
 */
#include "program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

namespace kestrovan {

QString programFolder()
{
    // A set KESTROVAN_HOME wins even when it is not writable.
    QString folder = qEnvironmentVariable("KESTROVAN_HOME");
    if (folder.isEmpty()) {
        const QString own = QCoreApplication::applicationDirPath();
        const QFileInfo info(own);
        // The program's own folder is used only when it exists and takes writes.
        folder = (!own.isEmpty() && info.isDir() && info.isWritable())
                     ? own
                     : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    QDir().mkpath(folder);
    // absolutePath() makes a relative KESTROVAN_HOME absolute.
    return QDir(folder).absolutePath();
}

QString tmpFolder()
{
    const QString folder = programFolder() + QStringLiteral("/tmp");
    QDir().mkpath(folder);
    return folder;
}

WriteProblem writeProblem(const QFileDevice &file, const QString &folder, qint64 needed)
{
    // A ResourceError on the file is taken as a full disk before any folder is looked at.
    if (file.error() == QFileDevice::ResourceError)
        return WriteProblem::DiskFull;
    // A folder that could not be made counts by the one it was to be made in.
    QString existing = QDir(folder).absolutePath();
    // Walks up until a folder exists or the root is reached, whose absolutePath() is itself; for a
    // missing /a/b/c under an existing /a, the disk of /a is checked.
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    const QStorageInfo disk(existing);
    if (disk.isReadOnly() || !QFileInfo(existing).isWritable())
        return WriteProblem::ReadOnly;
    // A write the disk could take only in part leaves no error behind.
    if (needed > 0 && disk.isValid() && disk.bytesAvailable() < needed)
        return WriteProblem::DiskFull;
    return WriteProblem::Other;
}

QString writeProblemText(const QFileDevice &file, const QString &folder, const QString &path, qint64 needed)
{
    QString why;
    switch (writeProblem(file, folder, needed)) {
    case WriteProblem::DiskFull:
        why = QStringLiteral("The disk is full.");
        break;
    case WriteProblem::ReadOnly:
        why = QStringLiteral("The folder is read-only.");
        break;
    case WriteProblem::Other:
        why = file.errorString();
        break;
    }
    // A blank line (CRLF twice) sets the path apart from the reason.
    return why + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(path);
}

} // namespace kestrovan
