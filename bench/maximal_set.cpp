/*
 * Writes the largest set once into a temporary folder kept for the whole run, and runs the
 * registered benchmarks in an offscreen application with a temporary program folder.
 */
#include "maximal_set.h"

#include "tests/fixtures/fixture.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace kestrovan::bench {

const QString &maximalFolder()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        fixture::writeFileSet(dir.path().toStdString(), fixture::maximal());
        return dir.path();
    }();
    return path;
}

int runWindowBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("KESTROVAN_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    // Written here, before any benchmark runs, so that no benchmark times the first write.
    maximalFolder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kestrovan::bench
