// The window's own work on the largest file set, each beside the bare read
// of the same files in the same run: opening through to a filled service
// model, a filter change, a sort by each kind of column, and the memory an
// open set takes in a real (offscreen) window.
#include "bench/maximal_set.h"
#include "core/service_list.h"
#include "link/file_set.h"
#include "tests/fixtures/fixture.h"
#include "ui/main_window.h"
#include "services/service_model.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

using namespace kestrovan;
using kestrovan::bench::maximalFolder;

namespace {

void BM_BareReadSet(benchmark::State &state)
{
    const QDir dir(maximalFolder());
    for (auto _ : state)
        for (const char *name : {"all_channel.dat", "DVBS.dat", "antenna_list.dat"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            f.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(f.readAll().size());
        }
}
BENCHMARK(BM_BareReadSet)->Unit(benchmark::kMillisecond);

void BM_OpenToServiceModel(benchmark::State &state)
{
    for (auto _ : state) {
        auto opened = openFileSet(maximalFolder());
        if (!opened.set) {
            state.SkipWithError("the maximal set was refused");
            return;
        }
        Document document;
        ServiceTableModel model(document);
        document.replace(std::make_unique<SettingsSet>(std::move(*opened.set)));
        model.setRows(document.set()->services.filter(kAllSatellites, kAllTypes));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_OpenToServiceModel)->Unit(benchmark::kMillisecond);

// The maximal set, loaded once into a document.
Document &loadedMaximal()
{
    static Document document;
    if (!document.set())
        document.replace(std::make_unique<SettingsSet>(std::move(*openFileSet(maximalFolder()).set)));
    return document;
}

void BM_FilterChange(benchmark::State &state)
{
    auto &document = loadedMaximal();
    const auto &list = document.set()->services;
    ServiceTableModel model(document);
    for (auto _ : state) {
        model.setRows(list.filter("Satellite 7", "TV"));
        model.setRows(list.filter(kAllSatellites, kAllTypes));
    }
    state.counters["rows"] = static_cast<double>(list.rows().size());
}
BENCHMARK(BM_FilterChange)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State &state)
{
    auto &document = loadedMaximal();
    const auto &list = document.set()->services;
    const auto column = static_cast<ServiceColumn>(state.range(0));
    ServiceTableModel model(document);
    model.setRows(list.filter(kAllSatellites, kAllTypes));
    for (auto _ : state)
        model.toggleSort(static_cast<int>(column));
    state.SetLabel(kServiceColumnHeaders[state.range(0)]);
}
// A name, a looked-up name, a number, a number column with empty cells.
BENCHMARK(BM_Sort)
    ->Arg(static_cast<int>(ServiceColumn::Service))
    ->Arg(static_cast<int>(ServiceColumn::Satellite))
    ->Arg(static_cast<int>(ServiceColumn::Frequency))
    ->Arg(static_cast<int>(ServiceColumn::VPID))
    ->Unit(benchmark::kMillisecond);

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

long peakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Memory of the maximal set open in the window, above the empty window.
void BM_WindowMemory(benchmark::State &state)
{
    for (auto _ : state) {
        MainWindow window;
        window.show();
        QApplication::processEvents();
        const long empty = residentKiB();
        window.loadFolder(maximalFolder(), maximalFolder());
        QApplication::processEvents();
        const long loaded = residentKiB();
        state.counters["empty_window_MB"] = empty / 1024.0;
        state.counters["added_MB"] = (loaded - empty) / 1024.0;
        state.counters["peak_MB"] = peakKiB() / 1024.0;
    }
}
BENCHMARK(BM_WindowMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kestrovan::bench::runWindowBenchmarks(argc, argv);
}
