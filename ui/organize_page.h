// The "Organize List" page: the service list with its filters, the inner
// tabs of order lists, bouquets, genres and countries, the profile chooser
// and the file and transfer buttons.
#pragma once

#include "core/service_list.h"
#include "ui/service_model.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTableView;

namespace kestrovan {

class BalloonTip;
class BusyBar;
class ImageButton;

class OrganizeListPage : public QWidget {
    Q_OBJECT
public:
    explicit OrganizeListPage(QWidget *parent = nullptr);

    // Shows a freshly loaded service list (nullptr: none): the filter
    // choices start on "- All Satellites -" and "- All Types -" and every
    // service is listed.
    void showServices(const ServiceList *list);
    // Refills the visible list from the satellite and type choices.
    void applySatelliteAndTypeFilter();
    // Refills it with the HD services of every satellite and type.
    void applyHdFilter();

    ServiceTableModel *serviceModel() { return model_; }
    QTableView *serviceList() { return serviceList_; }
    QComboBox *profileCombo() { return profileCombo_; }
    QTabWidget *listTabs() { return listTabs_; }
    ImageButton *openFilesButton() { return openFilesButton_; }
    ImageButton *saveFilesButton() { return saveFilesButton_; }
    ImageButton *receiveButton() { return receiveButton_; }
    ImageButton *sendButton() { return sendButton_; }
    BusyBar *uploadBusyBar() { return uploadBusyBar_; }
    QMenu *serviceMenu() { return serviceMenu_; }
    BalloonTip *listTip() { return listTip_; }
    int listTipRow() const { return listTipRow_; }

    // The count panels 3 to 5 for the inner tab shown, and for the page
    // itself (which always shows the bouquet counts).
    QStringList tabStatusTexts() const;
    QStringList pageStatusTexts() const;
    // The text colour of the lists: all nine, or only the service list, the
    // bouquet items, the bouquets and the TV order.
    void setListTextColor(const QColor &color, bool allLists);

signals:
    void statusTextsChanged(const QStringList &panels);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *makeGroupList(const char *objectName);
    void buildInnerTabs();
    void findByName(const QString &prefix);
    void showChannelTip(const QPoint &viewportPos);
    int rowsOf(const QTableView *view) const;

    const ServiceList *list_ = nullptr;
    bool loading_ = false;
    ServiceTableModel *model_;
    QTableView *serviceList_;
    QLineEdit *search_;
    QComboBox *satelliteFilter_;
    QComboBox *typeFilter_;
    QCheckBox *onlyHd_;
    QTabWidget *listTabs_;
    QComboBox *profileCombo_;
    ImageButton *openFilesButton_;
    ImageButton *saveFilesButton_;
    ImageButton *receiveButton_;
    ImageButton *sendButton_;
    BusyBar *uploadBusyBar_;
    QMenu *serviceMenu_;
    BalloonTip *listTip_;
    int listTipRow_ = 0; // the 1-based row the tip was last built for

    // The lists of the inner tabs, by their names.
    QTableView *bouquetItemList_; // ListView2
    QTableView *bouquetList_; // ListView5
    QTableView *tvOrderList_; // ListView8
    QTableView *radioOrderList_; // ListView9
    QTableView *genreMemberList_; // ListView10
    QTableView *genreList_; // ListView11
    QTableView *countryMemberList_; // ListView12
    QTableView *countryList_; // ListView13
};

} // namespace kestrovan
