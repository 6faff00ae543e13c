/*
 * Two list models over the satellite tables of the document's loaded set: one row per satellite
 * showing its name, and one row per transponder of a chosen satellite showing its frequency. Each
 * subscribes to the document and resets itself whenever a change is flagged Satellites. The row
 * count is cached at each reset, and data() checks a row against both that count and the live
 * table. The transponder model lists nothing until setSatellite picks a satellite that exists.
 */
#include "satellite_models.h"

#include "text/name_text.h"

namespace kestrovan::satellites {

namespace {

// Null when no set is loaded or the set holds no DVBS.dat, so both models then show no rows.
const dvbs::Tables *tablesOf(const Document &document)
{
    const auto *set = document.set();
    return set && set->hasDvbs ? &set->satellites : nullptr;
}

} // namespace

SatelliteListModel::SatelliteListModel(Document &document, QObject *parent)
    : QAbstractListModel(parent), document_(document)
{
    // Only changes flagged Satellites reload the rows; any other change leaves them as they were.
    subscription_ = document_.subscribe([this](const Change &change) {
        if (change.has(Change::Satellites))
            reload();
    });
    reload();
}

void SatelliteListModel::reload()
{
    // A full reset: the count is read again whole, however the change moved, added or removed
    // satellites.
    beginResetModel();
    const auto *tables = tablesOf(document_);
    rows_ = tables ? static_cast<int>(tables->satellites.size()) : 0;
    endResetModel();
}

int SatelliteListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

QVariant SatelliteListModel::data(const QModelIndex &index, int role) const
{
    const auto *tables = tablesOf(document_);
    // A row is refused if it lies past the count of the last reset or past the table as it is now.
    if (role != Qt::DisplayRole || !tables || !index.isValid() || index.row() >= rows_
        || static_cast<std::size_t>(index.row()) >= tables->satellites.size())
        return {};
    return nameText(tables->satellites[static_cast<std::size_t>(index.row())].name);
}

TransponderListModel::TransponderListModel(Document &document, QObject *parent)
    : QAbstractListModel(parent), document_(document)
{
    subscription_ = document_.subscribe([this](const Change &change) {
        if (change.has(Change::Satellites))
            reload();
    });
}

const dvbs::Satellite *TransponderListModel::shown() const
{
    const auto *tables = tablesOf(document_);
    // -1, or a position past the list, gives no satellite and so no rows.
    if (!tables || satellite_ < 0 || static_cast<std::size_t>(satellite_) >= tables->satellites.size())
        return nullptr;
    return &tables->satellites[static_cast<std::size_t>(satellite_)];
}

void TransponderListModel::setSatellite(int satellite)
{
    satellite_ = satellite;
    reload();
}

void TransponderListModel::reload()
{
    beginResetModel();
    const auto *sat = shown();
    rows_ = sat ? static_cast<int>(sat->transponders.size()) : 0;
    endResetModel();
}

int TransponderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

QVariant TransponderListModel::data(const QModelIndex &index, int role) const
{
    const auto *sat = shown();
    if (role != Qt::DisplayRole || !sat || !index.isValid() || index.row() >= rows_
        || static_cast<std::size_t>(index.row()) >= sat->transponders.size())
        return {};
    return QString::number(sat->transponders[static_cast<std::size_t>(index.row())].frequency);
}

} // namespace kestrovan::satellites
