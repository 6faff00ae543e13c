#include "satellites_xml.h"

#include "core/dvbs_format.h"
#include "text/name_text.h"
#include "number_text.h"
#include "satellite_edits.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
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

// The reader is handed the file a piece at a time: while a token runs on,
// it stops at the end of each piece and waits for the next, and the file
// is refused once more than 64 KB went in since its last token, or more
// than 4 KB since the '<' of a start tag still open. A start tag costs the
// reader time with the square of its attributes once the tag is complete,
// so a file of many tags each just short of the bound costs it time with
// the bound; the longest token of a real list is a transponder tag of
// under 200 bytes. A start tag of up to 4 KB, and any other token of up to
// 64 KB, is always read.
constexpr qsizetype kPieceBytes = 4096;
constexpr qsizetype kLongestToken = 64 * 1024;
constexpr qsizetype kLongestStartTag = 4 * 1024;

// Where the start tag that is still open at `end` begins: its '<' and a
// name, and no '>' since but in a quoted value (a value holds no '<'); -1
// where the bytes before `end` leave no start tag open.
qsizetype openStartTag(const QByteArray &file, qsizetype end)
{
    const qsizetype open = file.lastIndexOf('<', end - 1);
    if (open < 0 || open + 1 >= end)
        return -1;
    const auto first = static_cast<unsigned char>(file[open + 1]);
    if (!(std::isalpha(first) || first == '_' || first == ':' || first >= 0x80))
        return -1;
    char quote = 0;
    for (qsizetype i = open + 1; i < end; ++i) {
        const char c = file[i];
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
            return -1;
    }
    return open;
}

// Where the piece that starts at `from` ends. Never right after '>' or
// white space (a NUL byte stands for these in UTF-16): the document may be
// complete there, and the reader would end it without seeing what follows.
qsizetype pieceEnd(const QByteArray &file, qsizetype from)
{
    qsizetype end = std::min(from + kPieceBytes, file.size());
    const auto mayEnd = [](char c) { return c == '>' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
    while (end < file.size() && mayEnd(file[end - 1]))
        ++end;
    return end;
}

} // namespace

XmlSatellites readSatellitesXml(const QByteArray &file)
{
    XmlSatellites out;
    QXmlStreamReader reader;
    qsizetype fed = 0;
    qsizetype fedSinceToken = 0; // bytes handed over since the reader last completed a token
    qint64 tokenLine = 1; // where the token after the last completed one starts
    bool tooLong = false;    // a token past kLongestToken
    bool tagTooLong = false; // a start tag past kLongestStartTag
    bool rootSeen = false;
    bool inList = false; // the root element is <satellites>
    bool inSatellite = false;
    for (;;) {
        reader.readNext();
        if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && fed < file.size()) {
            if (fedSinceToken > kLongestToken) {
                tooLong = true;
                break;
            }
            if (const qsizetype open = openStartTag(file, fed); open >= 0 && fed - open > kLongestStartTag) {
                tagTooLong = true;
                break;
            }
            const auto end = pieceEnd(file, fed);
            reader.addData(file.sliced(fed, end - fed));
            fedSinceToken += end - fed;
            fed = end;
            continue;
        }
        if (reader.atEnd())
            break;
        fedSinceToken = 0;
        tokenLine = reader.lineNumber();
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
    if (tooLong || tagTooLong) {
        out = {};
        out.error = "satellites.xml could not be read: the "
                    + std::string(tagTooLong ? "tag" : "tag, comment or text") + " that starts on line "
                  + std::to_string(tokenLine) + " runs on for more than "
                  + std::to_string((tagTooLong ? kLongestStartTag : kLongestToken) / 1024)
                  + " KB, longer than any satellite list holds.";
    } else if (reader.hasError()) {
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
