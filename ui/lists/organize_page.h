// The "Organize List" page: the service list on the left; on the right the
// inner tabs of the order lists, bouquets, genres and countries, and under
// them the profile chooser and the transfer buttons.
#pragma once

#include "core/document.h"
#include "lists/bouquet_edit.h"
#include "ui/controls/list_tip.h"

#include <QWidget>

class QComboBox;
class QTabWidget;
class QTableView;

namespace kestrovan {

class BalloonTip;
class BouquetPanel;
class BusyBar;
class ChannelOrderPanel;
class GroupPanel;
class ImageButton;
class Prompter;
class ServiceListPanel;
class ServiceTableModel;

class OrganizeListPage : public QWidget {
    Q_OBJECT
public:
    OrganizeListPage(Document &document, Prompter &prompter, QWidget *parent = nullptr);

    ServiceListPanel *servicePanel() { return servicePanel_; }
    ChannelOrderPanel *channelOrderPanel() { return orderPanel_; }
    BouquetPanel *bouquetPanel() { return bouquetPanel_; }
    GroupPanel *genrePanel() { return genrePanel_; }
    GroupPanel *countryPanel() { return countryPanel_; }

    ServiceTableModel *serviceModel();
    QTableView *serviceList();
    QComboBox *profileCombo() { return profileCombo_; }
    // The clipboards of the channel lists (they outlast every load).
    lists::ListClipboards &clipboards() { return clipboards_; }
    QTabWidget *listTabs() { return listTabs_; }
    ImageButton *openFilesButton();
    ImageButton *saveFilesButton();
    ImageButton *receiveButton() { return receiveButton_; }
    ImageButton *sendButton() { return sendButton_; }
    BusyBar *uploadBusyBar() { return uploadBusyBar_; }
    BalloonTip *listTip() { return listTip_.tip; }
    int listTipRow() const { return listTip_.row; }

    // The count panels 3 to 5 for the inner tab shown, and for the page
    // itself (which always shows the bouquet counts).
    QStringList tabStatusTexts() const;
    QStringList pageStatusTexts() const;
    // The text colour of the lists: all nine, or only the service list, the
    // bouquet items, the bouquets and the TV order.
    void setListTextColor(const QColor &color, bool allLists);

signals:
    void statusTextsChanged(const QStringList &panels);

private:
    QString totalText() const;
    // Selects a service in the service list by its key, for a locate.
    void locateService(std::uint32_t flag);

    Document &document_;
    ListTip listTip_;
    lists::ListClipboards clipboards_;
    ServiceListPanel *servicePanel_;
    QTabWidget *listTabs_; // SSTab3
    ChannelOrderPanel *orderPanel_;
    BouquetPanel *bouquetPanel_;
    GroupPanel *genrePanel_;
    GroupPanel *countryPanel_;
    QComboBox *profileCombo_; // Combo17
    ImageButton *receiveButton_; // Button16
    ImageButton *sendButton_; // Button24
    BusyBar *uploadBusyBar_; // VistaProgress2
};

} // namespace kestrovan
