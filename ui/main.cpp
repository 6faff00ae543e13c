#include "ui/main_window.h"
#include "ui/start_path.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrovan"));
    kestrovan::MainWindow window;
    // A send stopping after the window closed runs to its stop first.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&window, &kestrovan::MainWindow::readyToQuit, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    // A folder, or a file in one, given on the command line is opened at once.
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        kestrovan::openStartPath(window, args.at(1));
    return QApplication::exec();
}
