/*
 * Builds and compares readings of a satellite list XML document for tests, plus generators of XML
 * and DTD fragments used as inputs. readWithQt walks the document with QXmlStreamReader and
 * records the root name, each kept satellite with its transponders, and counts of elements it
 * skipped; any parse error replaces the whole result with just the error text. differences then
 * reports, line by line, where one reading departs from a yardstick reading. The remaining helpers
 * build repetitive text, namespace declarations, entity declarations and attribute lists.
 */
#include "satellites_xml_testing.h"

#include "core/dvbs_format.h"
#include "core/typed_number.h"
#include "satellites/import_images.h"
#include "tests/fixtures/fixture.h"
#include "text/name_text.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <string_view>

namespace kestrovan::satellites::test {

namespace {

// Unreadable or non-whole text yields 0, because an empty optional from toWhole falls back to 0.
std::int64_t number(QStringView text, Rounding rounding = Rounding::HalfEven)
{
    return toWhole(readLeadingNumber(text.toString().toStdString()), 0, rounding).value_or(0);
}

std::string nameOf(QStringView text)
{
    // Names longer than the DVB-S name field are cut to kSatNameSize bytes, so both readings keep
    // the same prefix.
    std::string bytes = nameBytes(text.toString());
    if (bytes.size() > dvbs::kSatNameSize)
        bytes.resize(dvbs::kSatNameSize);
    return bytes;
}

} // namespace

XmlSatellites readWithQt(const QByteArray &file)
{
    XmlSatellites out;
    QXmlStreamReader reader(file);
    bool rootSeen = false;
    bool inList = false;
    bool inSatellite = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (!rootSeen) {
                rootSeen = true;
                out.root = nameOf(reader.name());
                // Only a root named satellites opens the list, and nothing later closes it, so sat
                // elements under any other root are all counted as outside.
                inList = reader.name() == u"satellites";
            }
            const auto attributes = reader.attributes();
            if (reader.name() == u"sat") {
                // Cleared before the checks so a skipped sat never collects the transponders that
                // follow it; those are neither kept nor counted.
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
                // Past kMaxImportCount kept satellites, later ones are only counted, never stored.
                if (out.satellites.size() == kMaxImportCount) {
                    ++out.notKept;
                    continue;
                }
                XmlSatellite s;
                s.name = nameOf(attributes.value(QLatin1String("name")));
                const auto tenths = number(position);
                // A position outside the int32 range leaves the satellite's position at its
                // default value rather than wrapping.
                if (tenths >= std::numeric_limits<std::int32_t>::min() && tenths <= std::numeric_limits<std::int32_t>::max())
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
                // Frequency alone rounds down; every other attribute rounds half to even.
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
        // Partial results are discarded, so a failed read differs from a good one only through the
        // error text.
        out = {};
        out.error = reader.errorString().toStdString();
    }
    return out;
}

std::string differences(const XmlSatellites &read, const XmlSatellites &yardstick)
{
    std::string out;
    const auto differ = [&out](const std::string &what, const auto &a, const auto &b) {
        if (a != b)
            out += what + ": " + std::to_string(a) + " where the yardstick has " + std::to_string(b) + "\n";
    };
    // Exactly one side failing ends the comparison with both messages; two failures compare as
    // empty results, so differing error texts are not reported.
    if (read.error.empty() != yardstick.error.empty())
        return "read: \"" + read.error + "\", the yardstick: \"" + yardstick.error + "\"\n";
    if (read.root != yardstick.root)
        out += "root <" + read.root + "> where the yardstick has <" + yardstick.root + ">\n";
    differ("satellites outside the list", read.outsideList, yardstick.outsideList);
    differ("satellites without a position", read.withoutPosition, yardstick.withoutPosition);
    // Counts are compared first, then items pairwise up to the shorter list, so a missing item
    // shows once as a count mismatch.
    differ("satellites", read.satellites.size(), yardstick.satellites.size());
    differ("satellites not kept", read.notKept, yardstick.notKept);
    for (std::size_t s = 0; s < std::min(read.satellites.size(), yardstick.satellites.size()); ++s) {
        const auto &a = read.satellites[s];
        const auto &b = yardstick.satellites[s];
        const std::string at = "satellite " + std::to_string(s) + " ";
        if (a.name != b.name)
            out += at + "name \"" + a.name + "\" where the yardstick has \"" + b.name + "\"\n";
        differ(at + "position", a.position, b.position);
        differ(at + "transponders left out", a.leftOut, b.leftOut);
        differ(at + "transponders", a.transponders.size(), b.transponders.size());
        for (std::size_t t = 0; t < std::min(a.transponders.size(), b.transponders.size()); ++t) {
            const auto &x = a.transponders[t];
            const auto &y = b.transponders[t];
            const std::string tp = at + "transponder " + std::to_string(t) + " ";
            differ(tp + "frequency", x.frequency, y.frequency);
            differ(tp + "symbol rate", x.symbolRate, y.symbolRate);
            differ(tp + "polarization", x.polarization, y.polarization);
            differ(tp + "FEC", x.fec, y.fec);
            differ(tp + "system", x.system, y.system);
            differ(tp + "modulation", x.modulation, y.modulation);
            differ(tp + "pilot", x.pilot, y.pilot);
        }
    }
    return out;
}

std::string repeated(int n, const std::string &text)
{
    std::string out;
    // Clamping to 0 keeps a negative n from becoming a huge reservation; the loop then adds
    // nothing.
    out.reserve(std::size_t(std::max(n, 0)) * text.size());
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

std::string numbered(int n, const std::string &before, const std::string &after)
{
    std::string out;
    // For example, numbered(3, "<a", ">") gives "<a0><a1><a2>".
    for (int i = 0; i < n; ++i)
        out += before + std::to_string(i) + after;
    return out;
}

std::string largestElementsWithReferences()
{
    const std::string elements = fixture::satelliteElements(254, 255);
    const std::string_view polarization = "polarization=\"";
    std::string out;
    out.reserve(elements.size());
    // Copies the fixture, replacing the character right after each polarization=" with &H; when it
    // is 0 and &V; otherwise; those entities must be declared for the result to parse.
    for (std::size_t from = 0;;) {
        const auto at = elements.find(polarization, from);
        if (at == std::string::npos)
            return out.append(elements, from);
        const std::size_t value = at + polarization.size();
        out.append(elements, from, value - from);
        out += elements[value] == '0' ? "&H;" : "&V;";
        from = value + 1;
    }
}

std::string namespaces(int n)
{
    std::string out;
    // For example, n = 2 gives xmlns:q0="urn:0" xmlns:q1="urn:1", each prefix bound to its own
    // URN.
    for (int i = 0; i < n; ++i)
        out += " xmlns:q" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
    return out;
}

std::string entityOfAmpersands(int ampersands)
{
    const auto reference = [](int level) { return "&#37;a" + std::to_string(level) + ";"; };
    // Parameter entity a0 stands for 30 ampersands and each level L above it repeats level L-1
    // fifteen times, so aL stands for 30 times 15 to the L.
    std::string declarations = "<!ENTITY % a0 '" + repeated(30, "&#38;#38;") + "'>\n";
    // x refers to each entity as often as its digit in base 15 of the
    // thirties says, the rest written out.
    std::string x;
    int level = 0;
    // For example, 1000 ampersands: 33 thirties give 3 references to a0 (90), then 2 thirties left
    // give 2 references to a1 (900), and 1000 % 30 adds 10 written out, 1000 in all.
    for (int thirties = ampersands / 30; thirties > 0; thirties /= 15, ++level) {
        // A level is declared only when the loop reaches it, which is exactly when x first refers
        // to it.
        if (level > 0)
            declarations += "<!ENTITY % a" + std::to_string(level) + " '" + repeated(15, reference(level - 1)) + "'>\n";
        x += repeated(thirties % 15, reference(level));
    }
    x += repeated(ampersands % 30, "&#38;#38;");
    // The references to x are written with &#37; so they become % only once d's literal is
    // expanded; d holds the declaration of x and %d; declares it.
    return declarations + "<!ENTITY % d '<!ENTITY x \"" + x + ";\">'>\n%d;\n";
}

std::string transponderAttributeList(bool everyOneTyped)
{
    // Enumerated attributes limit each value to the listed digits; those with a quoted default are
    // given that value when absent.
    const std::pair<const char *, const char *> typed[] = {
        {"polarization", "(0|1|2|3) #REQUIRED"},
        {"fec_inner", "(0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15) #IMPLIED"},
        {"system", "(0|1) \"0\""},
        {"modulation", "(0|1|2|3|4|5) \"1\""},
        {"rolloff", "(0|1|2|3) #IMPLIED"},
        {"pilot", "(0|1|2) \"2\""},
        {"inversion", "(0|1|2) \"2\""},
        {"pls_mode", "(0|1|2) #IMPLIED"},
        {"t2mi_plp_id", "(0|1|2|3|4|5|6|7) #IMPLIED"},
    };
    const char *const plain[] = {"frequency", "symbol_rate", "is_id", "pls_code", "t2mi_pid", "tsid", "onid",
                                 "namespace", "lnb"};
    std::string list = "<!ATTLIST transponder";
    for (const auto &[name, declaration] : typed)
        list += std::string("\n\t") + name + " " + declaration;
    for (const char *name : plain)
        list += std::string("\n\t") + name + (everyOneTyped ? " NMTOKEN #IMPLIED" : " CDATA #IMPLIED");
    return list + ">\n<!ATTLIST sat name CDATA #REQUIRED flags " + (everyOneTyped ? "NMTOKEN" : "CDATA")
         + " #IMPLIED position " + (everyOneTyped ? "NMTOKEN" : "CDATA") + " #REQUIRED>\n";
}

} // namespace kestrovan::satellites::test
