/*
 * Turns a path typed at start into a folder and loads that folder's all_channel.dat, showing a
 * warning instead when nothing exists there.
 */
#include "ui/start_path.h"

#include "ui/main_window.h"

#include <QDir>
#include <QFileInfo>

namespace kestrovan {

void openStartPath(MainWindow &window, const QString &typed)
{
    if (typed.isEmpty())
        return;
    const QFileInfo given(typed);
    if (!given.exists()) {
        window.prompter().message(&window, Prompter::Icon::Exclamation, QStringLiteral("Failure"),
                                  QStringLiteral("There is no such folder.\r\n\r\n") + typed);
        return;
    }
    // A file falls back to its folder, so ".../set/all_channel.dat" and ".../set" both load
    // ".../set".
    const QString folder = given.isDir() ? given.absoluteFilePath() : given.absolutePath();
    window.loadFolder(folder, QDir(folder).absoluteFilePath(QStringLiteral("all_channel.dat")));
}

} // namespace kestrovan
