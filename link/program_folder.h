// The folder "beside the program": tmp, Profiles.ini, FTPLog.txt and the
// other INI files live there.
#pragma once

#include <QString>

namespace kestrovan {

// KESTROVAN_HOME when set; else the program's own folder when it is
// writable; else the per-user application data folder. Created if missing.
QString programFolder();
// programFolder()/tmp, created if missing.
QString tmpFolder();

} // namespace kestrovan
