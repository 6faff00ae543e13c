/*
 * A table model whose visible rows are indices into a ServiceList it does not own: rows_ maps each
 * visible row to a list row, rowAt resolves that mapping, and text, data and mimeData all go
 * through rowAt. setList empties the mapping, so setRows must follow it before anything shows.
 * toggleSort reorders the mapping in place through the list's own sort. Drags carry the Br numbers
 * of the dragged rows.
 */
#include "service_model.h"

#include "core/names.h"

#include <QMimeData>

#include <set>

namespace kestrovan {

ServiceTableModel::ServiceTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void ServiceTableModel::setList(const ServiceList *list)
{
    // rows_ indexes the old list, so it is dropped together with it inside one reset.
    beginResetModel();
    list_ = list;
    rows_.clear();
    endResetModel();
}

void ServiceTableModel::setRows(std::vector<int> rows)
{
    beginResetModel();
    // Without a list there is nothing to index into, so the given rows are discarded.
    rows_ = list_ ? std::move(rows) : std::vector<int>();
    endResetModel();
}

const ServiceRow *ServiceTableModel::rowAt(int visibleRow) const
{
    // A missing list or an out-of-range row gives nullptr, which text and mimeData treat as no
    // row.
    if (!list_ || visibleRow < 0 || static_cast<std::size_t>(visibleRow) >= rows_.size())
        return nullptr;
    return &list_->rows()[static_cast<std::size_t>(rows_[static_cast<std::size_t>(visibleRow)])];
}

Qt::SortOrder ServiceTableModel::toggleSort(int column)
{
    // The order flips even when the column is out of range or no list is set. Starting from
    // Ascending, the first call sorts descending and the second ascending.
    order_ = order_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (list_ && column >= 0 && column < kServiceColumnCount) {
        // Only the order of rows_ changes, not their number, so a layout change is signalled
        // rather than a reset.
        emit layoutAboutToBeChanged();
        list_->sort(rows_, static_cast<ServiceColumn>(column), order_ == Qt::AscendingOrder);
        emit layoutChanged();
    }
    return order_;
}

int ServiceTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ServiceTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kServiceColumnCount;
}

QString ServiceTableModel::text(int visibleRow, ServiceColumn column) const
{
    const auto *row = rowAt(visibleRow);
    if (!row)
        return {};
    // The list's column text is decoded into UTF-16 for display.
    return QString::fromStdU16String(decodeName(list_->columnText(*row, column)));
}

QVariant ServiceTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return text(index.row(), static_cast<ServiceColumn>(index.column()));
}

QVariant ServiceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kServiceColumnCount)
        return {};
    return QString::fromLatin1(kServiceColumnHeaders[section]);
}

Qt::ItemFlags ServiceTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList ServiceTableModel::mimeTypes() const
{
    return {QString::fromLatin1(kMimeType)};
}

QMimeData *ServiceTableModel::mimeData(const QModelIndexList &indexes) const
{
    // The set collapses one index per selected column into one entry per row and orders rows by
    // visible position: indexes on rows 3, 1, 3 give row 1 then row 3, each written as its Br and
    // a newline.
    std::set<int> visible;
    for (const auto &i : indexes)
        visible.insert(i.row());
    QByteArray payload;
    for (int r : visible)
        if (const auto *row = rowAt(r))
            payload += QByteArray::number(row->br) + '\n';
    // Per the Qt model API, the caller takes ownership of the returned object.
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kMimeType), payload);
    return mime;
}

} // namespace kestrovan
