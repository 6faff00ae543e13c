/*
 * Builds the refusal for a typed number outside its field's range, e.g. "tsel:" with 0 and 255.
 */
#include "number_text.h"

namespace kestrovan::satellites {

std::string doesNotFit(const NumberField &field)
{
    return std::string("The number in \"") + field.caption + "\" does not fit its field: it must lie between "
         + std::to_string(field.min) + " and " + std::to_string(field.max) + ". Nothing was changed.";
}

} // namespace kestrovan::satellites
