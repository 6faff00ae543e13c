// The texts the service list shows besides its cells: the column headers,
// the first entry of each filter, which passes every service, and the
// "Channel Info" tip.
#pragma once

#include "core/service_list.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kestrovan {

// The header of a column.
QString serviceColumnHeader(ServiceColumn column);

// The first entries of the satellite and type filters.
QString allSatellitesChoice(); // "- All Satellites -"
QString allTypesChoice(); // "- All Types -"
// The type filter's entries: "- All Types -", "TV" and "Radio".
QStringList typeFilterEntries();
// The satellite filter's entries: "- All Satellites -", then the list's
// satellite choices (a satellite of that very name is the first entry).
QStringList satelliteFilterEntries(const ServiceList &list);
// The rows the filters pass with these entries chosen: the first satellite
// entry passes every satellite, any other the satellite of that name; a type
// entry that is none of the three passes nothing.
std::vector<int> filteredRows(const ServiceList &list, const QString &satellite, const QString &type);

// The "Channel Info" tip: the name, a rule, "HD Ch." or "SD Ch.", a line per
// other flag set, a rule; lines joined by CR LF.
QString channelInfoText(const ServiceRow &row);

} // namespace kestrovan
