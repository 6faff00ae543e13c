/*
 * Applies the shared report-list look to a table view, and lets a view's text colour change
 * without losing its stripes.
 */
#include "list_look.h"

#include <QHeaderView>
#include <QTableView>

namespace kestrovan {

void styleReportList(QTableView *view)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setAlternatingRowColors(true);
    // The stripe colours go in through the palette, since alternating rows are drawn with
    // AlternateBase.
    QPalette p = view->palette();
    p.setColor(QPalette::Base, kStripeOdd);
    p.setColor(QPalette::AlternateBase, kStripeEven);
    view->setPalette(p);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font height plus 4: a 13 px font gives 17 px rows.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void setListTextColour(QTableView *view, const QColor &color)
{
    // Only the Text role is replaced in a copy of the view's palette, so the stripe colours stay.
    QPalette p = view->palette();
    p.setColor(QPalette::Text, color);
    view->setPalette(p);
}

} // namespace kestrovan
