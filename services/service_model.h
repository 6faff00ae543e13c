// The visible service list: a table over the rows of the loaded set's
// service list that the current filter lets through, in list order. It
// reads through the document and redraws the rows of edited records.
#pragma once

#include "core/document.h"
#include "core/service_list.h"

#include <QAbstractTableModel>

#include <vector>

namespace kestrovan {

class ServiceTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The drag of service rows carries their row numbers ("Br") in this type.
    static constexpr const char *kMimeType = "application/x-kestrovan-services";
    // The role under which a row gives its record's offset (Lokacija): the
    // key by which a view keeps its selection through a refresh.
    static constexpr int KeyRole = Qt::UserRole + 1;

    explicit ServiceTableModel(Document &document, QObject *parent = nullptr);

    // The full list of the loaded set, or nullptr.
    const ServiceList *list() const;
    // Shows these rows of the list, in this order. Rows that stay visible
    // keep their selection and the current row.
    void setRows(std::vector<int> rows);
    const std::vector<int> &rows() const { return rows_; }
    const ServiceRow *rowAt(int visibleRow) const;
    // The visible row of a list row, or -1.
    int visibleRowOf(int listRow) const;

    // Sorts by a column in the order opposite to the previous sort,
    // whichever column that was; returns the order used. The selection
    // stays on the same services.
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
    void changed(const Change &change);
    // Puts the rows into a new order, moving the persistent indexes (the
    // selection, the current row) with their services.
    void reorder(std::vector<int> rows);

    Document &document_;
    std::vector<int> rows_;
    std::vector<int> visibleOf_; // the visible row of each list row, or -1
    Qt::SortOrder order_ = Qt::AscendingOrder;
    Document::Subscription subscription_;
};

} // namespace kestrovan
