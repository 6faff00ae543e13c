#include "main_window.h"

#include "link/file_set.h"
#include "link/program_folder.h"
#include "ui/image_button.h"
#include "ui/options_page.h"
#include "ui/organize_page.h"
#include "ui/satellite_page.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>

namespace kestrovan {

namespace {

// Shows the hourglass while a long operation runs.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

MainWindow::MainWindow(std::unique_ptr<Prompter> prompter, QWidget *parent)
    : QMainWindow(parent), prompter_(prompter ? std::move(prompter) : std::make_unique<DialogPrompter>())
{
    setObjectName("Form1");
    setWindowTitle(QString::fromLatin1(kCaption));
    setMinimumSize(kMinimumSize);
    resize(1180, 760);
    tmpFolder(); // created beside the program when missing

    pages_ = new QTabWidget;
    pages_->setObjectName("SSTab1");
    organizePage_ = new OrganizeListPage;
    satellitePage_ = new SatellitePage;
    optionsPage_ = new OptionsPage(*prompter_);
    pages_->addTab(organizePage_, QStringLiteral("Organize List          "));
    pages_->addTab(satellitePage_, QStringLiteral("Organize Sat && TP"));
    pages_->addTab(optionsPage_, QStringLiteral("Options                  "));
    setCentralWidget(pages_);

    buildMenus();
    buildStatusBar();

    connect(organizePage_->openFilesButton(), &QAbstractButton::clicked, this, &MainWindow::openFiles);
    connect(organizePage_->saveFilesButton(), &QAbstractButton::clicked, this, &MainWindow::saveFiles);
    connect(organizePage_, &OrganizeListPage::statusTextsChanged, this, &MainWindow::setCountPanels);
    connect(pages_, &QTabWidget::currentChanged, this, &MainWindow::pageChanged);
    connect(satellitePage_, &SatellitePage::statusTextsChanged, this,
            [this](const QString &a, const QString &b, const QString &c) {
                if (pages_->currentIndex() == 1)
                    setCountPanels({a, b, c});
            });

    optionsPage_->attachChooser(organizePage_->profileCombo());
    connect(optionsPage_, &OptionsPage::listTextColorChanged, organizePage_, &OrganizeListPage::setListTextColor);
    connect(optionsPage_, &OptionsPage::statusTextsChanged, this, &MainWindow::showProfileStatus);
    // The page chose its first profile before anything listened.
    organizePage_->setListTextColor(optionsPage_->listTextColor(), true);
    showProfileStatus();

    organizePage_->listTabs()->setCurrentIndex(1);
    pages_->setCurrentIndex(0);
    pageChanged(0);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus()
{
    auto action = [this](QMenu *menu, const char *name, const QString &text, auto slot) {
        QAction *a = menu ? menu->addAction(text) : menuBar()->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName("File");
    action(file, "Open", QStringLiteral("&Open"), [this] {
        pages_->setCurrentIndex(0);
        openFiles();
    })->setShortcut(QKeySequence::Open);
    action(file, "Save", QStringLiteral("&Save"), [this] {
        pages_->setCurrentIndex(0);
        saveFiles();
    })->setShortcut(QKeySequence::Save);
    file->addSeparator();
    action(file, "exit", QStringLiteral("E&xit"), [this] { close(); })->setShortcut(QKeySequence::Quit);
    action(nullptr, "OrganizeList", QStringLiteral("Organize List"), [this] { pages_->setCurrentIndex(0); });
    action(nullptr, "qqqw", QStringLiteral("Receive Files from AZBox"), [] {});
    action(nullptr, "qqqww", QStringLiteral("Send Files to AZBox"), [] {});
    action(nullptr, "OrganizeSatTP", QStringLiteral("Organize Sat && TP"), [this] { pages_->setCurrentIndex(1); });
    action(nullptr, "Options", QStringLiteral("Options"), [this] { pages_->setCurrentIndex(2); });
    action(nullptr, "About", QStringLiteral("About"), [this] {
        prompter_->message(this, Prompter::Icon::Information, QStringLiteral("About"),
                           QString::fromLatin1(kCaption)
                               + QStringLiteral("\r\n\r\nThe channel and tuning settings editor of the AZBox receiver."));
    });
}

void MainWindow::buildStatusBar()
{
    statusBar()->setObjectName("StatusBar1");
    statusBar()->setSizeGripEnabled(true);
    for (int i = 0; i < 5; ++i) {
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("StatusBar1.Panel%1").arg(i + 1));
        label->setFrameShape(QFrame::StyledPanel);
        label->setMinimumWidth(i == 1 ? 260 : 110);
        // The host panel takes the width the others leave.
        statusBar()->addPermanentWidget(label, i == 1 ? 1 : 0);
        panels_[static_cast<std::size_t>(i)] = label;
    }
}

void MainWindow::setStatusPanel(int panel, const QString &text)
{
    if (panel >= 1 && panel <= 5)
        panels_[static_cast<std::size_t>(panel - 1)]->setText(text);
}

QString MainWindow::statusPanel(int panel) const
{
    return panel >= 1 && panel <= 5 ? panels_[static_cast<std::size_t>(panel - 1)]->text() : QString();
}

void MainWindow::setCountPanels(const QStringList &texts)
{
    for (int i = 0; i < texts.size() && i < 3; ++i)
        setStatusPanel(3 + i, texts[i]);
}

void MainWindow::pageChanged(int page)
{
    if (page == 0)
        setCountPanels(organizePage_->pageStatusTexts());
    else if (page == 1)
        setCountPanels(satellitePage_->statusTexts());
}

void MainWindow::showMessage(const QString &title, const QString &text)
{
    // Failures carry the exclamation mark; the program's own refusals none.
    prompter_->message(this, title == QLatin1String("Failure") ? Prompter::Icon::Exclamation : Prompter::Icon::None,
                       title, text);
}

void MainWindow::openFiles()
{
    const QString path = prompter_->openFileName(this, QStringLiteral("Open"), programFolder(),
                                                 QStringLiteral(" (all_channel.dat)"), QStringLiteral("all_channel.dat"));
    if (path.isEmpty())
        return;
    loadFolder(QFileInfo(path).absolutePath(), path);
}

bool MainWindow::loadFolder(const QString &folder, const QString &shownPath)
{
    OpenResult result;
    {
        BusyCursor busy;
        result = openFileSet(folder);
    }
    if (!result.set) {
        showMessage(result.message.title, result.message.text);
        return false;
    }
    set_ = std::make_unique<SettingsSet>(std::move(*result.set));
    setWindowTitle(QString::fromLatin1(kCaption).left(23) + QStringLiteral("  -  [")
                   + QDir::toNativeSeparators(shownPath) + QStringLiteral("]"));
    showSet();
    return true;
}

void MainWindow::showSet()
{
    BusyCursor busy;
    organizePage_->showServices(set_ ? &set_->services : nullptr);
    // The last satellite comes up chosen, with its antenna settings.
    satellitePage_->showSet(set_.get());
    if (set_)
        satellitePage_->selectSatellite(static_cast<int>(set_->satellites.satellites.size()) - 1);
    setStatusPanel(3, QStringLiteral("Total Services : %1").arg(organizePage_->serviceModel()->rowCount()));
}

void MainWindow::saveFiles()
{
    if (!set_ || !set_->loaded())
        return;
    const QString path = prompter_->saveFileName(this, QStringLiteral("Select Location"), programFolder(),
                                                 QStringLiteral(" (*.*)"), QStringLiteral("Name is not used"));
    if (path.isEmpty())
        return;
    FileSetMessage failure;
    {
        BusyCursor busy;
        failure = saveFileSet(*set_, QFileInfo(path).absolutePath());
    }
    if (!failure.isEmpty())
        showMessage(failure.title, failure.text);
}

void MainWindow::showProfileStatus()
{
    setStatusPanel(1, optionsPage_->profileStatusText());
    setStatusPanel(2, optionsPage_->hostStatusText());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    optionsPage_->saveProfiles();
    event->accept();
}

} // namespace kestrovan
