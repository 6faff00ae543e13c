/*
 * Carries a view's selection across a model reset by key. remember runs on modelAboutToBeReset and
 * stores the key-role data of the selected rows and of the current index. restore runs on
 * modelReset and scans the new rows for those keys, then clears both, so a later reset starts from
 * nothing unless remember filled them again.
 */
#include "ui/controls/selection_keeper.h"

#include "core/document.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <unordered_set>

namespace kestrovan {

SelectionKeeper::SelectionKeeper(QAbstractItemView *view, int keyRole, const Document &document)
    : QObject(view), view_(view), keyRole_(keyRole), document_(document)
{
    auto *model = view->model();
    // The signals are connected to the model the view has now; a model set on the view later is
    // not watched.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &SelectionKeeper::remember);
    connect(model, &QAbstractItemModel::modelReset, this, &SelectionKeeper::restore);
}

void SelectionKeeper::remember()
{
    selected_.clear();
    current_ = {};
    auto *selection = view_->selectionModel();
    // While the document announces a new set nothing is stored, so restore returns early.
    if (!selection || document_.announcingNewSet())
        return;
    for (const auto &index : selection->selectedRows())
        selected_.push_back(index.data(keyRole_));
    current_ = selection->currentIndex().data(keyRole_);
}

void SelectionKeeper::restore()
{
    auto *selection = view_->selectionModel();
    auto *model = view_->model();
    if (!selection || (selected_.empty() && !current_.isValid()))
        return;
    // Keys are compared as strings, and a duplicate key is erased on its first match, so only the
    // first row carrying it is selected again.
    std::unordered_set<QString> wanted;
    for (const auto &key : selected_)
        wanted.insert(key.toString());
    const QString current = current_.toString();
    QItemSelection rows;
    QModelIndex currentIndex;
    const int columns = model->columnCount();
    // Without a remembered current key, currentIndex stays invalid, so the scan runs through every
    // row.
    for (int r = 0, n = model->rowCount(); r < n && (!wanted.empty() || !currentIndex.isValid()); ++r) {
        const auto index = model->index(r, 0);
        const QString key = index.data(keyRole_).toString();
        if (wanted.erase(key))
            rows.select(index, model->index(r, columns - 1));
        if (!currentIndex.isValid() && current_.isValid() && key == current)
            currentIndex = index;
    }
    if (currentIndex.isValid())
        selection->setCurrentIndex(currentIndex, QItemSelectionModel::NoUpdate);
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
    selected_.clear();
    current_ = {};
}

} // namespace kestrovan
