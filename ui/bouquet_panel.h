// The "FAV." tab: the bouquets ("Bouquets") and the items of the selected
// one ("User Bouquet details") with their tip.
#pragma once

#include "core/document.h"
#include "lists/list_models.h"

#include <QWidget>

class QTableView;

namespace kestrovan {

struct ListTip;

class BouquetPanel : public QWidget {
    Q_OBJECT
public:
    BouquetPanel(Document &document, ListTip &tip, QWidget *parent = nullptr);

    lists::NameListModel *bouquetModel() { return bouquetModel_; }
    lists::RefListModel *itemModel() { return itemModel_; }
    QTableView *bouquetView() { return bouquetView_; }
    QTableView *itemView() { return itemView_; }

    // The table position of the selected bouquet, or -1.
    int selectedBouquet() const;
    // Selects the bouquet at a table position (-1: none); its items follow.
    void selectBouquet(int position);

    // Status panels 4 and 5 while the tab is shown.
    QStringList statusTexts() const;

signals:
    void statusTextsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showItemTip(const QPoint &viewportPos);

    Document &document_;
    ListTip &tip_;
    lists::NameListModel *bouquetModel_;
    lists::RefListModel *itemModel_;
    QTableView *itemView_; // ListView2
    QTableView *bouquetView_; // ListView5
    Document::Subscription subscription_;
};

} // namespace kestrovan
