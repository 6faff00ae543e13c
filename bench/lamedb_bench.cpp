// The lamedb reader on the real database and on a large one made up here:
// the time grows with the text, not with the number of providers.
#include "services/lamedb_reader.h"

#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

using namespace kestrovan;

namespace {

// A database of `services` services naming `providers` providers in turn.
QString madeUp(int services, int providers)
{
    QString text = QStringLiteral("eDVB services /4/\ntransponders\n");
    for (int t = 0; t < services / 20; ++t)
        text += QStringLiteral("00c00000:%1:0001\n\ts 11000000:27500000:0:3:192:2:0\n/\n").arg(t, 4, 16, QLatin1Char('0'));
    text += QStringLiteral("end\nservices\n");
    for (int s = 0; s < services; ++s)
        text += QStringLiteral("%1:00c00000:0001:0001:1:0\nService %1\np:Provider %2,c:000001,c:010002\n")
                    .arg(s, 4, 16, QLatin1Char('0'))
                    .arg(s % providers);
    return text + QStringLiteral("end\n");
}

void BM_ReadRealLamedb(benchmark::State &state)
{
    QFile file(QStringLiteral(KESTROVAN_TESTDATA "/lamedb/lamedb"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the real lamedb is not there");
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    for (auto _ : state)
        benchmark::DoNotOptimize(lamedb::read(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ReadRealLamedb)->Unit(benchmark::kMillisecond);

void BM_ReadMadeUpLamedb(benchmark::State &state)
{
    const QString text = madeUp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(lamedb::read(text));
}
BENCHMARK(BM_ReadMadeUpLamedb)
    ->Args({5000, 10})
    ->Args({5000, 5000})
    ->Args({50000, 10})
    ->Args({50000, 50000})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
