// The largest file set, written once into a temporary folder for the run.
#pragma once

#include "tests/fixtures/fixture.h"

#include <QString>
#include <QTemporaryDir>

namespace kestrovan::bench {

inline const QString &maximalFolder()
{
    static QTemporaryDir dir;
    static const bool written = [] {
        fixture::writeFileSet(dir.path().toStdString(), fixture::maximal());
        return true;
    }();
    (void)written;
    static const QString path = dir.path();
    return path;
}

} // namespace kestrovan::bench
