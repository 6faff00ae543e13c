#include "satellites_xml.h"

#include "core/dvbs_format.h"
#include "core/names.h"
#include "number_text.h"
#include "satellite_edits.h"

#include <QXmlStreamReader>

#include <limits>

namespace kestrovan::satellites {

namespace {

std::int64_t number(QStringView text)
{
    return toWhole(readLeadingNumber(text.toString().toStdString()), 0, Rounding::HalfEven).value_or(0);
}

std::uint32_t unsigned32(std::int64_t v)
{
    return v >= 0 && v <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(v) : 0;
}

std::uint8_t byte(std::int64_t v)
{
    return v >= 0 && v <= 255 ? static_cast<std::uint8_t>(v) : 0;
}

std::string nameOf(QStringView text)
{
    std::string bytes = encodeName(text.toString().toStdU16String());
    if (bytes.size() > dvbs::kSatNameSize)
        bytes.resize(dvbs::kSatNameSize);
    return bytes;
}

std::string ordinal(std::size_t n)
{
    return std::to_string(n) + "th";
}

} // namespace

XmlSatellites readSatellitesXml(const QByteArray &file)
{
    XmlSatellites out;
    QXmlStreamReader reader(file);
    bool inSatellite = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto attributes = reader.attributes();
            if (reader.name() == u"sat") {
                if (out.satellites.size() == kMaxImportCount) {
                    out.stopped = "The import stopped at the " + ordinal(kMaxImportCount + 1)
                                + " satellite: DVBS.dat holds no more than 255. The satellites before it were "
                                  "imported.";
                    break;
                }
                XmlSatellite s;
                s.name = nameOf(attributes.value(QLatin1String("name")));
                const auto position = number(attributes.value(QLatin1String("position")));
                if (position >= std::numeric_limits<std::int32_t>::min()
                    && position <= std::numeric_limits<std::int32_t>::max())
                    s.position = static_cast<std::int32_t>(position);
                out.satellites.push_back(std::move(s));
                inSatellite = true;
            } else if (reader.name() == u"transponder" && inSatellite) {
                auto &s = out.satellites.back();
                if (s.transponders.size() == kMaxImportCount) {
                    out.stopped = "The import stopped at the " + ordinal(kMaxImportCount + 1) + " transponder of "
                                + s.name
                                + ": a satellite holds no more than 255. Everything before it was imported.";
                    break;
                }
                XmlTransponder t;
                t.frequency = number(attributes.value(QLatin1String("frequency")));
                t.symbolRate = number(attributes.value(QLatin1String("symbol_rate")));
                t.polarization = number(attributes.value(QLatin1String("polarization")));
                t.fec = number(attributes.value(QLatin1String("fec_inner")));
                t.system = number(attributes.value(QLatin1String("system")));
                t.modulation = number(attributes.value(QLatin1String("modulation")));
                t.pilot = number(attributes.value(QLatin1String("pilot")));
                s.transponders.push_back(t);
            }
        } else if (reader.isEndElement() && reader.name() == u"sat") {
            inSatellite = false;
        }
    }
    if (reader.hasError() && out.stopped.empty()) {
        out.error = "satellites.xml could not be read: " + reader.errorString().toStdString() + " (line "
                  + std::to_string(reader.lineNumber()) + ", column " + std::to_string(reader.columnNumber())
                  + ").";
        out.satellites.clear();
    }
    return out;
}

ImportTransponder mapTransponder(const XmlTransponder &t)
{
    ImportTransponder m;
    m.frequency = unsigned32(t.frequency);
    m.symbolRate = unsigned32(t.symbolRate);
    // Circular left and right go to the two linear choices the receiver has.
    m.pol = t.polarization == 1 || t.polarization == 3 ? 1 : 0;
    m.fec = byte(t.fec);
    m.pilot = t.pilot > 0 ? 1 : 0;
    m.system = byte(t.system);
    m.modulation = t.modulation == 0 ? 1 : byte(t.modulation);
    return m;
}

std::vector<ImportSatellite> directImport(const XmlSatellites &xml)
{
    std::vector<ImportSatellite> out;
    out.reserve(xml.satellites.size());
    for (const auto &s : xml.satellites) {
        ImportSatellite i{s.name, s.position, {}};
        i.transponders.reserve(s.transponders.size());
        for (const auto &t : s.transponders)
            i.transponders.push_back(mapTransponder(t));
        out.push_back(std::move(i));
    }
    return out;
}

EditResult importThroughFields(SatelliteImages images, const XmlSatellites &xml, FieldImportReport *report)
{
    FieldImportReport done;
    int last = -1;
    for (const auto &xs : xml.satellites) {
        // The fields as a new satellite with default antenna settings fills
        // them.
        SatelliteEdit sat;
        sat.name = xs.name;
        const auto shown = dvbs::formatPosition(xs.position);
        sat.position = shown.degrees;
        sat.west = shown.west;
        sat.lnbFreq = "1";
        sat.power = 1;
        sat.longitude = "209";
        sat.latitude = "420";
        const auto added = addSatellite(images, sat);
        if (added.refused()) {
            done.refusal = added.refusal;
            break;
        }
        if (added.change.empty())
            break;
        last = added.change.satellite;
        ++done.satellites;
        for (const auto &xt : xs.transponders) {
            const auto mapped = mapTransponder(xt);
            // Only what the option lists hold can be chosen in them.
            if (xt.fec < 0 || xt.fec > 9 || xt.system < 0 || xt.system > 1 || mapped.modulation < 1
                || mapped.modulation > 2) {
                ++done.skipped;
                continue;
            }
            TransponderEdit tp;
            tp.frequency = std::to_string(xt.frequency);
            tp.symbolRate = std::to_string(xt.symbolRate);
            tp.fec = static_cast<int>(xt.fec);
            tp.pol = mapped.pol;
            tp.system = static_cast<int>(xt.system);
            tp.modulation = mapped.modulation - 1;
            tp.satellitePosition = sat.position;
            tp.west = sat.west;
            const auto result = addTransponder(images, last, tp);
            if (result.refused()) {
                done.refusal = result.refusal;
                break;
            }
            ++done.transponders;
        }
        if (!done.refusal.empty())
            break;
    }
    if (report)
        *report = done;
    if (done.satellites == 0)
        return {};
    Change change(Change::Satellites | Change::Antenna);
    change.satellite = last;
    change.relinked = true;
    return EditResult::changed(change);
}

} // namespace kestrovan::satellites
