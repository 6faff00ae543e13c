// The channel-list edits on the largest set, each through the document (the
// edit on a copy of the image, taken, and the lists told) with the models
// that show it refreshed, beside the bare read of the same all_channel.dat
// in the same run; and filling the four lists after an open beside filling
// the service list.
#include "core/document.h"
#include "lists/bouquet_edit.h"
#include "lists/list_models.h"
#include "services/service_model.h"
#include "tests/fixtures/fixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

using namespace kestrovan;

namespace {

const fixture::Set &maximalSet()
{
    static const auto set = fixture::maximal();
    return set;
}

std::unique_ptr<SettingsSet> loadMaximal()
{
    const auto &set = maximalSet();
    auto loaded = loadSet(fixture::buildAllChannel(set), fixture::buildDvbs(set), fixture::buildAntenna(set));
    return std::make_unique<SettingsSet>(std::move(*loaded.set));
}

Document &maximalDocument()
{
    static Document document;
    if (!document.set())
        document.replace(loadMaximal());
    return document;
}

void BM_BareReadAllChannel(benchmark::State &state)
{
    static QTemporaryDir dir;
    const auto path = std::filesystem::path(dir.path().toStdString()) / "all_channel.dat";
    if (!std::filesystem::exists(path)) {
        const auto image = fixture::buildAllChannel(maximalSet());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes(std::filesystem::file_size(path));
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_BareReadAllChannel)->Unit(benchmark::kMillisecond);

// 100 of the 200 items of a bouquet (every other one) dropped on its first
// row, and back: a reorder written into the image, the items read again.
void BM_ReorderBouquetItems(benchmark::State &state)
{
    auto &document = maximalDocument();
    lists::RefListModel items(document, lists::RefListModel::Source::Bouquet);
    items.setBouquet(7);
    const auto sats = document.set()->satelliteNames();
    std::vector<int> odd, even;
    for (int r = 0; r < 200; ++r)
        (r % 2 ? odd : even).push_back(r);
    bool flip = false;
    for (auto _ : state) {
        lists::ListOutcome outcome;
        const auto &rows = flip ? even : odd;
        document.editChannels([&](ByteImage &image) {
            return lists::moveBouquetItems(image, 7, rows, rows.front(), 0, sats, outcome);
        });
        flip = !flip;
        benchmark::DoNotOptimize(items.rowCount());
    }
}
BENCHMARK(BM_ReorderBouquetItems)->Unit(benchmark::kMillisecond);

// 100 selected rows of the 10,000-entry TV order dropped near its end.
void BM_MoveTvRows(benchmark::State &state)
{
    auto &document = maximalDocument();
    lists::RefListModel tv(document, lists::RefListModel::Source::TvOrder);
    const auto sats = document.set()->satelliteNames();
    std::vector<int> selected;
    for (int k = 0; k < 100; ++k)
        selected.push_back(17 + 97 * k);
    for (auto _ : state) {
        lists::ListOutcome outcome;
        document.editChannels([&](ByteImage &image) {
            return lists::reorderOrderList(image, lists::OrderList::Tv, selected, selected.front(), 9990, sats,
                                           outcome);
        });
        benchmark::DoNotOptimize(tv.rowCount());
    }
    state.counters["rows"] = tv.rowCount();
}
BENCHMARK(BM_MoveTvRows)->Unit(benchmark::kMillisecond);

// The first of 50 bouquets moved to the end, its items shown.
void BM_MoveBouquet(benchmark::State &state)
{
    auto &document = maximalDocument();
    lists::NameListModel bouquets(document, lists::NameListModel::Table::Bouquets);
    lists::RefListModel items(document, lists::RefListModel::Source::Bouquet);
    for (auto _ : state) {
        document.editChannels([](ByteImage &image) { return lists::moveBouquet(image, 0, 49); });
        items.setBouquet(49);
        benchmark::DoNotOptimize(bouquets.rowCount() + items.rowCount());
    }
}
BENCHMARK(BM_MoveBouquet)->Unit(benchmark::kMillisecond);

// After an open: the service list built from the image and shown, beside
// the four channel lists read from it.
void BM_FillServiceList(benchmark::State &state)
{
    auto &document = maximalDocument();
    const auto &image = document.set()->allCh;
    const auto sats = document.set()->satelliteNames();
    ServiceTableModel model(document);
    for (auto _ : state) {
        const auto list = ServiceList::build(image, allch::providerNames(image), sats);
        model.setRows(list.filter(std::nullopt, TypeFilter::Any));
        benchmark::DoNotOptimize(list.rows().size());
    }
}
BENCHMARK(BM_FillServiceList)->Unit(benchmark::kMillisecond);

void BM_FillChannelLists(benchmark::State &state)
{
    auto &document = maximalDocument();
    for (auto _ : state) {
        lists::NameListModel bouquets(document, lists::NameListModel::Table::Bouquets);
        lists::RefListModel items(document, lists::RefListModel::Source::Bouquet);
        lists::RefListModel tv(document, lists::RefListModel::Source::TvOrder);
        lists::RefListModel radio(document, lists::RefListModel::Source::RadioOrder);
        items.setBouquet(bouquets.positionOf(0));
        benchmark::DoNotOptimize(bouquets.rowCount() + items.rowCount() + tv.rowCount() + radio.rowCount());
    }
}
BENCHMARK(BM_FillChannelLists)->Unit(benchmark::kMillisecond);

// A genre of 300 removed, then inserted again, in turn: every service
// record renumbered, the service rows read again, and the genre list, the
// members of a genre and the shown service list refreshed.
void BM_RemoveOrInsertGenre(benchmark::State &state)
{
    auto &document = maximalDocument();
    lists::NameListModel genres(document, lists::NameListModel::Table::Genres);
    lists::MemberListModel members(document, lists::Group::Genre);
    members.setGroupId(5);
    ServiceTableModel services(document);
    services.setRows(document.set()->services.filter(std::nullopt, TypeFilter::Any));
    std::vector<std::size_t> records;
    for (const auto &row : document.set()->services.rows())
        records.push_back(row.recordOffset);
    bool removed = false;
    std::size_t renumbered = 0;
    for (auto _ : state) {
        const auto result = document.editChannels([&](ByteImage &image) {
            return removed ? lists::insertGenre(image, 1, "Genre 1", records) : lists::removeGenre(image, 1, records);
        });
        renumbered = result.change.records.size();
        removed = !removed;
        benchmark::DoNotOptimize(genres.rowCount() + members.rowCount());
    }
    if (removed)
        document.editChannels([&](ByteImage &image) { return lists::insertGenre(image, 1, "Genre 1", records); });
    state.counters["records"] = static_cast<double>(renumbered);
}
BENCHMARK(BM_RemoveOrInsertGenre)->Unit(benchmark::kMillisecond);

// 1,000 services given a genre, then another, in turn.
void BM_AssignThousandServices(benchmark::State &state)
{
    auto &document = maximalDocument();
    lists::MemberListModel members(document, lists::Group::Genre);
    members.setGroupId(7);
    ServiceTableModel services(document);
    services.setRows(document.set()->services.filter(std::nullopt, TypeFilter::Any));
    std::vector<std::size_t> records;
    for (std::size_t k = 0; k < 1000; ++k)
        records.push_back(document.set()->services.rows()[k * 15].recordOffset);
    int genre = 7;
    for (auto _ : state) {
        document.editChannels([&](ByteImage &image) {
            return lists::assignGroup(image, lists::Group::Genre, genre, records);
        });
        genre = genre == 7 ? 8 : 7;
        benchmark::DoNotOptimize(members.rowCount());
    }
}
BENCHMARK(BM_AssignThousandServices)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    maximalDocument();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
