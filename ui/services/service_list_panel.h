// The service list with its name search, satellite and type filters and
// "Only HD", the "Channel Info" tip, the service popup and the file buttons
// under it.
#pragma once

#include "core/document.h"
#include "services/service_model.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QTableView;

namespace kestrovan {

class ImageButton;
struct ListTip;

class ServiceListPanel : public QWidget {
    Q_OBJECT
public:
    ServiceListPanel(Document &document, ListTip &tip, QWidget *parent = nullptr);

    // Refills the visible list from the satellite and type choices.
    void applySatelliteAndTypeFilter();
    // Refills it with the HD services of every satellite and type.
    void applyHdFilter();

    ServiceTableModel *model() { return model_; }
    QTableView *view() { return view_; }
    QMenu *serviceMenu() { return serviceMenu_; }
    // The items of the service popup.
    struct MenuItems {
        QAction *lock; // "LOCK"
        QAction *unlock; // "UnLOCK"
        QAction *insertHdFlag; // "Insert HD Flag"
        QAction *removeHdFlag; // "Remove HD Flag"
        QAction *edit; // "Edit"
    };
    const MenuItems &menuItems() const { return menuItems_; }
    // The satellite the filter shows ("- All Satellites -" included).
    QString satelliteChoice() const;
    ImageButton *openFilesButton() { return openFilesButton_; }
    ImageButton *saveFilesButton() { return saveFilesButton_; }
    // The rows of the loaded list behind the selected visible rows, in
    // visible order; rows without a record are left out.
    std::vector<const ServiceRow *> selectedServices() const;
    // Selects the service with this key and shows it; false when no visible
    // row with a record carries it.
    bool locate(std::uint32_t flag);
    // Selects the service whose record is at this offset and shows it;
    // false when no visible row is that service.
    bool locateRecord(std::size_t recordOffset);

signals:
    // The number of visible services changed.
    void countChanged(int services);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A new set: the filters start on "- All Satellites -" and "- All Types -".
    void showNewSet();
    // The satellite names changed: the filter offers the new ones, keeping
    // its choice where a satellite still reads so.
    void refillSatelliteFilter();
    void findByName(const QString &prefix);
    void showChannelTip(const QPoint &viewportPos);
    void hideChannelTip();

    Document &document_;
    ListTip &tip_;
    bool loading_ = false;
    ServiceTableModel *model_;
    QTableView *view_; // ListView1
    QLineEdit *search_; // Text18
    QComboBox *satelliteFilter_; // Combo15
    QComboBox *typeFilter_; // Combo16
    QCheckBox *onlyHd_; // Check4
    QMenu *serviceMenu_; // D3
    MenuItems menuItems_{};
    ImageButton *openFilesButton_; // Button31
    ImageButton *saveFilesButton_; // Button32
    Document::Subscription subscription_;
};

} // namespace kestrovan
