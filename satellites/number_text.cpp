#include "number_text.h"

#include <algorithm>

namespace kestrovan::satellites {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Exponents beyond this make every field overflow anyway.
constexpr int kExponentLimit = 10000;

} // namespace

DecimalNumber readLeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    DecimalNumber n;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        n.negative = text[i] == '-';
        ++i;
    }
    std::string digits;
    int fractionDigits = 0;
    bool any = false;
    while (i < text.size() && isDigit(text[i])) {
        digits.push_back(text[i++]);
        any = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            digits.push_back(text[i++]);
            ++fractionDigits;
            any = true;
        }
    }
    if (!any)
        return {};
    long long exponent = -fractionDigits;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool minus = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            minus = text[j] == '-';
            ++j;
        }
        if (j < text.size() && isDigit(text[j])) {
            long long e = 0;
            while (j < text.size() && isDigit(text[j])) {
                e = std::min<long long>(e * 10 + (text[j] - '0'), kExponentLimit);
                ++j;
            }
            exponent += minus ? -e : e;
        }
    }
    // Keep the digits without leading and trailing zeros.
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return {};
    const auto last = digits.find_last_not_of('0');
    exponent += static_cast<long long>(digits.size() - 1 - last);
    n.digits = digits.substr(first, last - first + 1);
    n.exponent = static_cast<int>(std::clamp<long long>(exponent, -kExponentLimit, kExponentLimit));
    return n;
}

std::optional<std::int64_t> toWhole(const DecimalNumber &number, int scale, Rounding rounding)
{
    if (number.isZero())
        return 0;
    constexpr std::size_t kMaxDigits = 18; // below 2^63 whatever the digits
    const long long e = static_cast<long long>(number.exponent) + scale;
    const auto n = static_cast<long long>(number.digits.size());
    std::string whole;
    std::string fraction;
    if (e >= 0) {
        if (n + e > static_cast<long long>(kMaxDigits))
            return std::nullopt;
        whole = number.digits + std::string(static_cast<std::size_t>(e), '0');
    } else if (n + e <= 0) {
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
            if (fraction[0] != '5')
                up = fraction[0] > '5';
            else
                up = fraction.size() > 1 || magnitude % 2 == 1;
            break;
        case Rounding::HalfAwayFromZero: up = fraction[0] >= '5'; break;
        case Rounding::Floor: up = number.negative; break;
        }
        if (up)
            ++magnitude;
    }
    return number.negative ? -magnitude : magnitude;
}

std::string doesNotFit(const NumberField &field)
{
    return std::string("The number in \"") + field.caption + "\" does not fit its field: it must lie between "
         + std::to_string(field.min) + " and " + std::to_string(field.max) + ". Nothing was changed.";
}

} // namespace kestrovan::satellites
