// Parsing the largest file set against reading the same files bare, in one
// run, so that a ratio between the two holds on any machine.
#include "core/allch_format.h"
#include "core/antenna_format.h"
#include "core/dvbs_format.h"
#include "tests/fixtures/fixture.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

using namespace kestrovan;

namespace {

// Writes the largest set on the first call only, into a fixed folder under the system temporary
// directory that is kept and reused across calls.
const std::filesystem::path &maximalSet()
{
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "kestrovan-bench-maximal";
        fixture::writeFileSet(d, fixture::maximal());
        return d;
    }();
    return dir;
}

// Sizes the buffer from the file's size on disk and reads the file into it in one call.
ByteImage readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return ByteImage(std::move(bytes));
}

void BM_BareRead(benchmark::State &state)
{
    const auto &dir = maximalSet();
    // Accumulates over every iteration, so SetBytesProcessed receives the total for the whole run
    // and the library reports bytes per second from it.
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const char *name : {"all_channel.dat", "DVBS.dat", "antenna_list.dat"}) {
            auto image = readFile(dir / name);
            bytes += image.size();
            benchmark::DoNotOptimize(image.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);

void BM_ReadAndParse(benchmark::State &state)
{
    const auto &dir = maximalSet();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto dvbsImage = readFile(dir / "DVBS.dat");
        auto antImage = readFile(dir / "antenna_list.dat");
        auto allChImage = readFile(dir / "all_channel.dat");
        bytes += dvbsImage.size() + antImage.size() + allChImage.size();
        const auto sats = dvbs::parse(dvbsImage);
        antenna::upgradeLayout(antImage);
        const auto ant = antenna::parse(antImage);
        // A refused image marks the benchmark as skipped, but this iteration still runs the
        // remaining steps on it.
        if (!allch::refusal(allChImage).empty())
            state.SkipWithError("refused");
        allch::normalizeVersion(allChImage);
        const auto providers = allch::readNameTable(allChImage, allch::kProviders);
        const auto walk = allch::walkSatelliteStream(allChImage);
        std::size_t names = 0;
        // Summing every record's name length keeps the record reads from being optimized away.
        for (const auto &s : walk.services)
            names += allch::readServiceRecord(allChImage, s.offset).name.size();
        benchmark::DoNotOptimize(names);
        benchmark::DoNotOptimize(sats.satellites.data());
        benchmark::DoNotOptimize(ant.records.data());
        benchmark::DoNotOptimize(providers.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ReadAndParse)->Unit(benchmark::kMillisecond);

// The stream walk over growing files: the fitted complexity shows that the
// parse is linear in the number of services.
void BM_WalkByServices(benchmark::State &state)
{
    // Keeps the first `wanted` services in stream order by cutting each transponder to the room
    // left: with 1000 wanted and transponders of 400 services, they keep 400, 400 and 200, and
    // every later one is emptied; a set smaller than wanted is kept whole.
    auto set = fixture::maximal();
    const auto wanted = static_cast<std::size_t>(state.range(0));
    std::size_t kept = 0;
    for (auto &sat : set.satellites)
        for (auto &tp : sat.transponders) {
            const auto room = wanted > kept ? wanted - kept : 0;
            if (tp.services.size() > room)
                tp.services.resize(room);
            kept += tp.services.size();
        }
    // With no bouquets or order lists, the image grows only with the service stream being walked.
    set.bouquets.clear();
    set.tvOrder.clear();
    set.radioOrder.clear();
    const auto image = fixture::buildAllChannel(set);
    for (auto _ : state) {
        const auto walk = allch::walkSatelliteStream(image);
        for (const auto &s : walk.services)
            benchmark::DoNotOptimize(allch::readServiceRecord(image, s.offset));
    }
    state.SetComplexityN(state.range(0));
}
// The sizes run 1000, 2000, 4000, 8000 and 15000; Complexity fits the times against the N set
// above.
BENCHMARK(BM_WalkByServices)->RangeMultiplier(2)->Range(1000, 15000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
