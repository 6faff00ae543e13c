/*
 * Three Qt table models that show parts of the Document and keep themselves current through its
 * change subscription. NameListModel lists a bouquet, genre or country name table. RefListModel
 * lists service references from one bouquet, the TV order or the radio order. MemberListModel
 * lists the services of one genre or country. Each rereads the image when a change touches what it
 * shows, and serves a display text, a key (kKeyRole) and a record value (kRecordRole) for each
 * row; no document set, or one without all_channel data, shows as an empty list.
 */
#include "list_models.h"

#include "text/name_text.h"

#include <unordered_map>

namespace kestrovan::lists {

NameListModel::NameListModel(Document &document, Table table, QObject *parent)
    : QAbstractTableModel(parent), document_(document), table_(table)
{
    // The subscription is kept in subscription_, and the model reloads only for changes to its own
    // table.
    subscription_ = document_.subscribe([this](const Change &change) {
        if (affectedBy(change))
            reload();
    });
    // The first load is done here rather than waiting for a change.
    reload();
}

bool NameListModel::affectedBy(const Change &change) const
{
    switch (table_) {
    case Table::Bouquets: return change.has(Change::Bouquets);
    case Table::Genres: return change.has(Change::Genres);
    case Table::Countries: return change.has(Change::Countries);
    }
    return false;
}

void NameListModel::reload()
{
    beginResetModel();
    rows_.clear();
    // rows_ stays empty when there is no set or it carries no all_channel image.
    if (const auto *set = document_.set(); set && set->hasAllCh) {
        switch (table_) {
        case Table::Bouquets: rows_ = bouquetRows(set->allCh); break;
        case Table::Genres: rows_ = genreRows(set->allCh); break;
        case Table::Countries: rows_ = countryRows(set->allCh); break;
        }
    }
    endResetModel();
}

// Maps a row to its table position, or -1 outside the list. For bouquets the two differ once an
// earlier bouquet has an empty name.
int NameListModel::positionOf(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < rows_.size()
               ? static_cast<int>(rows_[static_cast<std::size_t>(row)].position)
               : -1;
}

// Linear search; gives -1 when the position has no row, such as a bouquet with an empty name.
int NameListModel::rowOf(std::size_t position) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].position == position)
            return static_cast<int>(i);
    return -1;
}

int NameListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int NameListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant NameListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.size())
        return {};
    const auto &row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: return nameText(row.name);
    // The key is position:name, for example 3:News, so a rename or a move gives the row a new key.
    case kKeyRole: return QString(QString::number(row.position) + QLatin1Char(':') + nameText(row.name));
    case kRecordRole: return static_cast<qulonglong>(row.position);
    default: return {};
    }
}

QVariant NameListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section != 0)
        return {};
    switch (table_) {
    case Table::Bouquets: return QStringLiteral("Bouquets Name");
    case Table::Genres: return QStringLiteral("Genre Name");
    case Table::Countries: return QStringLiteral("Country Name");
    }
    return {};
}

Qt::ItemFlags NameListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

RefListModel::RefListModel(Document &document, Source source, QObject *parent)
    : QAbstractTableModel(parent), document_(document), source_(source)
{
    // A change that leaves this list's references alone but edits services or satellites only
    // refreshes the texts through updateRows.
    subscription_ = document_.subscribe([this](const Change &change) {
        if (affectedBy(change))
            reload();
        else if (change.has(Change::Services) || change.has(Change::Satellites))
            updateRows();
    });
    reload();
}

bool RefListModel::affectedBy(const Change &change) const
{
    switch (source_) {
    case Source::Bouquet:
        // A table edit (bouquet < 0) or an item edit of the shown bouquet reloads; item edits of
        // other bouquets are ignored.
        return change.has(Change::Bouquets)
            || (change.has(Change::BouquetItems) && (change.bouquet < 0 || change.bouquet == bouquet_));
    case Source::TvOrder: return change.has(Change::TvOrder);
    case Source::RadioOrder: return change.has(Change::RadioOrder);
    }
    return false;
}

void RefListModel::updateRows()
{
    // A service edit rewrites references in place: the rows stay, their
    // texts follow the image. Should the list have changed in length, it is
    // read again whole.
    const auto before = refs_.size();
    std::vector<allch::ServiceRef> refs;
    if (const auto *set = document_.set(); set && set->hasAllCh) {
        satNames_ = set->satelliteNames();
        refs = readRefs(set->allCh);
    }
    // For example, a list of 12 read back as 11 resets the model rather than signalling changed
    // data.
    if (refs.size() != before) {
        reload();
        return;
    }
    refs_ = std::move(refs);
    // The occurrence counts are dropped, so the next key request recounts them.
    occurrence_.clear();
    if (!refs_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kRefColumnCount - 1));
}

// For example, flags A, B, A give occurrences 0, 0, 1, so the keys are A#0, B#0 and A#1.
void RefListModel::countOccurrences() const
{
    occurrence_.assign(refs_.size(), 0);
    std::unordered_map<std::uint32_t, int> seen;
    seen.reserve(refs_.size());
    for (std::size_t i = 0; i < refs_.size(); ++i)
        occurrence_[i] = seen[refs_[i].flag]++;
}

std::vector<allch::ServiceRef> RefListModel::readRefs(const ByteImage &allCh) const
{
    switch (source_) {
    case Source::Bouquet:
        // With no bouquet chosen (-1) there are no items.
        if (bouquet_ < 0)
            return {};
        return readBouquetItems(allCh, static_cast<std::size_t>(bouquet_));
    case Source::TvOrder: return readTvOrder(allCh);
    case Source::RadioOrder: return readRadioOrder(allCh);
    }
    return {};
}

// Ignored by the TV and radio order models.
void RefListModel::setBouquet(int position)
{
    if (source_ != Source::Bouquet)
        return;
    bouquet_ = position;
    reload();
}

void RefListModel::reload()
{
    beginResetModel();
    refs_.clear();
    satNames_.clear();
    if (const auto *set = document_.set(); set && set->hasAllCh) {
        satNames_ = set->satelliteNames();
        refs_ = readRefs(set->allCh);
    }
    occurrence_.clear();
    endResetModel();
}

// The service lookup holds a pointer to the current set, and satellites points at satNames_.
RefNames RefListModel::names() const
{
    RefNames names;
    names.satellites = &satNames_;
    if (const auto *set = document_.set())
        names.service = [set](std::uint32_t flag) { return set->services.nameByRef(flag); };
    return names;
}

const allch::ServiceRef *RefListModel::refAt(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < refs_.size() ? &refs_[static_cast<std::size_t>(row)]
                                                                      : nullptr;
}

std::string RefListModel::text(int row, RefColumn column) const
{
    const auto *ref = refAt(row);
    return ref ? refColumnText(*ref, column, names()) : std::string();
}

std::string RefListModel::tip(int row) const
{
    const auto *ref = refAt(row);
    return ref ? bouquetItemTip(*ref, names()) : std::string();
}

int RefListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(refs_.size());
}

int RefListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kRefColumnCount;
}

QVariant RefListModel::data(const QModelIndex &index, int role) const
{
    const auto *ref = refAt(index.row());
    // refAt checks the row, so an index outside the list yields nothing.
    if (!index.isValid() || !ref)
        return {};
    switch (role) {
    case Qt::DisplayRole: return nameText(refColumnText(*ref, static_cast<RefColumn>(index.column()), names()));
    case kKeyRole:
        // The key and how many rows above carry it: a service listed twice
        // stays two rows. Counted when a key is first asked for.
        if (occurrence_.size() != refs_.size())
            countOccurrences();
        return QString(QString::number(ref->flag) + QLatin1Char('#')
                       + QString::number(occurrence_[static_cast<std::size_t>(index.row())]));
    case kRecordRole: return static_cast<qulonglong>(ref->flag);
    default: return {};
    }
}

QVariant RefListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kRefColumnCount)
        return {};
    return QString::fromLatin1(refColumnHeader(static_cast<RefColumn>(section), source_ == Source::TvOrder));
}

Qt::ItemFlags RefListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

MemberListModel::MemberListModel(Document &document, Group group, QObject *parent)
    : QAbstractTableModel(parent), document_(document), group_(group)
{
    // There is no first load here; the list stays empty until setGroupId.
    subscription_ = document_.subscribe([this](const Change &change) {
        if (change.has(Change::Services) || (group_ == Group::Genre && change.has(Change::Genres))
            || (group_ == Group::Country && change.has(Change::Countries)))
            reload();
    });
}

const ServiceList *MemberListModel::list() const
{
    const auto *set = document_.set();
    return set && set->hasAllCh ? &set->services : nullptr;
}

void MemberListModel::setGroupId(int id)
{
    id_ = id;
    reload();
}

void MemberListModel::reload()
{
    beginResetModel();
    rows_.clear();
    // An id below 1, meaning none chosen, shows no rows.
    if (const auto *l = list(); l && id_ >= 1)
        rows_ = group_ == Group::Genre ? l->genreMembers(id_) : l->countryMembers(id_);
    endResetModel();
}

const ServiceRow *MemberListModel::serviceAt(int row) const
{
    const auto *l = list();
    if (!l || row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return nullptr;
    // rows_ holds indices into the service list's rows, checked against its current size.
    const auto r = static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)]);
    return r < l->rows().size() ? &l->rows()[r] : nullptr;
}

int MemberListModel::rowOfRecord(std::size_t recordOffset) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (serviceAt(r)->recordOffset == recordOffset)
            return r;
    return -1;
}

int MemberListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MemberListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant MemberListModel::data(const QModelIndex &index, int role) const
{
    const auto *service = index.isValid() ? serviceAt(index.row()) : nullptr;
    if (!service)
        return {};
    switch (role) {
    case Qt::DisplayRole: return nameText(service->name);
    // The record offset serves as the key.
    case kKeyRole: return QString::number(service->recordOffset);
    case kRecordRole: return static_cast<qulonglong>(service->recordOffset);
    default: return {};
    }
}

QVariant MemberListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section != 0)
        return {};
    return QStringLiteral("Service");
}

Qt::ItemFlags MemberListModel::flags(const QModelIndex &index) const
{
    // Member rows are not drag-enabled, unlike the rows of the other two models.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace kestrovan::lists
