// How long the event loop goes at most without turning while the receiver
// link takes in what a hostile peer sends: a Telnet shell that floods the
// console after the password, an FTP server that trickles every file of the
// largest set, and, for comparison, a whole receive of that set at full
// speed. The peers are those of the tests, on 127.0.0.1. The counter
// longest_gap_ms is the figure to watch: the window needs it well under
// 100 ms to feel responsive; the time per iteration is mostly the link's
// own time limits.
#include "link/receiver_link.h"
#include "tests/fixtures/fixture.h"
#include "tests/support/peers.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace kestrovan;

namespace {

// A receiver folder "/DISK2" holding the largest set, written once.
const QString &receiverRoot()
{
    static QTemporaryDir root;
    static const QString path = [] {
        QDir(root.path()).mkdir(QStringLiteral("DISK2"));
        fixture::writeFileSet(QDir(root.path()).filePath(QStringLiteral("DISK2")).toStdString(),
                              fixture::maximal());
        return root.path();
    }();
    return path;
}

bool peersMissing(benchmark::State &state)
{
    if (const QString why = test::ftpPeerMissing(); !why.isEmpty()) {
        state.SkipWithError(why.toStdString().c_str());
        return true;
    }
    return false;
}

// Runs one job of the link to its end and reports the loop's longest gap.
template <typename Start>
void measure(benchmark::State &state, ReceiverLink &link, Start start)
{
    qint64 longest = 0;
    for (auto _ : state) {
        test::LoopWatch loop;
        if (!start()) {
            state.SkipWithError("the link did not start");
            return;
        }
        test::waitUntil([&link] { return !link.isBusy(); }, 60000);
        longest = std::max(longest, loop.longestGapMs());
    }
    state.counters["longest_gap_ms"] = static_cast<double>(longest);
}

void BM_LoopGapWhileAShellFloods(benchmark::State &state)
{
    if (peersMissing(state))
        return;
    QTemporaryDir work;
    test::Peer shell;
    if (!test::startScriptPeer(shell, QStringLiteral("flood-after-password"), work.filePath(QStringLiteral("rec")))) {
        state.SkipWithError("the shell did not start");
        return;
    }
    ReceiverLink link;
    LinkLimits limits = test::testLimits();
    limits.answerMs = 3000; // the flood runs this long
    link.setLimits(limits);
    const ConnectionSettings settings = test::settingsFor(21, shell.port());
    measure(state, link, [&] { return link.testLogin(settings); });
}
BENCHMARK(BM_LoopGapWhileAShellFloods)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void receive(benchmark::State &state, const QString &fault)
{
    if (peersMissing(state))
        return;
    test::Peer ftp;
    if (!test::startFtpPeer(ftp, receiverRoot(), fault)) {
        state.SkipWithError("the FTP server did not start");
        return;
    }
    ReceiverLink link;
    link.setLimits(test::testLimits());
    const ConnectionSettings settings = test::settingsFor(ftp.port());
    measure(state, link, [&] { return link.receive(settings); });
}

void BM_LoopGapWhileAServerTrickles(benchmark::State &state) { receive(state, QStringLiteral("trickle")); }
BENCHMARK(BM_LoopGapWhileAServerTrickles)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_LoopGapOverAWholeReceive(benchmark::State &state) { receive(state, QStringLiteral("none")); }
BENCHMARK(BM_LoopGapOverAWholeReceive)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    test::HomeFolder home; // the tmp folder and the FTP log go there
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
