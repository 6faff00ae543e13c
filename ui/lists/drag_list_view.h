// A report list that starts drags of its selected rows and takes drops only
// from the lists it is told to, never from outside the program. A drag
// carries its source list (the widget it started from); what to do with a
// drop is the owner's business, through `dropped`. While something is
// dragged over it, the list scrolls a line at a time near its top and
// bottom edges.
#pragma once

#include <QList>
#include <QTableView>

#include <vector>

#include <QMimeData>

namespace kestrovan {

class DragListView : public QTableView {
    Q_OBJECT
public:
    // What a drag from one of these lists carries: the list's object name.
    static constexpr const char *kMimeType = "application/x-kestrovan-list-rows";

    explicit DragListView(QWidget *parent = nullptr);

    // The lists whose drags this one takes (itself included when named).
    void setDropSources(QList<const QWidget *> sources);
    bool takesDropsFrom(const QObject *source) const;
    // Whether a drop shows where it lands (a line above the row under it).
    void setShowsDropLine(bool on) { showsDropLine_ = on; }
    // Whether drags start from this list.
    void setDragsRows(bool on);

    // The selected rows, in list order.
    std::vector<int> selectedRowNumbers() const;
    // The row a command on "the selected row" takes: the current row when
    // it is selected, else the first selected row; -1 when none is.
    int chosenRow() const;
    // Selects this row alone (none when -1), shows it and takes the focus.
    void selectOnly(int row);

    // A drop from `source` at a point of the viewport: refused (false) when
    // the list takes no drops from it; else `dropped` is emitted.
    bool dropFrom(const QObject *source, const QMimeData *mime, const QPoint &viewportPos);

signals:
    // hitRow is the row under the drop point, or -1 below the last row.
    void dropped(const QObject *source, const QMimeData *mime, int hitRow);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void scrollNearEdges(int y);
    void setDropLine(int y); // -1: none

    QList<const QWidget *> sources_;
    bool showsDropLine_ = true;
    int dropLine_ = -1;
};

} // namespace kestrovan
