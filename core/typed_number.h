// A number typed into a field, read the one way every field of the program
// reads it: the satellite page, the service properties dialog, the
// connection ports and the numbers of a satellites.xml or KingOfSat page.
//
// A text is read by its leading number: blanks before it are skipped, then
// an optional sign, digits and an optional "." with more digits; "." is the
// decimal point whatever the locale, and what follows the number ("e3",
// letters, a second point) is not read. A text that does not begin with a
// number reads as 0. The number is kept exactly as typed (its decimal
// digits), so that each field's rounding is exact.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrovan {

struct LeadingNumber {
    bool found = false; // false: the text holds no number
    bool negative = false;
    std::string digits; // without leading and trailing zeros; empty for 0
    int exponent = 0; // value = digits x 10^exponent

    bool isZero() const { return digits.empty(); }
    // No fraction: the number is a whole one ("-1", "-1.0").
    bool isWhole() const { return exponent >= 0; }
};

LeadingNumber readLeadingNumber(std::string_view text);

enum class Rounding {
    HalfEven, // to the nearest integer, halves to the even neighbour
    HalfAwayFromZero,
    Floor, // the fraction dropped towards minus infinity
};

// The number x 10^scale as a whole number, or nothing when it lies beyond
// the range of 64-bit integers.
std::optional<std::int64_t> toWhole(const LeadingNumber &number, int scale, Rounding rounding);

} // namespace kestrovan
