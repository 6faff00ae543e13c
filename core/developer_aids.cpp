#include "developer_aids.h"

namespace kestrovan::devaids {

std::string positionText(std::int32_t tenths)
{
    const auto p = dvbs::formatPosition(tenths);
    return p.degrees + (p.west ? "W" : "E");
}

std::vector<std::string> satelliteTableLines(const dvbs::Tables &tables)
{
    std::vector<std::string> lines;
    lines.reserve(tables.satellites.size() * 3);
    for (const auto &sat : tables.satellites) {
        lines.push_back(sat.name);
        lines.push_back(std::to_string(sat.position));
        lines.push_back(positionText(sat.position));
    }
    return lines;
}

std::string serviceExtract(const ServiceList *list, const std::vector<const ServiceRow *> &visible,
                           std::size_t selected)
{
    std::string out;
    std::int64_t previous = 0;
    for (std::size_t i = selected + 1; i < visible.size() && i <= selected + kExtractRows; ++i) {
        const ServiceRow &row = *visible[i];
        const bool record = row.hasRecord() && list;
        const std::int64_t position = record ? row.satellite : 0;
        const std::string type = record ? list->columnText(row, ServiceColumn::Type) : std::string();
        out += std::to_string(position) + " - " + std::to_string(previous - position) + " - " + row.name + " - "
             + type + "\r\n";
        previous = position;
    }
    return out;
}

std::optional<std::string> filterTestRow(const ServiceList *list, const std::string &choice)
{
    if (list)
        for (const auto &row : list->rows())
            if (compareTextNoCase(row.name, choice) == 0) {
                if (row.name == choice)
                    return std::nullopt;
                break;
            }
    return choice;
}

std::vector<int> rowsOnSatellite(const ServiceList &list, const std::vector<int> &rows, const std::string &satellite)
{
    std::vector<int> out;
    for (const int r : rows)
        if (r >= 0 && static_cast<std::size_t>(r) < list.rows().size()
            && list.satelliteName(list.rows()[static_cast<std::size_t>(r)]) == satellite)
            out.push_back(r);
    return out;
}

} // namespace kestrovan::devaids
