// What the Qt test suites share: files as bytes, a program folder of the
// test's own, and waiting on the event loop.
#pragma once

#include "core/byte_image.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QElapsedTimer>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <ostream>
#include <string_view>

namespace kestrovan::test {

// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString &path);
// Writes the bytes as the whole file; a file that cannot be written fails
// the running test.
void writeFile(const QString &path, const QByteArray &bytes);
QByteArray bytesOf(const ByteImage &image);

// Points KESTROVAN_HOME at a fresh folder for as long as it lives, and back
// at what it was afterwards.
class HomeFolder {
public:
    HomeFolder();
    ~HomeFolder();
    HomeFolder(const HomeFolder &) = delete;
    HomeFolder &operator=(const HomeFolder &) = delete;
    QString path() const { return dir_.path(); }
    QString filePath(const QString &name) const { return dir_.filePath(name); }
    QString tmp() const; // the program's tmp folder inside it

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

// Runs the event loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()> &condition, int ms = 15000);

// How long the event loop went at most without turning, from its start: a
// timer due every few milliseconds notes the longest gap between two runs.
class LoopWatch {
public:
    LoopWatch();
    LoopWatch(const LoopWatch &) = delete;
    LoopWatch &operator=(const LoopWatch &) = delete;
    qint64 longestGapMs() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

} // namespace kestrovan::test

// GoogleTest shows Qt's texts as text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
void PrintTo(const QByteArray &bytes, std::ostream *os);
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < texts.size(); ++i)
        *os << (i ? ", " : "") << '"' << texts[i].toStdString() << '"';
    *os << '}';
}

// Object names and other Latin-1 views, in messages and in failures.
inline std::ostream &operator<<(std::ostream &os, QLatin1StringView text)
{
    return os << std::string_view(text.data(), static_cast<std::size_t>(text.size()));
}
inline std::ostream &operator<<(std::ostream &os, QAnyStringView text) { return os << text.toString().toStdString(); }
