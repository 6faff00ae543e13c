// KingOfSat pages for the tests, made from the real transponder lists in the
// test data: their lines rewritten in the six-field form
// ("10714,H,22000,23,DVB-S2,8PSK"), with what each line should give.
#pragma once

#include "satellites/import_images.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrovan::satellites::test {

struct MadePage {
    QString text; // CR LF line breaks
    QString name;
    std::int32_t position = 0;
    std::vector<ImportTransponder> transponders;
};

// The page made from transponder-ini/<file>, or nothing when the test data
// is not there.
std::optional<MadePage> kingOfSatPageFrom(const QString &file);

} // namespace kestrovan::satellites::test
