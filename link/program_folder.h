// The folder "beside the program": tmp, Profiles.ini, FTPLog.txt and the
// other INI files live there.
#pragma once

#include <QString>

class QFileDevice;

namespace kestrovan {

// KESTROVAN_HOME when set; else the program's own folder when it is
// writable; else the per-user application data folder. Created if missing.
QString programFolder();
// programFolder()/tmp, created if missing.
QString tmpFolder();

// Why a file in `folder` could not be opened or written, when `needed` more
// bytes were to go into it.
enum class WriteProblem {
    DiskFull, // no room left on its disk
    ReadOnly, // the folder or its disk takes no writes
    Other,
};
WriteProblem writeProblem(const QFileDevice &file, const QString &folder, qint64 needed = 0);
// The same as the user reads it: "The disk is full.", "The folder is
// read-only." or the system's description, each followed by the path.
QString writeProblemText(const QFileDevice &file, const QString &folder, const QString &path, qint64 needed = 0);

} // namespace kestrovan
