// Service editing in a real (offscreen) window holding the largest set: 50
// bouquets of 200 items, 10000 TV and 5000 radio entries, 15000 services.
// Each edit is timed from the write to the repainted window: the write-back
// of one service with the upkeep of its references, and a flag command on
// all 15000 services selected. A rename in a list sorted by name also keeps
// the name order current.
#include "bench/maximal_set.h"
#include "core/allch_format.h"
#include "services/service_edit.h"
#include "ui/control_ids.h"
#include "ui/main_window.h"
#include "ui/lists/organize_page.h"
#include "ui/services/service_list_panel.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTableView>

#include <string>

#include <benchmark/benchmark.h>

using namespace kestrovan;

namespace {

// The window with the maximal set, the first bouquet's items shown and the
// first service selected; `tab` chooses the inner tab (0 the order lists,
// 1 the bouquets).
MainWindow &loadedWindow(int tab)
{
    static MainWindow *window = [] {
        auto *w = new MainWindow;
        w->resize(1180, 760);
        w->show();
        w->loadFolder(bench::maximalFolder(), bench::maximalFolder());
        w->findChild<QTableView *>(ids::bouquetList)->selectRow(0);
        QApplication::processEvents();
        return w;
    }();
    window->findChild<QTabWidget *>(ids::listTabs)->setCurrentIndex(tab);
    window->findChild<QTableView *>(ids::serviceList)->selectRow(0);
    QApplication::processEvents();
    return *window;
}

void BM_EditServiceWithReferences(benchmark::State &state)
{
    auto &window = loadedWindow(static_cast<int>(state.range(0)));
    auto &document = window.document();
    auto *model = window.findChild<ServiceListPanel *>()->model();
    // Sorted by name, each rename also places the service among the names.
    if (state.range(1) != 0) {
        model->toggleSort(static_cast<int>(ServiceColumn::Service));
        QApplication::processEvents();
    }
    const auto *list = model->list();
    const auto &row = list->rows().front();
    const services::ServiceTarget target{row.recordOffset, row.flag, list->satelliteName(row)};
    auto values = services::shownValues(*list, row);
    int n = 0;
    for (auto _ : state) {
        values.sid = std::to_string(1000 + n % 2);
        values.name = n % 2 ? u"Service 0" : u"Service zero";
        ++n;
        const auto result = document.editChannels(
            [&](ByteImage &allCh) { return services::editService(allCh, target, values); });
        if (result.refused()) {
            state.SkipWithError(result.refusal.c_str());
            return;
        }
        QApplication::processEvents();
    }
    state.SetLabel(std::string(state.range(0) == 0 ? "order lists shown" : "bouquet items shown")
                   + (state.range(1) != 0 ? ", sorted by name" : ""));
}
BENCHMARK(BM_EditServiceWithReferences)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

void BM_LockEverySelectedService(benchmark::State &state)
{
    auto &window = loadedWindow(1);
    auto *view = window.findChild<QTableView *>(ids::serviceList);
    view->selectAll();
    auto *lock = window.findChild<QAction *>(ids::lockAction);
    auto *unlock = window.findChild<QAction *>(ids::unlockAction);
    int n = 0;
    for (auto _ : state) {
        (n++ % 2 ? unlock : lock)->trigger();
        QApplication::processEvents();
    }
    state.counters["services"] = static_cast<double>(view->selectionModel()->selectedRows().size());
}
BENCHMARK(BM_LockEverySelectedService)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kestrovan::bench::runWindowBenchmarks(argc, argv);
}
