/*
 * Turns the loaded tables and images into the text lines the developer tab shows, and changes none
 * of them. The satellite, link, count and antenna dumps walk tables that are already parsed. The
 * service extract and the filter tests walk the service list. The all_channel.dat listing reads
 * its own image field by field, and each field or record is checked with fits before it is read,
 * so a short image gives fewer lines instead of a read past its end. joined and number are the
 * formatting helpers the listing shares.
 */
#include "developer_aids.h"

#include <cstdio>

namespace kestrovan::devaids {

// formatPosition gives the unsigned degrees text and the sign, and the letter comes from the sign:
// -50 tenths gives "5.0" + "W", and 0 gives "0.0E".
std::string positionText(std::int32_t tenths)
{
    const auto p = dvbs::formatPosition(tenths);
    return p.degrees + (p.west ? "W" : "E");
}

std::vector<std::string> satelliteTableLines(const dvbs::Tables &tables)
{
    std::vector<std::string> lines;
    // Each satellite pushes exactly three lines, so this reserve is the final size.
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
    // Starts one past the selected row and stops after kExtractRows rows or at the end of the
    // visible list, whichever comes first. When the selected row is the last visible one, the text
    // is empty.
    for (std::size_t i = selected + 1; i < visible.size() && i <= selected + kExtractRows; ++i) {
        const ServiceRow &row = *visible[i];
        // A null list is treated like a row without a record, so columnText is never called
        // through a null pointer.
        const bool record = row.hasRecord() && list;
        const std::int64_t position = record ? row.satellite : 0;
        const std::string type = record ? list->columnText(row, ServiceColumn::Type) : std::string();
        // Worked example: rows on satellites 3 and then 5 give "3 - -3 - …" and then "5 - -2 - …",
        // because previous starts at 0 and then takes each row's number.
        out += std::to_string(position) + " - " + std::to_string(previous - position) + " - " + row.name + " - "
             + type + "\r\n";
        previous = position;
    }
    return out;
}

std::optional<std::string> filterTestRow(const ServiceList *list, const std::string &choice)
{
    // Only the first case-insensitive match decides. An exact match there hides the row, and any
    // other spelling breaks out and still returns the choice. With a null list, or with no match,
    // the choice is returned.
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
    // Indices outside the list's rows are skipped silently, so the result may be shorter than
    // rows. The order and any duplicates of rows are kept.
    std::vector<int> out;
    for (const int r : rows)
        if (r >= 0 && static_cast<std::size_t>(r) < list.rows().size()
            && list.satelliteName(list.rows()[static_cast<std::size_t>(r)]) == satellite)
            out.push_back(r);
    return out;
}

std::vector<std::string> antennaLines(const antenna::Settings &settings)
{
    std::vector<std::string> lines;
    lines.reserve(settings.records.size());
    // %03u pads to three digits but never cuts a value. Ten digits, the full stop and the
    // terminator fit in 16 bytes.
    char text[16];
    for (const auto &r : settings.records) {
        std::snprintf(text, sizeof text, "%03u.", static_cast<unsigned>(r.netIndex));
        lines.emplace_back(text);
    }
    return lines;
}

std::vector<std::string> linkLines(const dvbs::Tables &tables)
{
    std::vector<std::string> lines;
    char text[32];
    for (const auto &sat : tables.satellites)
        for (const auto &tp : sat.transponders) {
            // %X prints upper-case hexadecimal without padding. Two eight-digit values and the
            // separator fit in 32 bytes.
            std::snprintf(text, sizeof text, "%X - %X", static_cast<unsigned>(tp.linkA),
                          static_cast<unsigned>(tp.linkB));
            lines.emplace_back(text);
        }
    return lines;
}

std::vector<std::string> transponderCountLines(const dvbs::Tables &tables)
{
    std::vector<std::string> lines;
    lines.reserve(tables.satellites.size());
    for (const auto &sat : tables.satellites)
        lines.push_back(std::to_string(sat.tpCount));
    return lines;
}

std::optional<Refusal> allChannelRefusal(const ByteImage &image)
{
    // An empty image is refused here with its own message, before allch::refusal is asked.
    if (image.empty())
        return Refusal{kAllChannelFile, "Kestrovan", "Empty file !!!"};
    const auto why = allch::refusal(image);
    if (why.empty())
        return std::nullopt;
    // The version refusal keeps the program's own title, as at an open.
    const bool tooShort = image.size() < allch::kSatelliteStream;
    // An image shorter than kSatelliteStream takes the "Failure" title. Every other refusal keeps
    // the program's title.
    return Refusal{kAllChannelFile, tooShort ? "Failure" : "Kestrovan", why};
}

namespace {

// Puts " * " only between fields, and an empty list gives an empty line.
std::string joined(std::initializer_list<std::string> fields)
{
    std::string line;
    for (const auto &f : fields) {
        if (!line.empty())
            line += " * ";
        line += f;
    }
    return line;
}

std::string number(std::int64_t value)
{
    return std::to_string(value);
}

} // namespace

std::vector<std::string> nameTableLines(const ByteImage &image, const allch::NameTable &table, bool withReserved)
{
    std::vector<std::string> lines;
    // When the count field itself lies outside the image, the table lists nothing, even if some of
    // its records would fit.
    if (!image.fits(table.countOffset, 2))
        return lines;
    const auto n = allch::nameCount(image, table);
    lines.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto offset = table.table + allch::kNameRecordSize * i;
        // Records are fixed-size and follow each other from table.table. The first record that
        // runs past the image ends the listing, and later ones are not tried.
        if (!image.fits(offset, allch::kNameRecordSize))
            break;
        const auto r = allch::readNameRecord(image, offset);
        lines.push_back(withReserved ? joined({number(r.field0), number(r.id), number(r.length), r.name})
                                     : joined({number(r.id), number(r.length), r.name}));
    }
    return lines;
}

std::vector<std::string> refTableLines(const ByteImage &image, const allch::RefTable &table)
{
    std::vector<std::string> lines;
    if (!image.fits(table.countOffset, static_cast<std::size_t>(table.countWidth)))
        return lines;
    const auto n = allch::refCount(image, table);
    lines.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto offset = table.entry(i);
        if (!image.fits(offset, allch::kServiceRefSize))
            break;
        const auto r = allch::readServiceRef(image, offset);
        // Frequency and flag are cast to int32, so values of 2^31 or more show as negative
        // numbers.
        lines.push_back(joined({number(r.source), number(r.channel), number(r.field4), number(r.satellite),
                                number(static_cast<std::int32_t>(r.frequency)), number(r.pol), number(r.sid),
                                number(r.nid), number(r.tid), number(static_cast<std::int32_t>(r.flag))}));
    }
    return lines;
}

AllChannelListing listAllChannel(const ByteImage &image)
{
    AllChannelListing out;
    // The header's fields, in order, as far as the image holds them.
    const struct {
        std::size_t offset;
        int width;
    } header[] = {{0, 4}, {4, 2}, {6, 1}, {7, 1}, {8, 2}, {10, 2}, {allch::kBouquetCount + 2, 2}};
    for (const auto &f : header) {
        // The header stops at the first field the image cannot hold, so a short image shows only
        // the leading fields.
        if (!image.fits(f.offset, static_cast<std::size_t>(f.width)))
            break;
        if (!out.header.empty())
            out.header += " * ";
        out.header += number(readAllChNumber(image, f.offset, f.width));
    }
    // Only the providers table shows the reserved u16 column.
    out.providers = nameTableLines(image, allch::kProviders, true);
    out.genres = nameTableLines(image, allch::kGenres, false);
    out.countries = nameTableLines(image, allch::kCountries, false);
    out.bouquets = nameTableLines(image, allch::kBouquets, false);
    out.allRefs = refTableLines(image, allch::kAllRefs);
    return out;
}

} // namespace kestrovan::devaids
