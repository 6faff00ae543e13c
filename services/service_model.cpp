/*
 * Presents a chosen subset of the loaded set's service rows as a Qt table. rows_ maps each visible
 * row to a list row, and visibleOf_ maps back; record-less rows are appended after them. setRows
 * and toggleSort both go through reorder, which moves persistent indexes so selections follow
 * their services. restrictTo narrows what later setRows calls may show. A document subscription
 * clears everything on a new set and emits dataChanged for edited records, and drags carry the row
 * numbers of rows that hold a record.
 */
#include "service_model.h"

#include "services/service_texts.h"
#include "text/name_text.h"

#include <QMimeData>

#include <algorithm>
#include <set>

namespace kestrovan {

ServiceTableModel::ServiceTableModel(Document &document, QObject *parent)
    : QAbstractTableModel(parent), document_(document)
{
    // The lambda captures this, and subscription_ keeps the handle that subscribe returns.
    subscription_ = document_.subscribe([this](const Change &change) { this->changed(change); });
}

const ServiceList *ServiceTableModel::list() const
{
    const auto *set = document_.set();
    // There is no list without a set or when the set lacks hasAllCh; every reader of rows then
    // treats nullptr as an empty list.
    return set && set->hasAllCh ? &set->services : nullptr;
}

void ServiceTableModel::changed(const Change &change)
{
    if (change.has(Change::WholeSet)) {
        // A new set: nothing is shown until a filter chooses its rows.
        beginResetModel();
        rows_.clear();
        visibleOf_.clear();
        rowsWithoutRecord_.clear();
        allowed_.clear();
        restricted_ = false;
        endResetModel();
        return;
    }
    // Only service changes matter, and with no visible list rows there is nothing to redraw.
    if (!change.has(Change::Services) || rows_.empty())
        return;
    // Every record, or as many as rows are shown: all rows are redrawn.
    if (change.records.empty() || change.records.size() >= rows_.size()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, kServiceColumnCount - 1));
        return;
    }
    // One signal over the span of the visible rows of the edited records,
    // however many they are.
    const auto *l = list();
    int first = -1;
    int last = -1;
    for (const auto offset : change.records) {
        // Records whose list row is missing or not visible map to -1 and are skipped. For example,
        // edited records at visible rows 7 and 3 give one signal over rows 3 to 7, which also
        // redraws rows 4 to 6.
        const int r = l ? visibleRowOf(l->rowOfRecord(offset)) : -1;
        if (r < 0)
            continue;
        first = first < 0 ? r : std::min(first, r);
        last = std::max(last, r);
    }
    if (first >= 0)
        emit dataChanged(index(first, 0), index(last, kServiceColumnCount - 1));
}

void ServiceTableModel::setRows(std::vector<int> rows)
{
    // With no list loaded, nothing from the list is shown.
    if (!list())
        rows.clear();
    if (restricted_)
        std::erase_if(rows, [this](int r) {
            return r < 0 || static_cast<std::size_t>(r) >= allowed_.size() || !allowed_[static_cast<std::size_t>(r)];
        });
    reorder(std::move(rows), false);
}

void ServiceTableModel::reorder(std::vector<int> rows, bool keepRowsWithoutRecord)
{
    // The layout signals bracket the swap, so views re-read the persistent indexes that
    // changePersistentIndexList moves in between.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const auto before = persistentIndexList();
    const std::size_t total = list() ? list()->rows().size() : 0;
    // newRowOf gives each list row its new visible row, or -1. A list row given twice ends at its
    // later position, and out-of-range rows are ignored.
    std::vector<int> newRowOf(total, -1);
    for (std::size_t v = 0; v < rows.size(); ++v)
        if (rows[v] >= 0 && static_cast<std::size_t>(rows[v]) < total)
            newRowOf[static_cast<std::size_t>(rows[v])] = static_cast<int>(v);
    QModelIndexList after;
    after.reserve(before.size());
    const auto oldCount = static_cast<int>(rows_.size());
    const auto newCount = static_cast<int>(rows.size());
    const auto loose = keepRowsWithoutRecord ? static_cast<int>(rowsWithoutRecord_.size()) : 0;
    for (const auto &i : before) {
        // An index past the old list rows points at a record-less row; when those rows are kept,
        // it shifts to sit after the new list rows. For example, with 10 old rows and 8 new ones,
        // an index at row 11 moves to row 9.
        if (i.row() >= oldCount) {
            const int moved = i.row() - oldCount < loose ? newCount + i.row() - oldCount : -1;
            after << (moved >= 0 ? createIndex(moved, i.column()) : QModelIndex());
            continue;
        }
        // Other indexes follow their list row to its new position, or become invalid when that row
        // is no longer shown.
        const int listRow = i.row() >= 0 ? rows_[static_cast<std::size_t>(i.row())] : -1;
        const int moved = listRow >= 0 && static_cast<std::size_t>(listRow) < total
                              ? newRowOf[static_cast<std::size_t>(listRow)]
                              : -1;
        after << (moved >= 0 ? createIndex(moved, i.column()) : QModelIndex());
    }
    rows_ = std::move(rows);
    visibleOf_ = std::move(newRowOf);
    if (!keepRowsWithoutRecord)
        rowsWithoutRecord_.clear();
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ServiceTableModel::appendRowWithoutRecord(std::string name)
{
    // The new row goes last, after every list row and any earlier record-less rows.
    const int at = rowCount();
    beginInsertRows({}, at, at);
    rowsWithoutRecord_.push_back(ServiceRow::withoutRecord(std::move(name)));
    endInsertRows();
}

void ServiceTableModel::restrictTo(std::vector<int> listRows)
{
    const std::size_t total = list() ? list()->rows().size() : 0;
    // allowed_ is sized to the list as it is now, and out-of-range entries of listRows are
    // ignored. The rows visible now are left as they are.
    allowed_.assign(total, 0);
    for (const int r : listRows)
        if (r >= 0 && static_cast<std::size_t>(r) < total)
            allowed_[static_cast<std::size_t>(r)] = 1;
    restricted_ = true;
}

const ServiceRow *ServiceTableModel::rowAt(int visibleRow) const
{
    if (visibleRow < 0)
        return nullptr;
    const auto v = static_cast<std::size_t>(visibleRow);
    if (v >= rows_.size())
        return v - rows_.size() < rowsWithoutRecord_.size() ? &rowsWithoutRecord_[v - rows_.size()] : nullptr;
    const auto *l = list();
    // A negative list row casts to a huge size_t and, like a row past the list, gives nullptr.
    const auto listRow = static_cast<std::size_t>(rows_[v]);
    return l && listRow < l->rows().size() ? &l->rows()[listRow] : nullptr;
}

int ServiceTableModel::visibleRowOf(int listRow) const
{
    return listRow >= 0 && static_cast<std::size_t>(listRow) < visibleOf_.size()
               ? visibleOf_[static_cast<std::size_t>(listRow)]
               : -1;
}

Qt::SortOrder ServiceTableModel::toggleSort(int column)
{
    // The order flips on every call, before the list check, so it flips even when nothing gets
    // sorted.
    order_ = order_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (const auto *l = list(); l && column >= 0 && column < kServiceColumnCount) {
        auto rows = rows_;
        l->sort(rows, static_cast<ServiceColumn>(column), order_ == Qt::AscendingOrder);
        // Sorting keeps record-less rows after the sorted rows instead of dropping them.
        reorder(std::move(rows), true);
    }
    return order_;
}

int ServiceTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size() + rowsWithoutRecord_.size());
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
    if (!row->hasRecord())
        return column == ServiceColumn::Service ? nameText(row->name) : QString();
    return nameText(list()->columnText(*row, column));
}

QVariant ServiceTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row(), static_cast<ServiceColumn>(index.column()));
    if (role == KeyRole) {
        const auto *row = rowAt(index.row());
        // Record-less rows give an empty QVariant, so a view has no key to keep them by.
        return row && row->hasRecord() ? QVariant(static_cast<qulonglong>(row->recordOffset)) : QVariant();
    }
    return {};
}

QVariant ServiceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kServiceColumnCount)
        return {};
    return serviceColumnHeader(static_cast<ServiceColumn>(section));
}

Qt::ItemFlags ServiceTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const auto *row = rowAt(index.row());
    // Record-less rows can be selected but not dragged.
    if (!row || !row->hasRecord())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList ServiceTableModel::mimeTypes() const
{
    return {QString::fromLatin1(kMimeType)};
}

QMimeData *ServiceTableModel::mimeData(const QModelIndexList &indexes) const
{
    // A std::set gathers each row once and in ascending order, since the several column indexes of
    // one row arrive separately.
    std::set<int> visible;
    for (const auto &i : indexes)
        visible.insert(i.row());
    QByteArray payload;
    for (int r : visible)
        if (const auto *row = rowAt(r); row && row->hasRecord())
            payload += QByteArray::number(row->rowNumber) + '\n';
    // Qt takes ownership of the QMimeData returned from mimeData.
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kMimeType), payload);
    return mime;
}

} // namespace kestrovan
