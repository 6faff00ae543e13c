/*
 * Fuzz bodies for the imported text formats: each reads one input, checks the result's limits and
 * consistency, and throws a Finding through check at the first broken rule. The satellites.xml
 * body also imports what it read twice: directly into empty images, and through the edit fields
 * after one loaded satellite. For each import that is taken, checkImported re-parses the written
 * DVBS and antenna images. The KingOfSat body reads its page under two decodings, and the lamedb
 * body compares LF text with a CR LF copy of itself.
 */
#include "import_targets.h"

#include "core/antenna_format.h"
#include "core/dvbs_format.h"
#include "fuzz_targets.h"
#include "satellites/kingofsat.h"
#include "satellites/satellites_xml.h"
#include "services/lamedb_reader.h"
#include "text/name_text.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <string>

namespace kestrovan::fuzz {

namespace {

// Turns a failed condition into a Finding carrying the message, so a body stops at the first check
// that fails.
void check(bool holds, const char *what)
{
    if (!holds)
        throw Finding(what);
}

// Images an import wrote hold what it took: whole tables, one antenna
// record a satellite.
void checkImported(const ByteImage &dvbsImage, const ByteImage &antImage, std::size_t satellites)
{
    const auto tables = dvbs::parse(dvbsImage);
    check(tables.problem.empty(), "an import wrote a DVBS.dat that does not parse whole");
    check(tables.satellites.size() == satellites, "an import wrote other satellites than it took");
    check(antenna::parse(antImage).records.size() == satellites, "an import wrote an antenna record too many or few");
}

} // namespace

void runSatellitesXml(const std::uint8_t *data, std::size_t size)
{
    const auto xml = satellites::readSatellitesXml(
        QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    if (!xml.error.empty()) {
        // A refusal must leave every other result field empty or zero.
        check(xml.satellites.empty() && xml.notKept == 0 && xml.root.empty() && xml.withoutPosition == 0
                  && xml.outsideList == 0,
              "a refused file gave something");
        // rfind with position 0 tests for the prefix; error is known to be non-empty here, so
        // back() is valid.
        check(xml.error.rfind("satellites.xml could not be read: ", 0) == 0 && xml.error.back() == '.',
              "a refusal is not in the import's words");
        return;
    }
    check(xml.satellites.size() <= satellites::kMaxImportCount, "more than 255 satellites were kept");
    // Satellites may be counted as notKept only once the kept list is full at kMaxImportCount.
    check(xml.notKept == 0 || xml.satellites.size() == satellites::kMaxImportCount,
          "satellites were counted, not kept, while there was room");
    for (const auto &s : xml.satellites) {
        check(s.name.size() <= dvbs::kSatNameSize, "a name runs past its field");
        check(s.transponders.size() <= satellites::kMaxImportCount, "a satellite kept more than 255 transponders");
        check(s.leftOut == 0 || s.transponders.size() == satellites::kMaxImportCount,
              "transponders were left out of a satellite with room");
    }
    // The direct import must take exactly the lists that are non-empty and within the limit.
    const bool fits = !xml.satellites.empty() && xml.satelliteCount() <= satellites::kMaxImportCount;

    ByteImage dvbsImage, antImage;
    const auto direct = satellites::importSatellitesXml({dvbsImage, antImage}, xml);
    check(direct.refused() != fits, "the direct import refused a list that fits, or took one that does not");
    if (fits)
        checkImported(dvbsImage, antImage, xml.satellites.size());

    // Through the edit fields, after one loaded satellite.
    ByteImage loadedDvbs, loadedAnt;
    // One satellite goes in first, so the field import adds to a set that is not empty; hence the
    // +1 in the counts below.
    satellites::importSatellites({loadedDvbs, loadedAnt}, {satellites::ImportSatellite{"Loaded", 192, {}}});
    const ByteImage dvbsBefore = loadedDvbs, antBefore = loadedAnt;
    const auto fields = satellites::importThroughFields({loadedDvbs, loadedAnt}, xml, nullptr);
    // Both a refusal and an empty change must leave the two images byte for byte as they were.
    if (fields.refused() || fields.change.empty()) {
        check(loadedDvbs == dvbsBefore && loadedAnt == antBefore, "a refused import changed the images");
    } else {
        // A taken import must have had room for the loaded satellite as well.
        check(xml.satelliteCount() + 1 <= satellites::kMaxImportCount, "the import through the fields took too many");
        checkImported(loadedDvbs, loadedAnt, xml.satellites.size() + 1);
    }
}

void runKingOfSatPage(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The same bytes are parsed twice, as UTF-8 and through nameText, and each reading must pass
    // every check.
    for (const QString &text : {QString::fromUtf8(bytes), nameText(bytes)}) {
        const auto parsed = satellites::parseKingOfSatPage(text);
        // Exactly one of page and failure must be set.
        check(parsed.page.has_value() == parsed.failure.empty(), "a page is neither read nor refused");
        if (!parsed.page)
            continue;
        const auto &page = *parsed.page;
        check(page.name.size() <= dvbs::kSatNameSize, "a name runs past its field");
        check(page.transponders.size() <= satellites::kMaxImportCount, "a page kept more than 255 transponders");
        check(page.cut == (page.leftOut > 0), "a page's cut and what it left out disagree");
        ByteImage dvbsImage, antImage;
        // Any page that was read must import as one satellite without refusal.
        const auto result = satellites::importSatellites({dvbsImage, antImage}, {satellites::importOf(page)});
        check(!result.refused(), "the import of one page was refused");
        checkImported(dvbsImage, antImage, 1);
    }
}

void runLamedb(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto contents = lamedb::read(text);
    // The line count bounds where a section may end in the check below.
    const auto lines = lamedb::splitLines(text).size();
    if (!contents.isDatabase()) {
        check(contents.transponders.items.isEmpty() && contents.providers.items.isEmpty(),
              "a text that is no database gave entries");
        return;
    }
    check(contents.transponders.next <= lines && contents.providers.next <= lines, "a section ends past the text");
    // A set drops duplicates, so a smaller set than list means a provider appears twice.
    check(QSet<QString>(contents.providers.items.begin(), contents.providers.items.end()).size()
              == contents.providers.items.size(),
          "a provider is listed twice");
    // Lines ended by CR LF read as those ended by LF.
    if (!text.contains(u'\r')) {
        // Only text without CR is used, so the replacement gives every line a CR LF end without
        // doubling an existing CR.
        const auto crlf = lamedb::read(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
        check(crlf.version == contents.version && crlf.transponders.items == contents.transponders.items
                  && crlf.transponders.closed == contents.transponders.closed
                  && crlf.providers.items == contents.providers.items
                  && crlf.providers.closed == contents.providers.closed,
              "CR LF line ends read otherwise than LF");
    }
}

} // namespace kestrovan::fuzz
