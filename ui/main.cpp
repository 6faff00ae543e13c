#include "ui/main_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrovan");
    kestrovan::MainWindow window;
    window.show();
    return QApplication::exec();
}
