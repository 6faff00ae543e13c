// Table models of the channel lists over the loaded all_channel.dat image:
// the bouquet, genre and country names, and the reference lists (a
// bouquet's items, the all-TV and the all-radio order). Each reads through
// the document and refreshes when a change touches what it shows.
#pragma once

#include "core/document.h"
#include "lists/group_edit.h"
#include "lists/group_tables.h"
#include "lists/ref_list.h"

#include <QAbstractTableModel>

#include <vector>

namespace kestrovan::lists {

// The role under which every row gives a key that names its record, so that
// a view can keep its selection on the same records through a refresh.
inline constexpr int kKeyRole = Qt::UserRole + 1;
// The role under which a reference row gives its FLAG, and a name row its
// table position, as a number.
inline constexpr int kRecordRole = Qt::UserRole + 2;

class NameListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Table { Bouquets, Genres, Countries };

    NameListModel(Document &document, Table table, QObject *parent = nullptr);

    Table table() const { return table_; }
    const std::vector<NameRow> &rows() const { return rows_; }
    // The table position of a row, or -1.
    int positionOf(int row) const;
    // The row that shows a table position, or -1.
    int rowOf(std::size_t position) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Reads the table again.
    void reload();

private:
    bool affectedBy(const Change &change) const;

    Document &document_;
    Table table_;
    std::vector<NameRow> rows_;
    Document::Subscription subscription_;
};

class RefListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Source { Bouquet, TvOrder, RadioOrder };

    RefListModel(Document &document, Source source, QObject *parent = nullptr);

    Source source() const { return source_; }
    // The bouquet (table position) whose items are shown; -1: none, the
    // list is empty. Only for a bouquet's items.
    void setBouquet(int position);
    int bouquet() const { return bouquet_; }

    const std::vector<allch::ServiceRef> &refs() const { return refs_; }
    const allch::ServiceRef *refAt(int row) const;
    std::string text(int row, RefColumn column) const;
    // The "User Bouquet details" tip of a row.
    std::string tip(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Reads the list again.
    void reload();
    // Reads the rows again in place after service records changed (their
    // references rewritten, names or satellite names changed): the rows
    // keep their selection.
    void updateRows();

private:
    bool affectedBy(const Change &change) const;
    std::vector<allch::ServiceRef> readRefs(const ByteImage &allCh) const;
    void countOccurrences() const;
    RefNames names() const;

    Document &document_;
    Source source_;
    int bouquet_ = -1;
    std::vector<allch::ServiceRef> refs_;
    mutable std::vector<int> occurrence_; // how many rows above carry the same key
    std::vector<std::string> satNames_;
    Document::Subscription subscription_;
};

// The services of one genre or country, in service-number order; each row
// carries its service (its record's offset under kKeyRole and kRecordRole).
class MemberListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    MemberListModel(Document &document, Group group, QObject *parent = nullptr);

    Group group() const { return group_; }
    // The genre or country (1..300) whose services are shown; 0: none.
    void setGroupId(int id);
    int groupId() const { return id_; }
    // The service of a row, or nullptr.
    const ServiceRow *serviceAt(int row) const;
    // The row of the service whose record is at this offset, or -1.
    int rowOfRecord(std::size_t recordOffset) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Reads the members again.
    void reload();

private:
    const ServiceList *list() const;

    Document &document_;
    Group group_;
    int id_ = 0;
    std::vector<int> rows_; // rows of the loaded service list
    Document::Subscription subscription_;
};

} // namespace kestrovan::lists
