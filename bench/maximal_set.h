// The largest set the receiver holds, written once per run into a folder of
// the run's own, for the window benchmarks.
#pragma once

#include <QString>

namespace kestrovan::bench {

// The folder holding all_channel.dat, DVBS.dat and antenna_list.dat.
const QString &maximalFolder();

} // namespace kestrovan::bench
