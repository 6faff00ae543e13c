// The folder named on the command line, opened at start.
#pragma once

#include <QString>

namespace kestrovan {

class MainWindow;

// Opens the set in the folder `typed` names, or in the folder of the file it
// names (its all_channel.dat, say). A relative path is taken from the
// current directory. A path that names nothing gets a message showing it as
// it was typed, and the window stays empty. An empty path does nothing.
void openStartPath(MainWindow &window, const QString &typed);

} // namespace kestrovan
