#include "satellites_xml.h"

#include "core/dvbs_format.h"
#include "text/name_text.h"
#include "number_text.h"
#include "satellite_edits.h"
#include "xml_measure.h"

#include <QXmlStreamReader>

#include <limits>

namespace kestrovan::satellites {

namespace {

std::int64_t number(QStringView text, Rounding rounding = Rounding::HalfEven)
{
    return toWhole(readLeadingNumber(text.toString().toStdString()), 0, rounding).value_or(0);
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
    std::string bytes = nameBytes(text.toString());
    if (bytes.size() > dvbs::kSatNameSize)
        bytes.resize(dvbs::kSatNameSize);
    return bytes;
}

std::string elements(int n)
{
    return std::to_string(n) + (n == 1 ? " satellite element was" : " satellite elements were");
}

// The lines that count what was skipped as no satellite.
std::string skippedText(const XmlSatellites &xml)
{
    std::string text;
    const auto line = [&](const std::string &l) { text += (text.empty() ? "" : "\r\n") + l; };
    if (xml.outsideList > 0)
        line(elements(xml.outsideList) + " skipped: the file's root element is <" + xml.root
             + ">, not <satellites>.");
    if (xml.withoutPosition > 0)
        line(elements(xml.withoutPosition) + " skipped: an element without a position is no satellite.");
    return text;
}

std::string noSatelliteText(const XmlSatellites &xml)
{
    const auto skipped = skippedText(xml);
    return "The file holds no satellite. Nothing was changed." + (skipped.empty() ? "" : "\r\n\r\n" + skipped);
}

// Why the file is refused before the XML reader reads it.
std::string excessText(const XmlMeasure &measure)
{
    const auto line = std::to_string(measure.line);
    switch (measure.excess) {
    case XmlExcess::LongTag:
        return "the tag that starts on line " + line + " runs on for more than "
             + std::to_string(kLongestStartTag / 1024) + " KB, longer than any satellite list holds.";
    case XmlExcess::Attributes:
        return "by line " + line + ", its tags hold far more attributes than any satellite list holds.";
    case XmlExcess::Expansion:
        return "by line " + line
             + ", the entities and attribute lists of its DOCTYPE have added more than a quarter of its "
               "length, more than any satellite list needs.";
    case XmlExcess::NestedEntities:
        return "by line " + line + ", the entities of its DOCTYPE refer to one another more than "
             + std::to_string(kDeepestEntities) + " deep, deeper than any satellite list needs.";
    case XmlExcess::ParameterEntity:
        return "its DOCTYPE refers to a parameter entity on line " + line + ", which no satellite list needs.";
    case XmlExcess::None:
        break;
    }
    return {};
}

} // namespace

XmlSatellites readSatellitesXml(const QByteArray &file)
{
    XmlSatellites out;
    // The reader reads what was measured, whole: what it makes of the file
    // is what it made of the bytes.
    std::optional<QString> text;
    if (const auto measure = measureXmlFile(file, &text); measure.excess != XmlExcess::None) {
        out.error = "satellites.xml could not be read: " + excessText(measure);
        return out;
    }
    QXmlStreamReader reader;
    if (text)
        reader.addData(*text);
    else
        reader.addData(file);
    bool rootSeen = false;
    bool inList = false; // the root element is <satellites>
    bool inSatellite = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (!rootSeen) {
                rootSeen = true;
                out.root = nameOf(reader.name());
                inList = reader.name() == u"satellites";
            }
            const auto attributes = reader.attributes();
            if (reader.name() == u"sat") {
                inSatellite = false;
                if (!inList) {
                    ++out.outsideList;
                    continue;
                }
                const auto position = attributes.value(QLatin1String("position"));
                if (!attributes.hasAttribute(QLatin1String("position")) || position.trimmed().isEmpty()) {
                    ++out.withoutPosition;
                    continue;
                }
                XmlSatellite s;
                s.name = nameOf(attributes.value(QLatin1String("name")));
                const auto tenths = number(position);
                if (tenths >= std::numeric_limits<std::int32_t>::min()
                    && tenths <= std::numeric_limits<std::int32_t>::max())
                    s.position = static_cast<std::int32_t>(tenths);
                out.satellites.push_back(std::move(s));
                inSatellite = true;
            } else if (reader.name() == u"transponder" && inSatellite) {
                auto &s = out.satellites.back();
                if (s.transponders.size() == kMaxImportCount) {
                    ++s.leftOut;
                    continue;
                }
                XmlTransponder t;
                t.frequency = number(attributes.value(QLatin1String("frequency")), Rounding::Floor);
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
    if (reader.hasError()) {
        out = {};
        out.error = "satellites.xml could not be read: " + reader.errorString().toStdString() + " (line "
                  + std::to_string(reader.lineNumber()) + ", column " + std::to_string(reader.columnNumber())
                  + ").";
    }
    return out;
}

std::string importNotes(const XmlSatellites &xml)
{
    std::vector<LeftOut> cut;
    for (const auto &s : xml.satellites)
        if (s.leftOut > 0)
            cut.push_back({s.name, s.leftOut});
    std::string text = leftOutText(cut);
    const auto skipped = skippedText(xml);
    if (!skipped.empty())
        text += (text.empty() ? "" : "\r\n\r\n") + skipped;
    return text;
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

EditResult importSatellitesXml(SatelliteImages images, const XmlSatellites &xml)
{
    if (xml.satellites.empty())
        return EditResult::refuse(noSatelliteText(xml));
    return importSatellites(images, directImport(xml));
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
    if (report)
        *report = done;
    // The adds go into copies, taken only when the whole file went in.
    ByteImage dvbs = images.dvbs;
    ByteImage ant = images.ant;
    // "Add Sat" adds nothing while no satellite is listed.
    AddRun run({dvbs, ant});
    if (run.satellites() == 0)
        return {};
    if (xml.satellites.empty())
        return EditResult::refuse(noSatelliteText(xml));
    if (run.satellites() + xml.satellites.size() > kMaxImportCount)
        return EditResult::refuse(tooManyToImportText(xml.satellites.size(), run.satellites()));
    const auto refused = [](const XmlSatellite &at, const EditResult &result) {
        return EditResult::refuse("satellites.xml was not imported: the satellite " + at.name
                                  + " was refused.\r\n\r\n" + result.refusal);
    };
    int last = -1;
    // Whether the last record written was a satellite's: its add read
    // antenna_list.dat again after the links.
    bool satelliteLast = false;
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
        const auto added = run.addSatellite(sat);
        if (added.refused() || added.change.empty())
            return refused(xs, added);
        last = added.change.satellite;
        ++done.satellites;
        satelliteLast = true;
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
            const auto result = run.addTransponder(tp);
            if (result.refused() || result.change.empty())
                return refused(xs, result);
            ++done.transponders;
            satelliteLast = false;
        }
    }
    run.finish();
    images.dvbs = std::move(dvbs);
    images.ant = std::move(ant);
    if (report)
        *report = done;
    Change change(Change::Satellites | Change::Antenna);
    change.satellite = last;
    change.relinked = true;
    change.antennaReadLast = satelliteLast;
    return EditResult::changed(change);
}

} // namespace kestrovan::satellites
