// The visible service list: a table over the rows of the loaded set's
// service list that the current filter lets through, in list order.
#pragma once

#include "core/service_list.h"

#include <QAbstractTableModel>

#include <vector>

namespace kestrovan {

class ServiceTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The drag of service rows carries their row numbers ("Br") in this type.
    static constexpr const char *kMimeType = "application/x-kestrovan-services";

    explicit ServiceTableModel(QObject *parent = nullptr);

    // The list the rows come from (not owned); nullptr empties the table.
    void setList(const ServiceList *list);
    const ServiceList *list() const { return list_; }
    // Shows these rows of the list, in this order.
    void setRows(std::vector<int> rows);
    const std::vector<int> &rows() const { return rows_; }
    const ServiceRow *rowAt(int visibleRow) const;

    // Sorts by a column in the order opposite to the previous sort,
    // whichever column that was; returns the order used.
    Qt::SortOrder toggleSort(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    QString text(int visibleRow, ServiceColumn column) const;

private:
    const ServiceList *list_ = nullptr;
    std::vector<int> rows_;
    Qt::SortOrder order_ = Qt::AscendingOrder;
};

} // namespace kestrovan
