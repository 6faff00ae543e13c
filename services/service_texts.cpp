/*
 * Supplies the fixed texts of the service list: column headers from a table indexed by column, the
 * entries of the satellite and type filters, the mapping of chosen filter entries to a
 * ServiceList::filter call, and the Channel Info tip. filteredRows recognises the first entries by
 * calling allSatellitesChoice and allTypesChoice, the same functions that put those entries first
 * in the filters, so the two sides cannot drift apart.
 */
#include "service_texts.h"

#include "text/name_text.h"

#include <array>
#include <utility>

namespace kestrovan {

namespace {

// One header per column, in ServiceColumn order, since the column's value is used as the index.
constexpr std::array<const char *, kServiceColumnCount> kHeaders = {
    "Service", "Provider", "Type", "Satellite", "Frequency", "Pol",       "TID",       "NID",
    "SID",     "VPID",     "APID", "PMT",       "PCR",       "TXT",       "SatPos",    "FLAG",
    "type",    "countryid", "genreid", "video_tag", "audio_tag", "HDFlag", "Lokacija", "Br",
};

} // namespace

QString serviceColumnHeader(ServiceColumn column)
{
    // There is no range check, so column must be below kServiceColumnCount.
    return QString::fromLatin1(kHeaders[static_cast<std::size_t>(column)]);
}

QString allSatellitesChoice()
{
    return QStringLiteral("- All Satellites -");
}

QString allTypesChoice()
{
    return QStringLiteral("- All Types -");
}

QStringList typeFilterEntries()
{
    return {allTypesChoice(), QStringLiteral("TV"), QStringLiteral("Radio")};
}

QStringList satelliteFilterEntries(const ServiceList &list)
{
    QStringList entries{allSatellitesChoice()};
    // A satellite whose name text equals the first entry is left out, so "- All Satellites -"
    // appears only once.
    for (const auto &name : list.satelliteChoices())
        if (const QString text = nameText(name); text != entries.first())
            entries << text;
    return entries;
}

std::vector<int> filteredRows(const ServiceList &list, const QString &satellite, const QString &type)
{
    // The three known type entries map to a TypeFilter, and any other text returns an empty list
    // rather than every row.
    TypeFilter types = TypeFilter::Any;
    if (type == QLatin1String("TV"))
        types = TypeFilter::Tv;
    else if (type == QLatin1String("Radio"))
        types = TypeFilter::Radio;
    else if (type != allTypesChoice())
        return {};
    // The first entry means no satellite restriction; any other entry is turned back into name
    // bytes for the list's filter.
    if (satellite == allSatellitesChoice())
        return list.filter(std::nullopt, types);
    return list.filter(nameBytes(satellite), types);
}

QString channelInfoText(const ServiceRow &row)
{
    const QString rule = QStringLiteral("------------------");
    static const std::array<std::pair<int, const char *>, 6> lines = {{
        {allch::flag::dsmcc, "DSMCC Ch."},
        {allch::flag::autoPid, "AutoPid"},
        {allch::flag::skip, "Skiped Ch."},
        {allch::flag::scrambled, "Scrambled Ch."},
        {allch::flag::locked, "LOCKed Ch."},
        {allch::flag::valid, "Valid Ch."},
    }};
    // Each line ends with CR LF. For example, a row with only the valid bit set gives its name, a
    // rule, "SD Ch.", "Valid Ch." and a closing rule, with flag lines in the table's order.
    QString text = nameText(row.name) + QStringLiteral("\r\n") + rule + QStringLiteral("\r\n")
                 + (row.isHd() ? QStringLiteral("HD Ch.") : QStringLiteral("SD Ch."));
    for (const auto &[bit, line] : lines)
        if (row.flags & bit)
            text += QStringLiteral("\r\n") + QLatin1String(line);
    return text + QStringLiteral("\r\n") + rule;
}

} // namespace kestrovan
