// A reader of the services database in the lamedb text format, for the
// developer tab: the format version, the transponder entries as they stand,
// and the provider names its services give. It only reads: nothing of the
// database reaches the settings images.
#pragma once

#include <QString>
#include <QStringList>

namespace kestrovan::lamedb {

// The text cut into lines at LF, a CR before the LF taken off; a text that
// ends with a line break has no empty last line.
QStringList splitLines(const QString &text);

// The version between the first two slashes of the first line that holds
// "eDVB services" ("4" for eDVB services /4/), or a null text when no line
// holds it (the text is no services database).
QString version(const QStringList &lines);

// One section of the database as far as it was read.
struct Section {
    QStringList items;
    qsizetype next = 0; // the line after the section's "end", or the number of lines
    bool closed = false; // false when the text ended before the section's "end"
};

// The entries between the line "transponders" and the next line "end", each
// from its key line up to its "/" line, every line ended by LF. An entry
// the text ends in is left out. No "transponders" line: no entries, and
// `next` is 0.
Section transponders(const QStringList &lines);

// The provider names of the service entries between the first line
// "services" at or after `from` and the "end" that closes them, each once,
// in order of first appearance, compared with case. Each entry is three
// lines; the third holds entries separated by ","; an entry beginning with
// "p:" names the provider (a later one in the same line wins). Only a line
// where an entry would start can end the section. An entry the text ends in
// is left out, also when its last line has no line break (`lastLineEnded`
// false): the text was cut there.
Section providers(const QStringList &lines, qsizetype from, bool lastLineEnded = true);

// Everything at once, for a whole text.
struct Contents {
    QString version; // null: no services database
    Section transponders;
    Section providers;
    bool isDatabase() const { return !version.isNull(); }
};
Contents read(const QString &text);

// One run of the reader on a file, timed from its start.
struct Run {
    QString failure; // the message for a missing or empty file, else empty
    QString failureTitle;
    QString text; // the whole file as read, whether a database or not
    Contents contents;
    double transponderSeconds = 0; // from the start to the end of the transponders
    double serviceSeconds = 0;     // from the start to the end of the services
};
// The file is read as UTF-8.
Run readFile(const QString &path);

inline constexpr const char *kEmptyFile = "Error occured: Empty file !!!";

} // namespace kestrovan::lamedb
