/*
 * Turns the raw bytes of an FTP directory listing into entries, reading each line either as MLSD
 * facts or as a LIST line in Unix or DOS form. readListing splits the bytes into lines and hands
 * each to readMlsdLine or readListLine. The LIST reader takes the Unix path when the first field
 * looks like a mode and the second is a link count, and otherwise tries the DOS form. Each line is
 * cut into Field ranges over its own text, and small checkers for numbers, months, clock times and
 * dates find where the date ends and the name begins. A line that fits no form counts as
 * unreadable, which clears the listing's whole flag.
 */
#include "ftp_listing.h"

#include <QStringView>

#include <array>
#include <optional>

namespace kestrovan {

namespace {

// A field of a line: where it starts and where it ends (one past).
struct Field {
    // start is the index of the field's first character and end is one past its last, so end -
    // start is its length.
    qsizetype start = 0;
    qsizetype end = 0;
};

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// The fields of a line, split at runs of blanks.
QList<Field> fieldsOf(QStringView line)
{
    QList<Field> fields;
    qsizetype at = 0;
    while (at < line.size()) {
        while (at < line.size() && isBlank(line[at]))
            ++at;
        if (at == line.size())
            break;
        // Example: "  a  bc" gives {2,3} and {5,7}. Blanks never belong to a field, so no field is
        // empty.
        Field field{at, at};
        while (field.end < line.size() && !isBlank(line[field.end]))
            ++field.end;
        fields << field;
        at = field.end;
    }
    return fields;
}

// Empty text is no number, so an absent field never passes as one. Signs, blanks and digits of
// other scripts fail.
bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A whole number of up to 18 digits (any file's size fits), or none.
std::optional<qint64> numberOf(QStringView text)
{
    // Eighteen digits stay below the largest qint64 (nineteen digits), so toLongLong cannot
    // overflow here. "0644" reads as 644.
    if (!allDigits(text) || text.size() > 18)
        return std::nullopt;
    return text.toLongLong();
}

// Digits only, of the given count, between low and high.
bool numberIn(QStringView text, qsizetype minDigits, qsizetype maxDigits, int low, int high)
{
    // The digit count is checked before toInt, which keeps the value within int for the counts
    // used here (at most four digits).
    if (text.size() < minDigits || text.size() > maxDigits || !allDigits(text))
        return false;
    const int value = text.toInt();
    return value >= low && value <= high;
}

bool isMonthName(QStringView text)
{
    static const std::array<const char *, 12> months = {"jan", "feb", "mar", "apr", "may", "jun",
                                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    for (const char *month : months)
        if (text.compare(QLatin1String(month), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// "12:00", "9:05"
bool isClockTime(QStringView text)
{
    const auto colon = text.indexOf(QLatin1Char(':'));
    // colon > 0 needs at least one hour digit, and the minutes must be exactly two digits.
    // "12:00:00" fails because "00:00" is five characters, and "24:00" fails on the hour.
    return colon > 0 && numberIn(text.left(colon), 1, 2, 0, 23) && numberIn(text.mid(colon + 1), 2, 2, 0, 59);
}

// "2024-01-01"
bool isIsoDate(QStringView text)
{
    // Only the ranges are checked, not the month's length, so "2024-02-31" passes.
    return text.size() == 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')
           && numberIn(text.left(4), 4, 4, 1900, 9999) && numberIn(text.mid(5, 2), 2, 2, 1, 12)
           && numberIn(text.mid(8, 2), 2, 2, 1, 31);
}

// The last field of a date that starts at field `first`, in one of the
// forms servers write: "Jan  1 12:00", "Jan  1  2024", "2024-01-01 12:00".
std::optional<qsizetype> dateEnd(QStringView line, const QList<Field> &fields, qsizetype first)
{
    // The text of field i, as a view into the line.
    const auto text = [&](qsizetype i) {
        return line.mid(fields[i].start, fields[i].end - fields[i].start);
    };
    // ISO form: a date then a time, two fields, so the date's last field is first + 1.
    if (first + 1 < fields.size() && isIsoDate(text(first)) && isClockTime(text(first + 1)))
        return first + 1;
    // Month form: "Jan  1 12:00" or "Jan  1  2024", three fields ending at first + 2. The third is
    // either a clock time or a four-digit year from 1900.
    if (first + 2 < fields.size() && isMonthName(text(first)) && numberIn(text(first + 1), 1, 2, 1, 31)
        && (isClockTime(text(first + 2)) || numberIn(text(first + 2), 4, 4, 1900, 9999)))
        return first + 2;
    return std::nullopt;
}

ListedEntry::Kind kindOfMode(QChar type)
{
    // Only the mode's first character decides the kind. Device, socket and pipe types ('c', 'b',
    // 's', 'p') fall to Other.
    switch (type.toLatin1()) {
    case '-':
        return ListedEntry::Kind::File;
    case 'l':
        return ListedEntry::Kind::Link;
    case 'd':
        return ListedEntry::Kind::Folder;
    default:
        return ListedEntry::Kind::Other;
    }
}

ListingLine unixLine(QStringView line, const QList<Field> &fields)
{
    const auto text = [&](qsizetype i) {
        return line.mid(fields[i].start, fields[i].end - fields[i].start);
    };
    // The mode, the count of links, the owner and the group (which some
    // servers leave out), the size, the date, one blank and the name.
    for (const qsizetype sizeField : {4, 3}) {
        if (sizeField >= fields.size())
            continue;
        // With owner and group, the size is field 4. Without the group, field 4 is the month, not
        // a number, so field 3 is tried next. In "-rw-r--r--   1 owner group  644 Jan  1 12:00
        // name", field 4 is 644 and the date ends at field 7.
        const std::optional<qint64> size = numberOf(text(sizeField));
        const std::optional<qsizetype> last = size ? dateEnd(line, fields, sizeField + 1) : std::nullopt;
        if (!last)
            continue;
        const qsizetype afterDate = fields[*last].end;
        // Exactly one blank follows the date and the rest of the line is the name, so a name's
        // leading blanks are kept. A line that ends at the date, or right after one blank, names
        // nothing and comes back unreadable.
        if (afterDate + 1 >= line.size() || line[afterDate] != QLatin1Char(' '))
            return {};
        ListingLine read{ListingLine::Kind::Entry, {}};
        read.entry.kind = kindOfMode(line[0]);
        QStringView name = line.mid(afterDate + 1);
        if (read.entry.kind == ListedEntry::Kind::Link) {
            // "name -> target": the link's own name is the part before.
            const auto arrow = name.indexOf(QLatin1String(" -> "));
            // The name is cut at the first " -> ".
            if (arrow >= 0)
                name = name.left(arrow);
        }
        // An empty name, as when the arrow comes first, makes the line unreadable.
        if (name.isEmpty())
            return {};
        read.entry.name = name.toString();
        // Only a plain file keeps the size. Folders and links keep -1 even though their line holds
        // a number.
        if (read.entry.kind == ListedEntry::Kind::File)
            read.entry.size = *size;
        return read;
    }
    return {};
}

// "01-01-24" or "01-01-2024"
bool isDosDate(QStringView text)
{
    // Month first, then day, then two or four year digits whose value is not checked.
    return (text.size() == 8 || text.size() == 10) && text[2] == QLatin1Char('-') && text[5] == QLatin1Char('-')
           && numberIn(text.left(2), 2, 2, 1, 12) && numberIn(text.mid(3, 2), 2, 2, 1, 31)
           && allDigits(text.mid(6));
}

// "12:00PM", "09:15am" or "21:40"
bool isDosTime(QStringView text)
{
    // 12-hour form: the hour runs from 1 to 12 and the minutes are two digits, so "12:00PM" reads
    // its clock as "12:00". Without AM or PM, the 24-hour check applies.
    if (text.size() > 2) {
        const QStringView half = text.right(2);
        if (half.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0
            || half.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0) {
            const QStringView clock = text.chopped(2);
            const auto colon = clock.indexOf(QLatin1Char(':'));
            return colon > 0 && numberIn(clock.left(colon), 1, 2, 1, 12)
                   && numberIn(clock.mid(colon + 1), 2, 2, 0, 59);
        }
    }
    return isClockTime(text);
}

ListingLine dosLine(QStringView line, const QList<Field> &fields)
{
    const auto text = [&](qsizetype i) {
        return line.mid(fields[i].start, fields[i].end - fields[i].start);
    };
    // The DOS form needs at least a date, a time, a size or "<DIR>", and a name.
    if (fields.size() < 4 || !isDosDate(text(0)) || !isDosTime(text(1)))
        return {};
    ListingLine read{ListingLine::Kind::Entry, {}};
    // "<DIR>" is matched exactly, case included.
    if (text(2) == QLatin1String("<DIR>")) {
        read.entry.kind = ListedEntry::Kind::Folder;
    } else if (const std::optional<qint64> size = numberOf(text(2))) {
        read.entry.kind = ListedEntry::Kind::File;
        read.entry.size = *size;
    } else {
        return {};
    }
    // The name runs from its first character to the line's end, so blanks inside it stay:
    // "01-01-24  12:00PM  644 my file.txt" names "my file.txt".
    read.entry.name = line.mid(fields[3].start).toString();
    return read;
}

} // namespace

ListingLine readMlsdLine(const QString &line)
{
    // The facts, each ended by ';', then one blank and the name.
    const auto blank = line.indexOf(QLatin1Char(' '));
    // The name starts after the first blank, which must directly follow the ';' ending the last
    // fact. A line with no blank, with a blank first, or with nothing after the blank is
    // unreadable.
    if (blank <= 0 || line[blank - 1] != QLatin1Char(';') || blank + 1 >= line.size())
        return {};
    QString type;
    std::optional<qint64> size;
    // left(blank - 1) leaves out that final ';', so splitting yields just the facts. A fact with
    // no key before its '=' makes the whole line unreadable.
    for (const QStringView fact : QStringView(line).left(blank - 1).split(QLatin1Char(';'))) {
        const auto equals = fact.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return {};
        const QStringView key = fact.left(equals);
        const QStringView value = fact.mid(equals + 1);
        if (key.compare(QLatin1String("type"), Qt::CaseInsensitive) == 0) {
            // Lower-cased so that "Type=DIR" and "type=dir" agree. The value keeps everything
            // after the first '=', so "OS.unix=slink:/x" becomes "os.unix=slink:/x".
            type = value.toString().toLower();
        } else if (key.compare(QLatin1String("size"), Qt::CaseInsensitive) == 0) {
            // A size fact that is not a number makes the line unreadable rather than leaving the
            // size unknown. A size given for something other than a file is read but not kept.
            size = numberOf(value);
            if (!size)
                return {};
        }
    }
    // The folder itself and the one above it.
    if (type == QLatin1String("cdir") || type == QLatin1String("pdir"))
        return {ListingLine::Kind::Aside, {}};
    // An unknown or absent type still names an entry, of kind Other.
    ListingLine read{ListingLine::Kind::Entry, {}};
    read.entry.name = line.mid(blank + 1);
    if (type == QLatin1String("file")) {
        read.entry.kind = ListedEntry::Kind::File;
        // A file without a size fact gets -1.
        read.entry.size = size.value_or(-1);
    } else if (type == QLatin1String("dir")) {
        read.entry.kind = ListedEntry::Kind::Folder;
    } else if (type.startsWith(QLatin1String("os.unix=slink")) || type.startsWith(QLatin1String("os.unix=symlink"))) {
        read.entry.kind = ListedEntry::Kind::Link;
    }
    return read;
}

ListingLine readListLine(const QString &line)
{
    const QList<Field> fields = fieldsOf(line);
    if (fields.isEmpty())
        return {};
    const auto text = [&](qsizetype i) {
        return QStringView(line).mid(fields[i].start, fields[i].end - fields[i].start);
    };
    // Unix LIST output's "total 12" names nothing, so it is an aside rather than an unreadable
    // line.
    if (fields.size() == 2 && text(0) == QLatin1String("total") && allDigits(text(1)))
        return {ListingLine::Kind::Aside, {}};
    // A mode is ten characters, a type and nine permission letters, optionally followed by one of
    // "+@." as an eleventh.
    static const auto isMode = [](QStringView mode) {
        if (mode.size() < 10 || mode.size() > 11 || !QStringView(u"-dlcbps").contains(mode[0]))
            return false;
        for (const QChar c : mode.mid(1, 9))
            if (!QStringView(u"-rwxsStTlL").contains(c))
                return false;
        return mode.size() == 10 || QStringView(u"+@.").contains(mode[10]);
    };
    // A Unix line is known by its mode and numeric link count. Anything else is tried as DOS, and
    // a line in neither form comes back unreadable.
    if (fields.size() >= 2 && isMode(text(0)) && allDigits(text(1)))
        return unixLine(line, fields);
    return dosLine(line, fields);
}

FolderListing readListing(const QByteArray &text, ListingForm form)
{
    FolderListing listing;
    int unreadable = 0;
    // Example: "a\nb" splits into "a" and "b", and "a\n" into "a" and an empty last element.
    QList<QByteArray> lines = text.split('\n');
    // Every line ends with its line end: text after the last one is a line
    // cut short, which may name a file by part of its name.
    if (!lines.constLast().isEmpty())
        ++unreadable;
    // The last element is dropped either way: after a final LF it is empty, and otherwise it is
    // the cut-short line just counted. Empty input leaves no lines, so there are no entries and
    // nothing unreadable: the listing is whole and usable, an empty folder.
    lines.removeLast();
    for (QByteArray &line : lines) {
        // Lines ended by CR LF lose their CR. Blank lines are skipped and count neither way.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Latin-1 maps every byte to one character, so decoding never fails and names in other
        // encodings come through byte for byte.
        const QString decoded = QString::fromLatin1(line);
        const ListingLine read = form == ListingForm::Mlsd ? readMlsdLine(decoded) : readListLine(decoded);
        if (read.kind == ListingLine::Kind::Entry)
            listing.entries << read.entry;
        else if (read.kind == ListingLine::Kind::Unreadable)
            ++unreadable;
    }
    // whole is set only when no line was unreadable. usable also holds when at least one entry was
    // read despite unreadable lines. When every line is unreadable and there are no entries,
    // neither is set.
    listing.whole = unreadable == 0;
    listing.usable = listing.whole || !listing.entries.isEmpty();
    return listing;
}

} // namespace kestrovan
