// Numbers typed into the satellite page's fields.
//
// A text is read by its leading number: blanks before it are skipped, then
// an optional sign, digits, an optional "." with more digits and an optional
// exponent; "." is the decimal point whatever the locale. A text that does
// not begin with a number reads as 0. The number is kept exactly as typed
// (its decimal digits), so that the rounding rules of each field are exact.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrovan::satellites {

struct DecimalNumber {
    bool negative = false;
    std::string digits; // without leading zeros; empty for 0
    int exponent = 0; // value = digits x 10^exponent

    bool isZero() const { return digits.empty(); }
};

DecimalNumber readLeadingNumber(std::string_view text);

enum class Rounding {
    HalfEven, // to the nearest integer, halves to the even neighbour
    HalfAwayFromZero,
    Floor, // the fraction dropped towards minus infinity
};

// The number x 10^scale as a whole number, or nothing when it lies beyond
// the range of 64-bit integers.
std::optional<std::int64_t> toWhole(const DecimalNumber &number, int scale, Rounding rounding);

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
