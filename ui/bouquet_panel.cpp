/*
 * Builds the bouquet tab from two models over one document: the bouquets, and the items of one
 * bouquet. The selection signal, the bouquet model's reset handler and selectBouquet all keep the
 * item model on the bouquet selected in the view. Table positions are mapped to view rows by
 * rowOf, and back by positionOf. Resets of either model raise statusTextsChanged. Mouse moves over
 * the item viewport, caught by the event filter, drive a tip shared through ListTip, whose row
 * field records which item the tip shows.
 */
#include "bouquet_panel.h"

#include "core/names.h"
#include "ui/balloon_tip.h"
#include "ui/list_look.h"
#include "ui/list_tip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace kestrovan {

using lists::NameListModel;
using lists::RefListModel;

BouquetPanel::BouquetPanel(Document &document, ListTip &tip, QWidget *parent)
    : QWidget(parent), document_(document), tip_(tip)
{
    bouquetModel_ = new NameListModel(document_, NameListModel::Table::Bouquets, this);
    itemModel_ = new RefListModel(document_, RefListModel::Source::Bouquet, this);
    itemView_ = makeReportList("ListView2", itemModel_, lists::kRefVisibleColumns, lists::kKeyRole);
    bouquetView_ = makeReportList("ListView5", bouquetModel_, -1, lists::kKeyRole);
    bouquetView_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tracking makes MouseMove arrive without a button held, which the event filter needs in order
    // to follow the cursor.
    itemView_->viewport()->setMouseTracking(true);
    itemView_->viewport()->installEventFilter(this);

    sizeReferenceColumns(itemView_);
    auto *items = new QVBoxLayout;
    items->addWidget(listCaption(QStringLiteral("User Bouquet details"), "Text21(9)"));
    items->addWidget(itemView_, 1);
    auto *bouquets = new QVBoxLayout;
    bouquets->addWidget(listCaption(QStringLiteral("Bouquets"), "Text21(10)"));
    bouquets->addWidget(bouquetView_, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(items, 55);
    layout->addLayout(bouquets, 45);

    // The items always show the selected bouquet, however it was chosen.
    connect(bouquetView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { itemModel_->setBouquet(selectedBouquet()); });
    connect(bouquetModel_, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset the selection may name another bouquet. The item model is set only when it
        // differs.
        if (selectedBouquet() != itemModel_->bouquet())
            itemModel_->setBouquet(selectedBouquet());
        emit statusTextsChanged();
    });
    connect(itemModel_, &QAbstractItemModel::modelReset, this, &BouquetPanel::statusTextsChanged);

    // A new set comes up with its first bouquet chosen.
    subscription_ = document_.subscribe([this](const Change &change) {
        // positionOf(0) gives the table position shown in view row 0.
        if (change.has(Change::WholeSet))
            selectBouquet(bouquetModel_->positionOf(0));
    });
}

int BouquetPanel::selectedBouquet() const
{
    const auto rows = bouquetView_->selectionModel()->selectedRows();
    // The view allows a single selection, so only the first selected row counts.
    return rows.isEmpty() ? -1 : bouquetModel_->positionOf(rows.first().row());
}

void BouquetPanel::selectBouquet(int position)
{
    // A negative position, or one with no row (rowOf below 0), clears the selection and empties
    // the items.
    const int row = position >= 0 ? bouquetModel_->rowOf(static_cast<std::size_t>(position)) : -1;
    if (row < 0) {
        bouquetView_->selectionModel()->clearSelection();
        itemModel_->setBouquet(-1);
        return;
    }
    const auto index = bouquetModel_->index(row, 0);
    bouquetView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                               | QItemSelectionModel::Rows);
    bouquetView_->scrollTo(index);
    // The selectionChanged handler may already have set this bouquet, so it is not set a second
    // time.
    if (itemModel_->bouquet() != position)
        itemModel_->setBouquet(position);
}

QStringList BouquetPanel::statusTexts() const
{
    return {QStringLiteral("Items in Bouquet : %1").arg(itemModel_->rowCount()),
            QStringLiteral("Bouquets : %1").arg(bouquetModel_->rowCount())};
}

void BouquetPanel::showItemTip(const QPoint &pos)
{
    if (itemModel_->rowCount() == 0)
        return;
    // The +1 makes 0 mean "no row": indexAt off the rows gives -1, which becomes 0. The first row
    // gives 1.
    const int row = itemView_->indexAt(pos).row() + 1;
    // Still on the same row, so the tip is left as it is.
    if (row == tip_.row)
        return;
    tip_.row = row;
    if (row == 0) {
        tip_.tip->detach();
        return;
    }
    tip_.tip->setTitle("User Bouquet details");
    tip_.tip->setTipText(QString::fromStdU16String(decodeName(itemModel_->tip(row - 1))));
    tip_.tip->attach(itemView_->viewport());
}

bool BouquetPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == itemView_->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            showItemTip(static_cast<QMouseEvent *>(event)->position().toPoint());
        } else if (event->type() == QEvent::Leave && tip_.tip->target() == itemView_->viewport()) {
            tip_.row = 0;
            tip_.tip->detach();
        }
    }
    // The base result is passed on, so the views still get their mouse events.
    return QWidget::eventFilter(watched, event);
}

} // namespace kestrovan
