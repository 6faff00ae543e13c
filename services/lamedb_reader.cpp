/*
 * Reads a lamedb services database from text: the text is cut into lines, the version line decides
 * whether it is a database at all, and only then are the transponders read and the providers
 * searched for from the line after the transponders section, so that section must be read first.
 * readFile loads the file as UTF-8 and times both sections through a callback run between them.
 */
#include "lamedb_reader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <functional>

namespace kestrovan::lamedb {

namespace {

const QString kTransponders = QStringLiteral("transponders");
const QString kServices = QStringLiteral("services");
const QString kEnd = QStringLiteral("end");
const QString kEntryEnd = QStringLiteral("/");

qsizetype findLine(const QStringList &lines, const QString &line, qsizetype from)
{
    // A negative `from` counts as 0; lines must match whole, and -1 means none does.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < lines.size(); ++i)
        if (lines[i] == line)
            return i;
    return -1;
}

} // namespace

QStringList splitLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\n" splits into "a" and "", so the empty last piece is dropped; an empty text gives an
    // empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (auto &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

QString version(const QStringList &lines)
{
    for (const auto &line : lines) {
        if (!line.contains(QLatin1String("eDVB services")))
            continue;
        const auto first = line.indexOf(QLatin1Char('/'));
        const auto second = first < 0 ? -1 : line.indexOf(QLatin1Char('/'), first + 1);
        // For "eDVB services /4/" the slashes are at 14 and 16, giving "4"; with fewer than two
        // slashes the result is empty but not null, so the text still counts as a database.
        return second < 0 ? QStringLiteral("") : line.mid(first + 1, second - first - 1);
    }
    return {};
}

Section transponders(const QStringList &lines)
{
    Section section;
    const auto start = findLine(lines, kTransponders, 0);
    if (start < 0)
        return section;
    QString entry;
    // An entry is added only at its "/" line, so lines after the last "/", before "end" or at the
    // text's end, are dropped.
    for (auto i = start + 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line == kEnd) {
            section.closed = true;
            section.next = i + 1;
            return section;
        }
        if (line == kEntryEnd) {
            section.items << entry;
            entry.clear();
        } else {
            entry += line + QLatin1Char('\n');
        }
    }
    section.next = lines.size();
    return section;
}

Section providers(const QStringList &lines, qsizetype from, bool lastLineEnded)
{
    Section section;
    const auto start = findLine(lines, kServices, from);
    if (start < 0) {
        section.next = lines.size();
        return section;
    }
    QSet<QString> seen;
    auto i = start + 1;
    // Steps three lines at a time, so "end" is only recognised where an entry would start.
    for (; i < lines.size(); i += 3) {
        if (lines[i] == kEnd) {
            section.closed = true;
            section.next = i + 1;
            return section;
        }
        // With 10 lines and i = 7, the entry's third line is the last; without a final line break
        // it is taken as cut off.
        if (i + 2 >= lines.size() || (i + 3 == lines.size() && !lastLineEnded))
            break;
        QString provider;
        for (const auto &part : lines[i + 2].split(QLatin1Char(',')))
            if (part.startsWith(QLatin1String("p:")))
                provider = part.mid(2);
        if (!provider.isEmpty() && !seen.contains(provider)) {
            seen.insert(provider);
            section.items << provider;
        }
    }
    section.next = lines.size();
    return section;
}

namespace {

Contents readLines(const QString &text, const std::function<void()> &transpondersRead)
{
    const auto lines = splitLines(text);
    Contents contents;
    contents.version = version(lines);
    if (!contents.isDatabase())
        return contents;
    contents.transponders = transponders(lines);
    if (transpondersRead)
        transpondersRead();
    contents.providers = providers(lines, contents.transponders.next, text.endsWith(QLatin1Char('\n')));
    return contents;
}

} // namespace

Contents read(const QString &text)
{
    return readLines(text, {});
}

Run readFile(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    const auto seconds = [&clock] { return static_cast<double>(clock.nsecsElapsed()) / 1e9; };
    Run run;
    QFile file(path);
    QByteArray bytes;
    // A directory, an unreadable file and an empty file all give the same failure.
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (bytes.isEmpty()) {
        run.failure = QString::fromLatin1(kEmptyFile) + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(path);
        run.failureTitle = QStringLiteral("Failure");
        return run;
    }
    run.text = QString::fromUtf8(bytes);
    run.contents = readLines(run.text, [&] { run.transponderSeconds = seconds(); });
    // For a text that is no database, serviceSeconds stays 0.
    if (run.contents.isDatabase())
        run.serviceSeconds = seconds();
    return run;
}

} // namespace kestrovan::lamedb
