/*
 * Shows the given rows in a multi-selection list with the earlier choice already selected. On
 * "Download" it reports the selected row indices in increasing order and then closes. The dialog
 * deletes itself when closed, and it also closes when its parent's window closes.
 */
#include "ui/satellites/kingofsat_chooser.h"

#include "ui/control_ids.h"
#include "ui/controls/image_button.h"

#include <QEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace kestrovan {

KingOfSatChooser::KingOfSatChooser(const QStringList &rows, const std::vector<int> &chosen, QWidget *parent)
    : QDialog(parent)
{
    setObjectName("Form2");
    setWindowTitle(QStringLiteral("KingOfSat"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    list_ = new QListWidget;
    list_->setObjectName(ids::chooser::list);
    // A click chooses a row or lets it go; several can be chosen.
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    list_->addItems(rows);
    // Indices outside the list are skipped rather than selected.
    for (int row : chosen)
        if (row >= 0 && row < list_->count())
            list_->item(row)->setSelected(true);
    download_ = new ImageButton(QStringLiteral("Download"));
    download_->setObjectName(ids::chooser::download);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(download_);
    resize(260, 420);
    connect(download_, &QAbstractButton::clicked, this, [this] {
        // The rows are read before close, so the signal carries the selection as it stood at the
        // click.
        const auto rows = chosenRows();
        close();
        emit downloadRequested(rows);
    });
    // Closing the main window closes the chooser without a download.
    if (parent)
        parent->window()->installEventFilter(this);
}

std::vector<int> KingOfSatChooser::chosenRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

bool KingOfSatChooser::eventFilter(QObject *watched, QEvent *event)
{
    // The event is still passed on to the base, so the watched window closes just as it would
    // without the filter.
    if (event->type() == QEvent::Close && parentWidget() && watched == parentWidget()->window())
        close();
    return QDialog::eventFilter(watched, event);
}

} // namespace kestrovan
