/*
 * A table view that starts drags of its selected rows and accepts drops only from the widgets
 * given to setDropSources. A drag's payload is only the list's object name under kMimeType,
 * offered as a move. While a drag is over the list, dragMoveEvent scrolls near the edges and sets
 * dropLine_. paintEvent draws that line over the table, and leaving or dropping clears it. Drops
 * change nothing here: dropFrom emits dropped with the row under the point and leaves the rest to
 * the owner. The drop action is Move for a drag from this list and Copy for one from another list.
 */
#include "ui/lists/drag_list_view.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kestrovan {

namespace {

// The bands near the edges where a drag scrolls the list: 220 and 320
// twips at 15 twips a pixel.
constexpr int kTopBand = 15;
// Example: with a viewport 300 pixels high, a drag scrolls down once y reaches 279.
constexpr int kBottomBand = 21;

} // namespace

DragListView::DragListView(QWidget *parent) : QTableView(parent)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The built-in indicator is off because paintEvent draws its own line at dropLine_.
    setDropIndicatorShown(false);
    // Scrolling during a drag is done a line per move, near the edges.
    setAutoScroll(false);
    // Drags start from the list by default; owners such as member lists switch this off.
    setDragsRows(true);
}

void DragListView::setDragsRows(bool on)
{
    setDragEnabled(on);
}

void DragListView::setDropSources(QList<const QWidget *> sources)
{
    sources_ = std::move(sources);
}

// True only for a non-null source that is the same pointer as one of sources_. An empty list
// refuses everything.
bool DragListView::takesDropsFrom(const QObject *source) const
{
    // A drag from outside the program has no source.
    for (const auto *s : sources_)
        if (source && s == source)
            return true;
    return false;
}

// selectedRows gives one index per fully selected row in selection order. Sorting puts them in
// list order. The result is empty without a selection model.
std::vector<int> DragListView::selectedRowNumbers() const
{
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    for (const auto &index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Example: rows 2 and 5 selected with row 5 current gives 5; with the unselected row 3 current it
// gives 2.
int DragListView::chosenRow() const
{
    const auto current = currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), {}))
        return current.row();
    const auto rows = selectedRowNumbers();
    return rows.empty() ? -1 : rows.front();
}

void DragListView::selectOnly(int row)
{
    // Clearing first means an out-of-range row, such as -1, leaves nothing selected. Focus is
    // taken either way.
    selectionModel()->clearSelection();
    if (model() && row >= 0 && row < model()->rowCount()) {
        const auto index = model()->index(row, 0);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    setFocus();
}

bool DragListView::dropFrom(const QObject *source, const QMimeData *mime, const QPoint &pos)
{
    // Cleared before the source check, so a refused drop also removes the line.
    setDropLine(-1);
    if (!takesDropsFrom(source))
        return false;
    const auto hit = indexAt(pos);
    // hitRow is -1 when the point is below the last row or over an empty list.
    emit dropped(source, mime, hit.isValid() ? hit.row() : -1);
    return true;
}

void DragListView::startDrag(Qt::DropActions)
{
    if (!selectionModel() || !selectionModel()->hasSelection())
        return;
    auto *mime = new QMimeData;
    // The payload holds no row data; a receiver has to work out the rows from the source list.
    mime->setData(QString::fromLatin1(kMimeType), objectName().toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // exec runs until the drag ends and offers only a move.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

// Accepting here is what lets move and drop events reach this list.
void DragListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (takesDropsFrom(event->source())) {
        event->setDropAction(event->source() == this ? Qt::MoveAction : Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DragListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!takesDropsFrom(event->source())) {
        event->ignore();
        return;
    }
    // Position in viewport coordinates, the same space indexAt and visualRect use.
    const QPoint pos = event->position().toPoint();
    scrollNearEdges(pos.y());
    if (showsDropLine_) {
        const auto hit = indexAt(pos);
        const int last = model() ? model()->rowCount() - 1 : -1;
        // Over a row, the line goes at that row's top. Below the rows, it goes one pixel under the
        // last row's bottom. With no rows it goes at 0.
        setDropLine(hit.isValid() ? visualRect(hit).top()
                    : last >= 0   ? visualRect(model()->index(last, 0)).bottom() + 1
                                  : 0);
    }
    event->setDropAction(event->source() == this ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void DragListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropLine(-1);
    event->accept();
}

void DragListView::dropEvent(QDropEvent *event)
{
    const auto action = event->source() == this ? Qt::MoveAction : Qt::CopyAction;
    if (dropFrom(event->source(), event->mimeData(), event->position().toPoint())) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
}

void DragListView::scrollNearEdges(int y)
{
    // Each move event inside a band scrolls one step, so scrolling goes on only while the pointer
    // keeps moving.
    if (y <= kTopBand)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (y >= viewport()->height() - kBottomBand)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void DragListView::setDropLine(int y)
{
    // Skips repainting the viewport when the line has not moved between move events.
    if (y == dropLine_)
        return;
    dropLine_ = y;
    viewport()->update();
}

void DragListView::paintEvent(QPaintEvent *event)
{
    // The table paints first so the line lands on top of it.
    QTableView::paintEvent(event);
    if (dropLine_ < 0)
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // A 2-pixel line in the highlight colour across the full viewport width.
    painter.drawLine(0, dropLine_, viewport()->width(), dropLine_);
}

} // namespace kestrovan
