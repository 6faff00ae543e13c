/*
 * Gives every report list the same setup. styleReportList sets selection, stripes and fixed row
 * height, and setUpReportList attaches a model, hides trailing columns and may hang a
 * SelectionKeeper on the view. makeReportList makes a fresh view and passes it through
 * setUpReportList, while listCaption and sizeReferenceColumns finish a list's caption and column
 * widths.
 */
#include "ui/controls/list_look.h"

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
    QPalette p = view->palette();
    // With alternating row colours on, Base paints the odd stripe and AlternateBase the even one.
    p.setColor(QPalette::Base, kStripeOdd);
    p.setColor(QPalette::AlternateBase, kStripeEven);
    view->setPalette(p);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font height plus 4 pixels, which keeps them compact and stops the user
    // from resizing them.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Only the Text role of a copy of the view's palette changes, so the stripe colours set before
// stay.
void setListTextColour(QTableView *view, const QColor &color)
{
    QPalette p = view->palette();
    p.setColor(QPalette::Text, color);
    view->setPalette(p);
}

} // namespace kestrovan

#include "ui/controls/selection_keeper.h"

#include <QLabel>

namespace kestrovan {

QTableView *makeReportList(QLatin1StringView objectName, QAbstractItemModel *model, int visibleColumns, int keyRole,
                           const Document *document)
{
    auto *view = new QTableView;
    setUpReportList(view, objectName, model, visibleColumns, keyRole, document);
    return view;
}

void setUpReportList(QTableView *view, QLatin1StringView objectName, QAbstractItemModel *model, int visibleColumns,
                     int keyRole, const Document *document)
{
    view->setObjectName(objectName);
    view->setModel(model);
    styleReportList(view);
    // With visibleColumns 3 and a five-column model, columns 3 and 4 are hidden, and -1 hides
    // none. The model must already be set, since columnCount is read from it.
    if (visibleColumns >= 0)
        for (int c = visibleColumns; c < model->columnCount(); ++c)
            view->setColumnHidden(c, true);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setMinimumSectionSize(24);
    // A keeper is made only with a non-zero role and a document. It reads the view's model in its
    // constructor, so it must come after setModel.
    if (keyRole != 0 && document)
        new SelectionKeeper(view, keyRole, *document);
}

QLabel *listCaption(const QString &text, const QString &objectName)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace kestrovan

namespace kestrovan {

void sizeReferenceColumns(QTableView *view)
{
    // The name takes the room; the tuner letter and the satellite keep theirs.
    auto *header = view->horizontalHeader();
    // Stretching the last section is turned off first, or the satellite column would take the
    // slack instead of the name.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // Each fixed width is a sample text's advance in the view's font plus 14 pixels of padding.
    view->setColumnWidth(1, view->fontMetrics().horizontalAdvance(QStringLiteral("Tun")) + 14);
    view->setColumnWidth(2, view->fontMetrics().horizontalAdvance(QStringLiteral("Hotbird 13.0E")) + 14);
}

} // namespace kestrovan
