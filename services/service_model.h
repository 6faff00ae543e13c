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
    // The role under which a row gives its record's offset: the
    // key by which a view keeps its selection through a refresh.
    static constexpr int KeyRole = Qt::UserRole + 1;

    explicit ServiceTableModel(Document &document, QObject *parent = nullptr);

    // The full list of the loaded set, or nullptr.
    const ServiceList *list() const;
    // Shows these rows of the list, in this order (only those of the
    // restriction while one holds), and no row without a record. Rows that
    // stay visible keep their selection and the current row.
    void setRows(std::vector<int> rows);
    const std::vector<int> &rows() const { return rows_; }
    // The visible row, with its record, or a row without one; nullptr out
    // of range.
    const ServiceRow *rowAt(int visibleRow) const;
    // Appends a row that shows only a name and holds no record. The next
    // setRows or set drops it.
    void appendRowWithoutRecord(std::string name);
    // From now until the next set, setRows shows only these rows of the
    // list; what is visible now stays until then.
    void restrictTo(std::vector<int> listRows);
    bool isRestricted() const { return restricted_; }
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
    // selection, the current row) with their services; rows without a
    // record stay after them or go.
    void reorder(std::vector<int> rows, bool keepRowsWithoutRecord);

    Document &document_;
    std::vector<int> rows_;
    std::vector<ServiceRow> rowsWithoutRecord_; // shown after rows_
    std::vector<char> allowed_; // per list row, while restricted_
    bool restricted_ = false;
    std::vector<int> visibleOf_; // the visible row of each list row, or -1
    Qt::SortOrder order_ = Qt::AscendingOrder;
    Document::Subscription subscription_;
};

} // namespace kestrovan
