/*
 * Helpers for the Qt test suites: whole-file reads and writes, a temporary KESTROVAN_HOME that
 * puts the old value back, waiting on the event loop, a watch on how long the loop stalls, and a
 * GoogleTest printer for byte arrays.
 */
#include "qt_helpers.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace kestrovan::test {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // An open failure or a short write records a non-fatal failure; the test goes on.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": " << file.errorString().toStdString();
}

QByteArray bytesOf(const ByteImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()), static_cast<qsizetype>(image.size()));
}

// The old value is read before it is overwritten; hadPrevious_ tells unset apart from
// set-but-empty, so the destructor restores exactly.
HomeFolder::HomeFolder() : previous_(qgetenv("KESTROVAN_HOME")), hadPrevious_(qEnvironmentVariableIsSet("KESTROVAN_HOME"))
{
    qputenv("KESTROVAN_HOME", dir_.path().toLocal8Bit());
}

HomeFolder::~HomeFolder()
{
    if (hadPrevious_)
        qputenv("KESTROVAN_HOME", previous_);
    else
        qunsetenv("KESTROVAN_HOME");
}

QString HomeFolder::tmp() const
{
    const QString folder = dir_.filePath(QStringLiteral("tmp"));
    QDir().mkpath(folder);
    return folder;
}

bool waitUntil(const std::function<bool()> &condition, int ms)
{
    return QTest::qWaitFor(condition, ms);
}

LoopWatch::LoopWatch()
{
    clock_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    // Each timeout notes the time since the one before; the clock starts here, so the first gap
    // counts from construction.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        const qint64 now = clock_.elapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    });
    timer_.start(5);
}

} // namespace kestrovan::test

void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    // The first bytes, those that are not printable as \xNN.
    static const char hex[] = "0123456789abcdef";
    *os << bytes.size() << " bytes \"";
    for (const char c : bytes.left(160)) {
        const auto b = static_cast<unsigned char>(c);
        // The backslash itself is escaped as \x5c, so printed text never holds a bare backslash
        // that could be read as an escape.
        if (b >= 32 && b < 127 && b != '\\')
            *os << c;
        else
            *os << "\\x" << hex[b >> 4] << hex[b & 15];
    }
    *os << (bytes.size() > 160 ? "\"..." : "\"");
}
