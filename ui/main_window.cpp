#include "main_window.h"

namespace kestrovan {

MainWindow::MainWindow(std::unique_ptr<Prompter> prompter, QWidget *parent)
    : QMainWindow(parent), prompter_(prompter ? std::move(prompter) : std::make_unique<DialogPrompter>())
{
    setObjectName("Form1");
    setWindowTitle(QString::fromLatin1(kCaption));
}

MainWindow::~MainWindow() = default;

} // namespace kestrovan
