/*
 * Builds the main window around one Document and one Prompter, which every page and ServiceActions
 * share. Menu actions and page buttons route load, save, receive and send through here, and a
 * ReceiverLink does the transfers. Loads and received sets end in replaceSet, saves in
 * saveFileSet, each read or write under a busy cursor, and each result is told through the
 * prompter. While the link is busy, every control in transferControls_ is disabled. Closing is a
 * small state machine in closing_: a close during a send either waits for sendEnded or stops the
 * link, and readyToQuit is emitted once, when no send runs.
 */
#include "ui/main_window.h"

#include "link/file_set.h"
#include "link/receiver_link.h"
#include "link/program_folder.h"
#include "text/name_text.h"
#include "ui/controls/about_dialog.h"
#include "ui/controls/busy_bar.h"
#include "ui/control_ids.h"
#include "ui/developer/developer_page.h"
#include "ui/controls/elided_label.h"
#include "ui/options/console_view.h"
#include "ui/controls/image_button.h"
#include "ui/options/options_page.h"
#include "ui/lists/organize_page.h"
#include "ui/satellites/satellite_page.h"
#include "ui/services/service_actions.h"
#include "ui/controls/status_window.h"
#include "ui/controls/transfer_indicator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

namespace kestrovan {

const QString MainWindow::kSendRunningText = QStringLiteral(
    "A send to the AZBox is running.\r\n\r\n"
    "Wait: the window stays open and closes by itself once the send has ended and told how it went.\r\n\r\n"
    "Close now: the send stops where the AZBox holds a whole set. Files uploaded under a temporary name are "
    "deleted, renames under way run to their end or are undone, and files already uploaded under their own "
    "names are put back as they were; the AZBox is not told to reload unless that has begun. The window closes "
    "at once, and the program ends when the send has stopped; the session log FTPLog.txt in the tmp folder tells "
    "what the AZBox holds.");
// closeDuringSend takes answer index 1 as "Close now", so the order of these buttons matters.
const QStringList MainWindow::kSendRunningButtons{QStringLiteral("Wait"), QStringLiteral("Close now")};

namespace {

// Shows the hourglass while a long operation runs.
struct BusyCursor {
    // The override cursor stacks, so each constructor must be matched by the destructor; scoping
    // one in a block restores the normal cursor before any message box is shown.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// With no prompter given, a DialogPrompter is made; the pages and ServiceActions keep references
// to it and to document_.
MainWindow::MainWindow(std::unique_ptr<Prompter> prompter, QWidget *parent)
    : QMainWindow(parent), prompter_(prompter ? std::move(prompter) : std::make_unique<DialogPrompter>())
{
    setObjectName(ids::mainWindow);
    setWindowTitle(QString::fromLatin1(kCaption));
    setMinimumSize(kMinimumSize);
    resize(1180, 760);
    tmpFolder(); // created beside the program when missing

    pages_ = new QTabWidget;
    pages_->setObjectName(ids::pageTabs);
    // The pages are made without a parent and become children of pages_ through addTab; their
    // order fixes indexes 0, 1 and 2, used by the menu actions, pageChanged and the satellite
    // status handler.
    organizePage_ = new OrganizeListPage(document_, *prompter_);
    satellitePage_ = new SatellitePage(document_, *prompter_);
    optionsPage_ = new OptionsPage(*prompter_);
    pages_->addTab(organizePage_, QStringLiteral("Organize List          "));
    pages_->addTab(satellitePage_, QStringLiteral("Organize Sat && TP"));
    pages_->addTab(optionsPage_, QStringLiteral("Options                  "));
    // developerPage_ stays nullptr unless DeveloperPage::wanted() holds; when present, its tab is
    // index 3.
    if (DeveloperPage::wanted()) {
        developerPage_ = new DeveloperPage(document_, *prompter_, *organizePage_->servicePanel());
        pages_->addTab(developerPage_, QStringLiteral("Developer"));
        connect(developerPage_, &DeveloperPage::antennaRecordChosen, satellitePage_,
                &SatellitePage::showAntennaRecordOf);
    }
    setCentralWidget(pages_);

    // The link and the status window are children of the window, which deletes them.
    link_ = new ReceiverLink(this);
    statusWindow_ = new StatusWindow(this);
    // Kept here because sendFiles starts this bar and sendEnded stops it.
    uploadBusyBar_ = organizePage_->uploadBusyBar();
    // ServiceActions lives as a child of the window; no pointer to it is kept.
    new ServiceActions(document_, *prompter_, *organizePage_->servicePanel(), this);

    buildMenus();
    buildStatusBar();
    connectLink();

    connect(organizePage_->openFilesButton(), &QAbstractButton::clicked, this, &MainWindow::openFiles);
    connect(organizePage_->saveFilesButton(), &QAbstractButton::clicked, this, &MainWindow::saveFiles);
    connect(organizePage_->receiveButton(), &QAbstractButton::clicked, this, &MainWindow::receiveFiles);
    connect(organizePage_->sendButton(), &QAbstractButton::clicked, this, &MainWindow::sendFiles);
    // The four page buttons join transferControls_; buildMenus adds the four matching actions and
    // connectLink the Telnet buttons, all disabled together by setTransferring.
    transferControls_ << organizePage_->openFilesButton() << organizePage_->saveFilesButton()
                      << organizePage_->receiveButton() << organizePage_->sendButton();
    connect(organizePage_, &OrganizeListPage::statusTextsChanged, this, &MainWindow::setCountPanels);
    connect(pages_, &QTabWidget::currentChanged, this, &MainWindow::pageChanged);
    connect(satellitePage_, &SatellitePage::statusTextsChanged, this,
            [this](const QString &a, const QString &b, const QString &c) {
                // The satellite page's counts reach the status bar only while it is the shown
                // page, so they never overwrite the list counts.
                if (pages_->currentIndex() == 1)
                    setCountPanels({a, b, c});
            });

    // The combo and the options page's profile list share one model, and choosing in either
    // selects the profile in both.
    optionsPage_->attachChooser(organizePage_->profileCombo());
    connect(optionsPage_, &OptionsPage::listTextColorChanged, organizePage_, &OrganizeListPage::setListTextColor);
    connect(optionsPage_, &OptionsPage::statusTextsChanged, this, &MainWindow::showProfileStatus);
    // The page chose its first profile before anything listened.
    organizePage_->setListTextColor(optionsPage_->listTextColor(), true);
    // Fills panels 1 and 2 with the first profile and its host, for the same reason.
    showProfileStatus();

    // The list page starts on its second inner tab.
    organizePage_->listTabs()->setCurrentIndex(1);
    pages_->setCurrentIndex(0);
    // The first added tab is already current, so setCurrentIndex(0) emits no currentChanged; the
    // direct call fills the count panels.
    pageChanged(0);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus()
{
    // Adds the action to menu, or straight onto the menu bar as a top-level item when menu is
    // null, names it for lookup by ids and wires triggered to slot; it returns the action so the
    // caller can add a shortcut or keep it.
    auto action = [this](QMenu *menu, QLatin1StringView name, const QString &text, auto slot) {
        QAction *a = menu ? menu->addAction(text) : menuBar()->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(ids::fileMenu);
    // Open and Save switch to the list page first, where the set is shown.
    action(file, ids::openAction, QStringLiteral("&Open"), [this] {
        pages_->setCurrentIndex(0);
        openFiles();
    })->setShortcut(QKeySequence::Open);
    action(file, ids::saveAction, QStringLiteral("&Save"), [this] {
        pages_->setCurrentIndex(0);
        saveFiles();
    })->setShortcut(QKeySequence::Save);
    file->addSeparator();
    action(file, ids::exitAction, QStringLiteral("E&xit"), [this] { close(); })->setShortcut(QKeySequence::Quit);
    action(nullptr, ids::organizeListAction, QStringLiteral("Organize List"), [this] { pages_->setCurrentIndex(0); });
    // Open and Save were the first two actions added to the File menu, so they sit at indexes 0
    // and 1; an action added before them would shift these.
    auto *open = file->actions().at(0);
    auto *save = file->actions().at(1);
    auto *receive =
        action(nullptr, ids::receiveAction, QStringLiteral("Receive Files from AZBox"), [this] { receiveFiles(); });
    auto *send = action(nullptr, ids::sendAction, QStringLiteral("Send Files to AZBox"), [this] { sendFiles(); });
    transferControls_ << open << save << receive << send;
    action(nullptr, ids::organizeSatAction, QStringLiteral("Organize Sat && TP"),
           [this] { pages_->setCurrentIndex(1); });
    action(nullptr, ids::optionsAction, QStringLiteral("Options"), [this] { pages_->setCurrentIndex(2); });
    action(nullptr, ids::aboutAction, QStringLiteral("About"), [this] { AboutDialog::showCredits(this); });
}

void MainWindow::buildStatusBar()
{
    statusBar()->setObjectName(ids::statusBar);
    statusBar()->setSizeGripEnabled(true);
    transferIndicator_ = new TransferIndicator;
    statusBar()->addWidget(transferIndicator_);
    // Five permanent panels to the right of the transfer indicator: panel 1 takes the profile
    // text, panel 2 the host text, and panels 3 to 5 the counts.
    for (int i = 0; i < 5; ++i) {
        auto *label = new ElidedLabel;
        label->setObjectName(ids::statusPanel(i + 1));
        label->setFrameShape(QFrame::StyledPanel);
        // The host panel takes the width the others leave.
        statusBar()->addPermanentWidget(label, i == 1 ? 1 : 0);
        panels_[static_cast<std::size_t>(i)] = label;
    }
}

// Panel numbers outside 1 to 5 are ignored, and statusPanel returns an empty string for them.
void MainWindow::setStatusPanel(int panel, const QString &text)
{
    if (panel >= 1 && panel <= 5)
        panels_[static_cast<std::size_t>(panel - 1)]->setText(text);
}

QString MainWindow::statusPanel(int panel) const
{
    return panel >= 1 && panel <= 5 ? panels_[static_cast<std::size_t>(panel - 1)]->text() : QString();
}

// Writes the texts into panels 3, 4 and 5 in order; extra texts are dropped and missing ones leave
// their panels as they were, so two texts update panels 3 and 4 while panel 5 keeps its old text.
void MainWindow::setCountPanels(const QStringList &texts)
{
    for (int i = 0; i < texts.size() && i < 3; ++i)
        setStatusPanel(3 + i, texts[i]);
}

// Only the list page (0) and the satellite page (1) have counts; the options and developer pages
// leave the panels showing the last counts.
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
    // An empty path means the dialog was cancelled. Only the folder of the chosen file is loaded;
    // the full path is what the caption shows.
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
        // The cursor covers the read alone, so it is back to normal before replaceSet shows any
        // message.
        BusyCursor busy;
        result = openFileSet(folder);
    }
    return replaceSet(std::move(result), QDir::toNativeSeparators(shownPath));
}

bool MainWindow::replaceSet(OpenResult result, const QString &shownPath)
{
    // A save into the folder that was cut off has just been completed.
    if (!result.notice.isEmpty())
        prompter_->message(this, Prompter::Icon::Information, result.notice.title, result.notice.text);
    // On refusal the loaded set stays, and false is returned once the message is shown.
    if (!result.set) {
        showMessage(result.message.title, result.message.text);
        return false;
    }
    // Taken before the set is moved into the document, since *result.set is moved from after that.
    const auto warning = damageWarning(*result.set);
    {
        BusyCursor busy;
        document_.replace(std::make_unique<SettingsSet>(std::move(*result.set)));
    }
    // The caption keeps the program name and version and appends the shown path in brackets, e.g.
    // "  -  [From AZBox]" after a receive.
    setWindowTitle(QString::fromLatin1(kCaption).left(23) + QStringLiteral("  -  [") + shownPath
                   + QStringLiteral("]"));
    // Refreshes the count panels of whichever page is shown, for the new set.
    pageChanged(pages_->currentIndex());
    // Files that were not read to their end are named once the set shows.
    if (!warning.empty())
        prompter_->message(this, Prompter::Icon::Exclamation, QStringLiteral("Kestrovan"),
                           nameText(warning));
    return true;
}

void MainWindow::saveFiles()
{
    // Without channels there is nothing to save and no dialog opens. The file name typed is not
    // used; only its folder is written to.
    if (!document_.hasChannels())
        return;
    const QString path = prompter_->saveFileName(this, QStringLiteral("Select Location"), programFolder(),
                                                 QStringLiteral(" (*.*)"), QStringLiteral("Name is not used"));
    if (path.isEmpty())
        return;
    FileSetMessage failure, notice;
    {
        BusyCursor busy;
        failure = saveFileSet(*document_.set(), QFileInfo(path).absolutePath(), {}, &notice);
    }
    // A failure takes precedence over any notice; a notice shows only after a successful save.
    if (!failure.isEmpty())
        showMessage(failure.title, failure.text);
    else if (!notice.isEmpty())
        prompter_->message(this, Prompter::Icon::Information, notice.title, notice.text);
}

void MainWindow::showProfileStatus()
{
    setStatusPanel(1, optionsPage_->profileStatusText());
    setStatusPanel(2, optionsPage_->hostStatusText());
}

void MainWindow::connectLink()
{
    // The Telnet test buttons are disabled during transfers like the page buttons.
    for (auto *button : optionsPage_->telnetButtons())
        transferControls_ << button;
    connect(link_, &ReceiverLink::busyChanged, this, &MainWindow::setTransferring);
    connect(link_, &ReceiverLink::transferPhaseChanged, transferIndicator_, &TransferIndicator::setPhase);
    // Status text that comes after the window closed is dropped; otherwise the status window pops
    // up only when hidden, so later texts update it in place.
    connect(link_, &ReceiverLink::statusText, this, [this](const QString &text) {
        if (closing_ == Closing::Closed)
            return;
        statusWindow_->setStatus(text);
        if (!statusWindow_->isVisible())
            statusWindow_->popUp();
    });
    connect(link_, &ReceiverLink::statusClosed, statusWindow_, &QWidget::hide);
    connect(link_, &ReceiverLink::consoleCleared, optionsPage_->console(), &ConsoleView::clearText);
    connect(link_, &ReceiverLink::consoleText, optionsPage_->console(), &ConsoleView::appendText);
    // The satellite imports show what they fetch there too.
    connect(satellitePage_, &SatellitePage::importStatus, this, [this](const QString &text) {
        statusWindow_->setStatus(text);
        if (!statusWindow_->isVisible())
            statusWindow_->popUp();
    });
    connect(satellitePage_, &SatellitePage::importStatusClosed, statusWindow_, &QWidget::hide);
    connect(link_, &ReceiverLink::message, this, &MainWindow::showLinkMessage);
    connect(link_, &ReceiverLink::receiveFinished, this, &MainWindow::received);
    connect(link_, &ReceiverLink::sendFinished, this, &MainWindow::sendEnded);
    // Each request reads the settings from the option fields at the moment of the click, so
    // unsaved edits are the ones used.
    connect(optionsPage_, &OptionsPage::testConnectionRequested, this,
            [this] { link_->testConnection(optionsPage_->connectionSettings()); });
    connect(optionsPage_, &OptionsPage::testLoginRequested, this,
            [this] { link_->testLogin(optionsPage_->connectionSettings()); });
    connect(optionsPage_, &OptionsPage::restartRequested, this,
            [this] { link_->reload(optionsPage_->connectionSettings()); });
}

// transferControls_ mixes widgets and actions, and qobject_cast picks the matching setEnabled;
// busy true disables them all and false enables them again.
void MainWindow::setTransferring(bool busy)
{
    satellitePage_->setTransferring(busy);
    for (QObject *o : transferControls_) {
        if (auto *w = qobject_cast<QWidget *>(o))
            w->setEnabled(!busy);
        else if (auto *a = qobject_cast<QAction *>(o))
            a->setEnabled(!busy);
    }
}

void MainWindow::showLinkMessage(const LinkMessage &m)
{
    // Once the window is closed, the session log is what tells.
    if (closing_ == Closing::Closed)
        return;
    // Maps the link's icon by its position: 0 none, 1 information, 2 exclamation, 3 critical.
    static const Prompter::Icon icons[] = {Prompter::Icon::None, Prompter::Icon::Information,
                                           Prompter::Icon::Exclamation, Prompter::Icon::Critical};
    prompter_->message(this, icons[static_cast<int>(m.icon)], m.title, m.text);
}

void MainWindow::receiveFiles()
{
    // The result comes later through receiveFinished, handled in received.
    link_->receive(optionsPage_->connectionSettings());
}

void MainWindow::received(const ReceiveResult &result)
{
    // A stopped receive, or one ending after the window closed, loads nothing.
    if (result.stopped || closing_ == Closing::Closed)
        return;
    ReceivedSet outcome;
    {
        BusyCursor busy;
        // The received files become a set through the tmp folder, under the busy cursor.
        outcome = receivedSet(result, tmpFolder());
    }
    // Nothing to load and nothing to say: the link has said why.
    if (!outcome.opened.set && outcome.opened.message.isEmpty())
        return;
    // afterLoad is shown only once the set has loaded, with the caption reading From AZBox.
    if (replaceSet(std::move(outcome.opened), QStringLiteral("From AZBox")) && !outcome.afterLoad.isEmpty())
        prompter_->message(this, Prompter::Icon::Exclamation, outcome.afterLoad.title, outcome.afterLoad.text);
}

void MainWindow::sendFiles()
{
    // Without channels, or while the link is busy, nothing is sent.
    if (!document_.hasChannels() || link_->isBusy())
        return;
    std::vector<FileImage> images;
    // One image for each name in kSetFiles that imageToWrite returns one for; a name without an
    // image is left out of the upload.
    for (const char *name : kSetFiles)
        if (const auto image = imageToWrite(*document_.set(), name))
            images.push_back({QString::fromLatin1(name),
                              QByteArray(reinterpret_cast<const char *>(image->data()),
                                         static_cast<qsizetype>(image->size()))});
    // The upload bar starts only when the link accepted the send; sendEnded stops it.
    if (link_->send(optionsPage_->connectionSettings(), images)) {
        uploadBusyBar_->setRunning(true);
        uploadBusyBar_->setStep(BusyBar::kSlow);
    }
}

// A first close during a send asks; "Wait" sets AfterSend and ignores the event, and sendEnded
// calls close again, which now passes the sending check and shuts down. Once closed, any further
// close is simply accepted.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (closing_ == Closing::Closed) {
        event->accept();
        return;
    }
    if (link_->isSending() && !closeDuringSend()) {
        event->ignore();
        return;
    }
    // A receive changes nothing on the receiver: it ends at once. A send
    // was told to stop where the receiver holds a whole set.
    closing_ = Closing::Closed;
    // closing_ is Closed before stop, so status texts and messages the stop raises are dropped.
    link_->stop();
    // Open dialogs go without running what they were opened for.
    for (auto *dialog : findChildren<QDialog *>())
        if (dialog->isVisible())
            dialog->reject();
    statusWindow_->hide();
    // Profiles are saved on every close, which also writes a colour stored in a profile but not
    // yet saved.
    optionsPage_->saveProfiles();
    event->accept();
    // Emits readyToQuit now unless a send is still stopping; in that case sendEnded calls this
    // again.
    quitWhenIdle();
}

bool MainWindow::closeDuringSend()
{
    // Index 1 of kSendRunningButtons is "Close now".
    const int answer = prompter_->choose(this, Prompter::Icon::Question, QStringLiteral("Kestrovan"),
                                         kSendRunningText, kSendRunningButtons);
    // The send may have ended while the question was open: then the
    // window closes whatever the answer.
    if (!link_->isSending() || answer == 1)
        return true;
    // After "Wait", the next sendEnded closes the window.
    closing_ = Closing::AfterSend;
    return false;
}

void MainWindow::sendEnded()
{
    // For AfterSend the close is posted with a zero timer, so it runs after this signal's
    // handling, not inside the link's notification.
    uploadBusyBar_->setRunning(false);
    // Its messages were shown before this.
    if (closing_ == Closing::AfterSend)
        QTimer::singleShot(0, this, &QWidget::close);
    else if (closing_ == Closing::Closed)
        quitWhenIdle();
}

void MainWindow::quitWhenIdle()
{
    // quitTold_ keeps readyToQuit to one emission; while a send still runs, the later sendEnded
    // tries again.
    if (quitTold_ || link_->isSending())
        return;
    quitTold_ = true;
    emit readyToQuit();
}

} // namespace kestrovan
