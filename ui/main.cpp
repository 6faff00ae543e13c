#include "ui/main_window.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrovan");
    kestrovan::MainWindow window;
    window.show();
    // A folder, or an all_channel.dat in one, given on the command line is
    // opened at once.
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        const QFileInfo given(args.at(1));
        const QString folder = given.isDir() ? given.absoluteFilePath() : given.absolutePath();
        window.loadFolder(folder, QFileInfo(folder + "/all_channel.dat").absoluteFilePath());
    }
    return QApplication::exec();
}
