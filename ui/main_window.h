// The main window: it owns the loaded file set and the three pages that
// show it, the menus and the status bar.
#pragma once

#include "core/document.h"
#include "link/file_set.h"
#include "ui/prompter.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QLabel;
class QTabWidget;

namespace kestrovan {

class BusyBar;
class DeveloperPage;
class OptionsPage;
class ReceiverLink;
class StatusWindow;
class TransferIndicator;
struct LinkMessage;
struct ReceiveResult;
struct SendResult;
class OrganizeListPage;
class SatellitePage;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char *kCaption = "Kestrovan   v.0.9.2880c";
    // The smallest size the window takes: 13100 by 9000 twips.
    static constexpr QSize kMinimumSize{873, 600};

    // The window keeps the prompter; tests pass their own.
    explicit MainWindow(std::unique_ptr<Prompter> prompter = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    Prompter &prompter() { return *prompter_; }
    ReceiverLink *receiverLink() { return link_; }
    StatusWindow *statusWindow() { return statusWindow_; }
    // The document that owns the loaded set, and the set (or nullptr).
    Document &document() { return document_; }
    const SettingsSet *fileSet() const { return document_.set(); }
    OrganizeListPage *organizePage() { return organizePage_; }
    SatellitePage *satellitePage() { return satellitePage_; }
    TransferIndicator *transferIndicator() { return transferIndicator_; }
    // The developer tab, or nullptr when it is not wanted.
    DeveloperPage *developerPage() { return developerPage_; }

    // "Open Files": choose all_channel.dat in a folder and load the set there.
    void openFiles();
    // "Save Files": choose a folder and write the loaded set into it.
    void saveFiles();
    // Loads the set in a folder; on success it replaces the loaded one and
    // the caption shows `shownPath`. Returns false (with the message shown)
    // when the set was refused; the loaded set then stays.
    bool loadFolder(const QString &folder, const QString &shownPath);
    // "Receive from AZBox": fetch the set from the receiver and load it.
    void receiveFiles();
    // "Send to AZBox": upload the loaded set and make the receiver reload.
    void sendFiles();

    void setStatusPanel(int panel, const QString &text); // 1..5
    QString statusPanel(int panel) const;

    // The texts of the question asked when the window is closed during a send.
    static const QString kSendRunningText;
    static const QStringList kSendRunningButtons; // "Wait", "Close now"

signals:
    // The window was closed and nothing it started runs on that may not be
    // cut: the program may end. After a close during a send, this comes
    // once the send has stopped.
    void readyToQuit();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildStatusBar();
    void pageChanged(int page);
    void setCountPanels(const QStringList &texts);
    void showMessage(const QString &title, const QString &text);
    void showProfileStatus();
    void connectLink();
    void setTransferring(bool busy);
    void showLinkMessage(const LinkMessage &message);
    void received(const ReceiveResult &result);
    bool replaceSet(OpenResult result, const QString &shownPath);
    // After a close while a send runs: whether the window may close now,
    // stopping the send, or is to wait for its end.
    bool closeDuringSend();
    void sendEnded();
    void quitWhenIdle();

    std::unique_ptr<Prompter> prompter_;
    Document document_;
    QTabWidget *pages_;
    OrganizeListPage *organizePage_;
    SatellitePage *satellitePage_;
    OptionsPage *optionsPage_;
    std::array<QLabel *, 5> panels_{};
    ReceiverLink *link_;
    StatusWindow *statusWindow_;
    BusyBar *uploadBusyBar_;
    TransferIndicator *transferIndicator_ = nullptr;
    DeveloperPage *developerPage_ = nullptr;
    // The actions that load, save or transfer: off while a transfer runs.
    QList<QObject *> transferControls_;
    // Where a close of the window stands: none asked for, waiting for the
    // send to end, or closed (a send still stopping).
    enum class Closing { No, AfterSend, Closed };
    Closing closing_ = Closing::No;
    bool quitTold_ = false;
};

} // namespace kestrovan
