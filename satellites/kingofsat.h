// The KingOfSat transponder pages and the two files that go with them:
// SATList.ini (one page address per satellite, its row text between "pos="
// and the next "&") and Sel.ini (the rows chosen last, one number a line).
#pragma once

#include "import_images.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace kestrovan::satellites {

// A page read: the satellite's position and name and its transponders in
// line order, every value already in the receiver's codes.
struct KingOfSatPage {
    std::int32_t position = 0; // tenths of a degree, west negative
    std::string name; // single-byte text, cut to 64 bytes
    std::vector<ImportTransponder> transponders;
    bool cut = false; // more than 255 transponders: the first 255 are taken
    std::size_t leftOut = 0; // the transponders after the 255th
};

struct PageParse {
    std::optional<KingOfSatPage> page;
    std::string failure; // why the text is no usable page
};

// Reads a page line by line: in the "[SATTYPE]" section "1=" with the
// position (four digits of tenths; above 1800 counts from 3600 down to the
// west) and "2=" with the name ("?" read as "'"); after "[DVB]" the count in
// "0=" and the transponder lines "1=", "2=" ... up to it, each the first line
// that begins with its key. A transponder line holds frequency (MHz),
// polarisation, symbol rate (ksymbols/s), FEC and system, and optionally the
// modulation; a line with fewer than four fields is passed over. A line
// ends at CR LF, LF or a lone CR, and empty lines count for nothing. A text
// without the keys, or whose lines hold no transponder, is no page.
PageParse parseKingOfSatPage(const QString &text);

// The ImportSatellite a page gives.
ImportSatellite importOf(const KingOfSatPage &page);

// The two files' names; they live in the program folder.
inline constexpr const char *kSatListFile = "SATList.ini";
inline constexpr const char *kSelectionFile = "Sel.ini";

// The lines of a text file, CR LF or LF; an empty list when it cannot be
// read. Single-byte text.
QStringList readIniLines(const QString &path);
// The row text of a SATList.ini line: between the first "pos=" and the next
// "&", or "NOK".
QString rowText(const QString &line);
// The first line whose row text is exactly `label` ("19.2E"), or -1.
int lineOfPosition(const QStringList &lines, const QString &label);

// The chosen rows of Sel.ini that lie within `rows`, in increasing order
// without repeats.
std::vector<int> readSelection(const QString &path, int rows);
// Writes the chosen rows, one a line ended by CR LF, beside the file and
// renamed over it. False with the reason when it cannot.
bool writeSelection(const QString &path, const std::vector<int> &rows, QString *error);

} // namespace kestrovan::satellites
