// The "FAV." tab: the bouquets ("Bouquets") and the items of the selected
// one ("User Bouquet details") with their tip; the bouquet and item popups,
// keys, drag and drop, the clipboards and the bouquet name dialog.
#pragma once

#include "core/document.h"
#include "lists/bouquet_edit.h"
#include "ui/edit_runner.h"
#include "lists/list_models.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class QMenu;
#include <QMimeData>
class QTableView;

namespace kestrovan {

class DragListView;
class ImageButton;
class NameDialog;
class Prompter;
class ServiceTableModel;
struct ListTip;

class BouquetPanel : public QWidget {
    Q_OBJECT
public:
    BouquetPanel(Document &document, Prompter &prompter, ListTip &tip, lists::ListClipboards &clipboards,
                 QWidget *parent = nullptr);

    // The service list whose services the items take by drop, and whose
    // shown rows an insert needs.
    void setServiceList(QTableView *view, ServiceTableModel *model);

    lists::NameListModel *bouquetModel() { return bouquetModel_; }
    lists::RefListModel *itemModel() { return itemModel_; }
    QTableView *bouquetView();
    QTableView *itemView();
    DragListView *bouquetDragView() { return bouquetView_; }
    DragListView *itemDragView() { return itemView_; }
    QMenu *bouquetMenu() { return bouquetMenu_; }
    QMenu *itemMenu() { return itemMenu_; }
    NameDialog *nameDialog() { return nameDialog_; }

    // The table position of the selected bouquet, or -1.
    int selectedBouquet() const;
    // Selects the bouquet at a table position (-1: none); its items follow.
    void selectBouquet(int position);

    // Status panels 4 and 5 while the tab is shown.
    QStringList statusTexts() const;

    // The bouquet commands (popup D5, the keys and the buttons).
    void removeBouquet();
    void insertBouquet(); // asks for the name
    void addBouquet(); // asks for the name
    void renameBouquet(); // asks for the name
    void cutBouquet();
    void copyBouquet();
    void pasteBouquet();
    void moveBouquetUp();
    void moveBouquetDown();
    void updateItems();
    // The item commands (popup D4 and the keys).
    void deleteItems();
    void cutItems();
    void copyItems();
    void pasteItems();
    void locateItem();

signals:
    void statusTextsChanged();
    // A set was loaded: the tab wants to be in front.
    void setLoaded();
    // "Locate In Service List" of an item: its key.
    void locateRequested(std::uint32_t flag);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showItemTip(const QPoint &viewportPos);
    bool bouquetKey(int key, Qt::KeyboardModifiers modifiers);
    bool itemKey(int key, Qt::KeyboardModifiers modifiers);
    void dropOnBouquets(const QObject *source, int hitRow);
    void dropOnItems(const QObject *source, const QMimeData *mime, int hitRow);
    void removeItemAt(int row);

    std::vector<std::string> satNames() const;
    int selectedBouquetRow() const;
    QString bouquetNameAt(int row) const;
    void selectBouquetRow(int row);

    Document &document_;
    Prompter &prompter_;
    EditRunner runner_;
    ListTip &tip_;
    lists::ListClipboards &clipboards_;
    QTableView *serviceView_ = nullptr;
    ServiceTableModel *serviceModel_ = nullptr;
    lists::NameListModel *bouquetModel_;
    lists::RefListModel *itemModel_;
    DragListView *itemView_; // ListView2
    DragListView *bouquetView_; // ListView5
    QMenu *itemMenu_; // D4
    QMenu *bouquetMenu_; // D5
    ImageButton *updateButton_; // Button19
    ImageButton *upButton_; // Button20
    ImageButton *downButton_; // Button21
    NameDialog *nameDialog_; // Form3
    Document::Subscription subscription_;
};

} // namespace kestrovan
