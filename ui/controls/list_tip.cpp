/*
 * Moves one shared balloon tip between lists, rebuilding it only when the pointer reaches a new
 * 1-based row number.
 */
#include "ui/controls/list_tip.h"

#include "ui/controls/balloon_tip.h"

#include <QAbstractItemView>

namespace kestrovan {

void ListTip::follow(QAbstractItemView *view, const QPoint &pos, const QString &title,
                     const std::function<QString(int row)> &text)
{
    if (!view->model() || view->model()->rowCount() == 0)
        return;
    // indexAt gives row -1 below the last row, so at is 0 there and the tip is detached; over row
    // 4, at is 5.
    const int at = view->indexAt(pos).row() + 1;
    if (at == row)
        return;
    row = at;
    if (at == 0) {
        tip->detach();
        return;
    }
    tip->setTitle(title);
    tip->setTipText(text(at - 1));
    tip->attach(view->viewport());
}

void ListTip::leave(QWidget *viewport)
{
    if (tip->target() == viewport)
        hide();
}

void ListTip::hide()
{
    // Resetting row makes the next follow rebuild the tip even on the same row.
    row = 0;
    tip->detach();
}

} // namespace kestrovan
