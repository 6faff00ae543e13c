#include "main_window.h"

namespace kestrovan {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName("Form1");
    setWindowTitle(QString::fromLatin1(kCaption));
}

} // namespace kestrovan
