/*
 * Reads KingOfSat page text into a KingOfSatPage and keeps the two ini files beside it.
 * parseKingOfSatPage splits the text into non-empty lines and finds the [SATTYPE] and [DVB]
 * sections. It takes the position, name and transponder count from them. It then converts the
 * first line of each numeric key, in key order, into receiver codes through transponderOf,
 * thousands and fecCode, up to kMaxImportCount transponders. readIniLines, rowText and
 * lineOfPosition map a position label to its SATList.ini line; readSelection and writeSelection
 * keep the chosen rows.
 */
#include "kingofsat.h"

#include "core/dvbs_format.h"
#include "text/name_text.h"
#include "number_text.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <limits>
#include <map>

namespace kestrovan::satellites {

namespace {

std::string latin(const QString &text)
{
    return text.toStdString();
}

// The line that holds `key` at its start, searched from `from` up to (not
// including) `to`; -1 when none does.
int lineStarting(const QStringList &lines, const QString &key, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (lines[i].startsWith(key))
            return i;
    return -1;
}

int sectionLine(const QStringList &lines, const QString &marker, int from)
{
    // The compare is against the trimmed line, so spaces around a section marker still match.
    for (int i = from; i < lines.size(); ++i)
        if (lines[i].trimmed() == marker)
            return i;
    return -1;
}

// A decimal number of thousands (MHz, ksymbols/s) as units, rounded.
std::uint32_t thousands(const QString &text)
{
    const auto v = toWhole(readLeadingNumber(latin(text.trimmed())), 3, Rounding::HalfEven);
    // Unreadable, negative or oversized values become 0. "27500" ksymbols/s gives 27500000.
    return v && *v >= 0 && *v <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(*v) : 0;
}

std::uint8_t fecCode(const QString &text)
{
    static const std::map<QString, std::uint8_t> codes = {
        {QStringLiteral("12"), 1}, {QStringLiteral("23"), 2}, {QStringLiteral("34"), 3},
        {QStringLiteral("56"), 4}, {QStringLiteral("78"), 5}, {QStringLiteral("89"), 6},
        {QStringLiteral("35"), 7}, {QStringLiteral("45"), 8}, {QStringLiteral("91"), 9}};
    // A listed text takes its mapped code first, so "12" gives 1, not 12.
    if (const auto it = codes.find(text); it != codes.end())
        return it->second;
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,3}$"));
    // Any other plain number up to 255 is taken as the code itself: "3" gives 3, while "256" or
    // "3/4" give 0.
    if (whole.match(text).hasMatch() && text.toInt() <= 255)
        return static_cast<std::uint8_t>(text.toInt());
    return 0;
}

// One transponder line's fields after its key, or nothing for a line with
// fewer than four.
std::optional<ImportTransponder> transponderOf(const QString &fieldsText)
{
    // The line is split before trimming, so four fields means at least three commas.
    QStringList fields = fieldsText.split(QLatin1Char(','));
    if (fields.size() < 4)
        return std::nullopt;
    for (auto &f : fields)
        f = f.trimmed();
    ImportTransponder t;
    t.frequency = thousands(fields[0]);
    // Any polarisation other than "H" or "h", such as V, L or R, becomes 1.
    t.pol = fields[1].compare(QLatin1String("H"), Qt::CaseInsensitive) == 0 ? 0 : 1;
    t.symbolRate = thousands(fields[2]);
    t.fec = fecCode(fields[3]);
    // The system, and the modulation after it ("DVB-S2,8PSK" or "S2;8PSK").
    QString system = fields.size() > 4 ? fields[4] : QString();
    QString modulation = fields.size() > 5 ? fields[5] : QString();
    // A semicolon in the system field overrides any sixth field.
    if (const auto semicolon = system.indexOf(QLatin1Char(';')); semicolon >= 0) {
        modulation = system.mid(semicolon + 1).trimmed();
        system = system.left(semicolon).trimmed();
    }
    if (system == QLatin1String("S2") || system == QLatin1String("DVB-S2")) {
        t.system = 1;
        // For S2, every modulation but QPSK, including an empty one, becomes 2: "DVB-S2,8PSK"
        // gives system 1 with modulation 2.
        t.modulation = modulation == QLatin1String("QPSK") ? 1 : 2;
    } else if (system == QLatin1String("DVB-S")) {
        t.system = 0;
        t.modulation = modulation == QLatin1String("8PSK") ? 2 : 1;
    } else {
        // A system the receiver does not name: DVB-S with QPSK.
        t.system = 0;
        t.modulation = 1;
    }
    return t;
}

PageParse failed(std::string why)
{
    return {std::nullopt, std::move(why)};
}

// The page's lines, each ended by CR LF, LF or a lone CR, without the
// empty ones: an empty line is no section, key or count, so the page reads
// the same without them, and a page of line breaks alone costs no more
// than its bytes.
QStringList filledLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    // The loop runs one step past the end, so a last line without a break is still taken.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
            continue;
        // The empty slice between the CR and LF of a CR LF, like any empty line, is skipped here.
        if (i > start)
            lines << text.sliced(start, i - start);
        start = i + 1;
    }
    return lines;
}

bool startsWithDigit(const QString &line)
{
    // This cheap test passes most non-key lines over before the expression is tried.
    return !line.isEmpty() && line.front() >= u'0' && line.front() <= u'9';
}

} // namespace

PageParse parseKingOfSatPage(const QString &text)
{
    const QStringList lines = filledLines(text);
    const int satType = sectionLine(lines, QStringLiteral("[SATTYPE]"), 0);
    if (satType < 0)
        return failed("the page has no [SATTYPE] section");
    // [DVB] is looked for only after [SATTYPE], and the "1=" and "2=" keys only between the two.
    const int dvb = sectionLine(lines, QStringLiteral("[DVB]"), satType + 1);
    if (dvb < 0)
        return failed("the page has no [DVB] section");
    const int positionLine = lineStarting(lines, QStringLiteral("1="), satType + 1, dvb);
    const int nameLine = lineStarting(lines, QStringLiteral("2="), satType + 1, dvb);
    const int countLine = lineStarting(lines, QStringLiteral("0="), dvb + 1, static_cast<int>(lines.size()));
    if (positionLine < 0 || nameLine < 0)
        return failed("the page names no satellite");
    // The four characters after "1=" hold the position: "0192" gives 192, and "3300" gives 3300.
    const auto positionNumber = readLeadingNumber(latin(lines[positionLine].mid(2, 4)));
    static const QRegularExpression countText(QStringLiteral("^\\s*[0-9]"));
    if (countLine < 0 || !countText.match(lines[countLine].mid(2)).hasMatch())
        return failed("the page gives no transponder count");
    // If the count cannot be read as a whole number, it stays empty and places no upper limit on
    // the keys below.
    const auto count = toWhole(readLeadingNumber(latin(lines[countLine].mid(2))), 0, Rounding::Floor);

    KingOfSatPage page;
    // Tenths of a degree; above 1800 the position lies to the west.
    auto position = toWhole(positionNumber, 0, Rounding::HalfEven).value_or(0);
    // 3300 becomes -300, which is 30.0 degrees west.
    if (position > 1800)
        position -= 3600;
    page.position = static_cast<std::int32_t>(position);
    QString name = lines[nameLine].mid(2);
    while (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char('\t')))
        name.chop(1);
    name.replace(QLatin1Char('?'), QLatin1Char('\''));
    page.name = nameBytes(name);
    if (page.name.size() > dvbs::kSatNameSize)
        page.name.resize(dvbs::kSatNameSize);

    // Each key's first line after the count, in key order up to the count.
    static const QRegularExpression keyed(QStringLiteral("^([0-9]{1,9})="));
    // The map orders lines by key number, and try_emplace keeps only the first line of a repeated
    // key.
    std::map<long long, int> firstLine;
    for (int i = countLine + 1; i < lines.size(); ++i) {
        if (!startsWithDigit(lines[i]))
            continue;
        const auto m = keyed.match(lines[i]);
        if (m.hasMatch())
            firstLine.try_emplace(m.captured(1).toLongLong(), i);
    }
    for (const auto &[key, line] : firstLine) {
        // Key 0 (the count itself) and keys above the count are skipped.
        if (key < 1 || (count && key > *count))
            continue;
        const auto t = transponderOf(lines[line].mid(lines[line].indexOf(QLatin1Char('=')) + 1));
        if (!t)
            continue;
        // Once 255 transponders are taken, each further valid line is only counted.
        if (page.transponders.size() == kMaxImportCount) {
            page.cut = true;
            ++page.leftOut;
            continue;
        }
        page.transponders.push_back(*t);
    }
    // A page whose count is positive but whose lines give no usable transponder is still refused.
    if (page.transponders.empty())
        return failed("the page lists no transponder");
    return {std::move(page), {}};
}

ImportSatellite importOf(const KingOfSatPage &page)
{
    return {page.name, page.position, page.transponders};
}

QStringList readIniLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const QString text = nameText(bytes);
    // Unlike on a page, a lone CR is no line break here.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n"));
    QStringList lines = text.split(breaks);
    // A last line break ends the last line; it starts none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString rowText(const QString &line)
{
    const auto start = line.indexOf(QLatin1String("pos="));
    if (start < 0)
        return QStringLiteral("NOK");
    const auto from = start + 4;
    const auto end = line.indexOf(QLatin1Char('&'), from);
    // A row with no "&" after "pos=", or nothing between them, reads "NOK".
    if (end < 0 || end == from)
        return QStringLiteral("NOK");
    return line.mid(from, end - from);
}

int lineOfPosition(const QStringList &lines, const QString &label)
{
    for (int i = 0; i < lines.size(); ++i)
        if (rowText(lines[i]) == label)
            return i;
    return -1;
}

std::vector<int> readSelection(const QString &path, int rows)
{
    // Flags per row drop repeats and give increasing order. A negative row count gives an empty
    // result.
    std::vector<bool> chosen(static_cast<std::size_t>(std::max(rows, 0)), false);
    for (const auto &line : readIniLines(path)) {
        bool ok = false;
        // Lines that are not whole numbers are ignored.
        const int row = line.trimmed().toInt(&ok);
        if (ok && row >= 0 && row < rows)
            chosen[static_cast<std::size_t>(row)] = true;
    }
    std::vector<int> out;
    for (std::size_t i = 0; i < chosen.size(); ++i)
        if (chosen[i])
            out.push_back(static_cast<int>(i));
    return out;
}

bool writeSelection(const QString &path, const std::vector<int> &rows, QString *error)
{
    QByteArray text;
    for (int row : rows)
        text += QByteArray::number(row) + "\r\n";
    QSaveFile file(path);
    // QSaveFile writes a temporary file and renames it on commit; if any step fails, the old
    // Sel.ini stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace kestrovan::satellites
