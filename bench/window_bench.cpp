// The window's own work on the largest file set, each beside the bare read
// of the same files in the same run: opening through to a filled service
// model and through to a shown window, a filter change, a sort by every
// column (and the first one after an open), and the memory an open set takes
// in a real (offscreen) window.
#include "bench/maximal_set.h"
#include "core/service_list.h"
#include "link/file_set.h"
#include "tests/fixtures/fixture.h"
#include "ui/main_window.h"
#include "services/service_model.h"
#include "services/service_texts.h"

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
        model.setRows(document.set()->services.filter(std::nullopt, TypeFilter::Any));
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
        model.setRows(list.filter("Satellite 7", TypeFilter::Tv));
        model.setRows(list.filter(std::nullopt, TypeFilter::Any));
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
    model.setRows(list.filter(std::nullopt, TypeFilter::Any));
    for (auto _ : state)
        model.toggleSort(static_cast<int>(column));
    state.SetLabel(serviceColumnHeader(column).toStdString());
}
// Every column, each click reversing the order of the one before.
BENCHMARK(BM_Sort)->DenseRange(0, kServiceColumnCount - 1)->Unit(benchmark::kMillisecond);

// The first sort of a freshly opened set, with whatever it has to make
// first: a name, a looked-up name and a number.
void BM_FirstSortAfterOpen(benchmark::State &state)
{
    const auto column = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto opened = openFileSet(maximalFolder());
        if (!opened.set) {
            state.SkipWithError("the maximal set was refused");
            return;
        }
        auto document = std::make_unique<Document>();
        auto model = std::make_unique<ServiceTableModel>(*document);
        document->replace(std::make_unique<SettingsSet>(std::move(*opened.set)));
        model->setRows(document->set()->services.filter(std::nullopt, TypeFilter::Any));
        state.ResumeTiming();
        model->toggleSort(column);
        state.PauseTiming();
        model.reset();
        document.reset();
        state.ResumeTiming();
    }
    state.SetLabel(serviceColumnHeader(static_cast<ServiceColumn>(column)).toStdString());
}
BENCHMARK(BM_FirstSortAfterOpen)
    ->Arg(static_cast<int>(ServiceColumn::Service))
    ->Arg(static_cast<int>(ServiceColumn::Satellite))
    ->Arg(static_cast<int>(ServiceColumn::Frequency))
    ->Unit(benchmark::kMillisecond);

// An open in a shown window, through to every list of the first screen
// filled and painted.
void BM_OpenInWindow(benchmark::State &state)
{
    MainWindow window;
    window.resize(1180, 760);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        window.loadFolder(maximalFolder(), maximalFolder());
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenInWindow)->Unit(benchmark::kMillisecond);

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
