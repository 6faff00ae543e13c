// What the window benchmarks share: the largest set the receiver holds,
// written once per run into a folder of the run's own, and their main.
#pragma once

#include <QString>

namespace kestrovan::bench {

// The folder holding all_channel.dat, DVBS.dat and antenna_list.dat.
const QString &maximalFolder();

// Runs the benchmarks in an offscreen application with a program folder of
// the run's own and the maximal set written beforehand.
int runWindowBenchmarks(int argc, char **argv);

} // namespace kestrovan::bench
