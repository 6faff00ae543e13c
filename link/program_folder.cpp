#include "program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kestrovan {

QString programFolder()
{
    QString folder = qEnvironmentVariable("KESTROVAN_HOME");
    if (folder.isEmpty()) {
        const QString own = QCoreApplication::applicationDirPath();
        const QFileInfo info(own);
        folder = (!own.isEmpty() && info.isDir() && info.isWritable())
                     ? own
                     : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

QString tmpFolder()
{
    const QString folder = programFolder() + QStringLiteral("/tmp");
    QDir().mkpath(folder);
    return folder;
}

} // namespace kestrovan
