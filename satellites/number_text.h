// Numbers typed into the satellite page's fields: read by the program's one
// reading of typed numbers (core/typed_number.h), each field with its own
// rounding and range.
#pragma once

#include "core/typed_number.h"

#include <cstdint>
#include <string>

namespace kestrovan::satellites {

using DecimalNumber = LeadingNumber;
using kestrovan::readLeadingNumber;
using kestrovan::Rounding;
using kestrovan::toWhole;

// A field a typed number goes into: the caption the page shows for it and
// the range of values it stores.
struct NumberField {
    const char *caption; // e.g. "Freq :"
    std::int64_t min;
    std::int64_t max;
};

// The message that refuses a number that does not fit its field.
std::string doesNotFit(const NumberField &field);

} // namespace kestrovan::satellites
