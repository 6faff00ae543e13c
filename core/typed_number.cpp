/*
 * Reads the number at the start of a typed text and turns it into a scaled, rounded 64-bit
 * integer. readLeadingNumber skips blanks, takes one sign, then integer and fraction digits. It
 * keeps them as a digit string with the zeros at both ends stripped, plus a power-of-ten exponent.
 * toWhole adds the caller's scale to that exponent, splits the digits into a whole part and a
 * fraction, and rounds by the chosen mode. Working on digit strings rather than floating point
 * keeps each field's rounding exact.
 */
#include "typed_number.h"

#include <algorithm>

namespace kestrovan {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    // These four characters are the only blanks skipped; any other leading character ends the
    // number at once.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// No field holds a number this long; the digits beyond it only make it
// larger still.
constexpr std::size_t kDigitLimit = 10000;

} // namespace

LeadingNumber readLeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    LeadingNumber n;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        n.negative = text[i] == '-';
        ++i;
    }
    std::string digits;
    long long exponent = 0;
    bool any = false;
    // Integer digits past kDigitLimit are not stored, but each one raises the exponent so the
    // magnitude is kept.
    for (; i < text.size() && isDigit(text[i]); ++i) {
        any = true;
        if (digits.size() < kDigitLimit)
            digits.push_back(text[i]);
        else
            ++exponent;
    }
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && isDigit(text[i]); ++i) {
            any = true;
            if (digits.size() < kDigitLimit) {
                digits.push_back(text[i]);
                --exponent;
            }
        }
    // A text with no digits, such as "-" or ".", gives a default LeadingNumber with `found` false.
    if (!any)
        return {};
    n.found = true;
    // Keep the digits without leading and trailing zeros.
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        // "-0" and "0.00" read as a plain zero with empty digits.
        n.negative = false;
        return n;
    }
    const auto last = digits.find_last_not_of('0');
    // For example, "-0012.50" collects "001250" with exponent -2. Stripping the one trailing zero
    // gives exponent -1 and digits "125", which is -12.5.
    exponent += static_cast<long long>(digits.size() - 1 - last);
    n.digits = digits.substr(first, last - first + 1);
    n.exponent = static_cast<int>(exponent);
    return n;
}

std::optional<std::int64_t> toWhole(const LeadingNumber &number, int scale, Rounding rounding)
{
    if (number.isZero())
        return 0;
    constexpr std::size_t kMaxDigits = 18; // below 2^63 whatever the digits
    // With the digits "125" and exponent -1, a scale of 2 gives e=1 and the whole part "1250". A
    // scale of 0 gives e=-1, which splits into whole "12" and fraction "5".
    const long long e = static_cast<long long>(number.exponent) + scale;
    const auto n = static_cast<long long>(number.digits.size());
    std::string whole;
    std::string fraction;
    if (e >= 0) {
        // Eighteen decimal digits always fit below 2^63, so a longer whole part is refused before
        // it is summed.
        if (n + e > static_cast<long long>(kMaxDigits))
            return std::nullopt;
        whole = number.digits + std::string(static_cast<std::size_t>(e), '0');
    } else if (n + e <= 0) {
        // The whole number is below 1 here. For example, digits "5" with e=-3 give the fraction
        // "005" and a magnitude of 0.
        fraction = std::string(static_cast<std::size_t>(-(n + e)), '0') + number.digits;
    } else {
        whole = number.digits.substr(0, static_cast<std::size_t>(n + e));
        fraction = number.digits.substr(static_cast<std::size_t>(n + e));
    }
    if (whole.size() > kMaxDigits)
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (char c : whole)
        magnitude = magnitude * 10 + (c - '0');
    // The digits carry no trailing zeros: a fraction that is there is not 0.
    if (!fraction.empty()) {
        bool up = false;
        switch (rounding) {
        case Rounding::HalfEven:
            // A leading '5' rounds up if more digits follow, or if the whole part is odd. So 12.5
            // gives 12 and 13.5 gives 14.
            if (fraction[0] != '5')
                up = fraction[0] > '5';
            else
                up = fraction.size() > 1 || magnitude % 2 == 1;
            break;
        case Rounding::HalfAwayFromZero: up = fraction[0] >= '5'; break;
        // Floor applied to the magnitude rounds up only for negatives, so -12.5 gives -13 and 12.5
        // gives 12.
        case Rounding::Floor: up = number.negative; break;
        }
        if (up)
            ++magnitude;
    }
    return number.negative ? -magnitude : magnitude;
}

} // namespace kestrovan
