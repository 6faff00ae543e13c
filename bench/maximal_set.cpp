#include "maximal_set.h"

#include "tests/fixtures/fixture.h"

#include <QTemporaryDir>

namespace kestrovan::bench {

const QString &maximalFolder()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        fixture::writeFileSet(dir.path().toStdString(), fixture::maximal());
        return dir.path();
    }();
    return path;
}

} // namespace kestrovan::bench
