/*
 * Checks the number reading used for page fields. readLeadingNumber takes the decimal number at
 * the start of a text, and toWhole multiplies it by ten to the power of scale and rounds it by the
 * chosen rule. toWhole returns nothing when the result leaves 64 bits. doesNotFit builds the
 * message given when a number lies outside a field's range.
 */
#include "satellites/number_text.h"

#include <gtest/gtest.h>

using namespace kestrovan::satellites;

namespace {

// Chains the two steps, so each case gives only the text, the decimal places kept and the
// rounding.
std::optional<std::int64_t> read(const char *text, int scale, Rounding rounding)
{
    return toWhole(readLeadingNumber(text), scale, rounding);
}

TEST(NumberText, ReadsTheLeadingNumberAndRoundsAsEachFieldSays)
{
    struct Case {
        const char *text;
        int scale;
        Rounding rounding;
        std::int64_t expected;
    };
    // 2.5000001 rounding to 3 shows that only an exact half goes to the even neighbour. Floor goes
    // toward minus infinity, so -0.1 gives -1, not 0.
    const Case cases[] = {
        // The leading number; blanks before it skipped, 0 when there is none.
        {"27500000", 0, Rounding::HalfEven, 27500000},
        {"  12abc", 0, Rounding::HalfEven, 12},
        {"abc", 0, Rounding::HalfEven, 0},
        {"", 0, Rounding::HalfEven, 0},
        {"-", 0, Rounding::HalfEven, 0},
        {"+7", 0, Rounding::HalfEven, 7},
        // What follows the leading number is not read, an exponent neither.
        {"1e3", 0, Rounding::HalfEven, 1},
        {"1E", 0, Rounding::HalfEven, 1},
        {"2.5e1", 0, Rounding::HalfEven, 2},
        {"1e3", 1, Rounding::HalfAwayFromZero, 10},
        {"\r\n 8", 0, Rounding::HalfEven, 8},
        {"12.5.7", 0, Rounding::HalfEven, 12},
        {"0010", 0, Rounding::HalfEven, 10},
        {"1,5", 0, Rounding::HalfEven, 1}, // "." is the decimal point, whatever the locale
        // Whole numbers: halves to the even neighbour.
        {"2.5", 0, Rounding::HalfEven, 2},
        {"3.5", 0, Rounding::HalfEven, 4},
        {"2.5000001", 0, Rounding::HalfEven, 3},
        {"-2.5", 0, Rounding::HalfEven, -2},
        {"-3.5", 0, Rounding::HalfEven, -4},
        {".5", 0, Rounding::HalfEven, 0},
        {"0.51", 0, Rounding::HalfEven, 1},
        // Positions: tenths, halves away from zero, -0 is 0.
        {"19.2", 1, Rounding::HalfAwayFromZero, 192},
        {"30", 1, Rounding::HalfAwayFromZero, 300},
        {"0.04", 1, Rounding::HalfAwayFromZero, 0},
        {"-0.04", 1, Rounding::HalfAwayFromZero, 0},
        {"0.05", 1, Rounding::HalfAwayFromZero, 1},
        {"-0.05", 1, Rounding::HalfAwayFromZero, -1},
        {"19.25", 1, Rounding::HalfAwayFromZero, 193},
        {"180.0", 1, Rounding::HalfAwayFromZero, 1800},
        // Frequencies: the fraction dropped.
        {"9.9", 0, Rounding::Floor, 9},
        {"11727000.999", 0, Rounding::Floor, 11727000},
        {"-0.1", 0, Rounding::Floor, -1},
    };
    for (const auto &c : cases) {
        const auto got = read(c.text, c.scale, c.rounding);
        // No text here should overflow, so an empty result stops the test at once.
        ASSERT_TRUE(got.has_value()) << c.text;
        EXPECT_EQ(*got, c.expected) << c.text;
    }
}

TEST(NumberText, NumbersBeyondSixtyFourBitsDoNotComeBackWrapped)
{
    EXPECT_FALSE(read("99999999999999999999", 0, Rounding::HalfEven).has_value());
    EXPECT_FALSE(read("-99999999999999999999", 0, Rounding::Floor).has_value());
    // 99999999999999999 fits 64 bits on its own, but multiplied by 100 it does not. So the scaling
    // is checked for overflow as well as the reading.
    EXPECT_FALSE(read("99999999999999999", 2, Rounding::HalfAwayFromZero).has_value());
    // Twenty thousand digits must be refused, not wrapped.
    EXPECT_FALSE(read(std::string(20000, '7').c_str(), 0, Rounding::HalfEven).has_value());
    // An exponent is no part of the number, however large.
    EXPECT_EQ(read("1e30", 0, Rounding::HalfEven), 1);
    EXPECT_EQ(read("1e99999999999", 1, Rounding::HalfAwayFromZero), 10);
    EXPECT_EQ(read("1e-99999999999", 0, Rounding::HalfEven), 1);
    EXPECT_EQ(read("999999999999999999", 0, Rounding::HalfEven), 999999999999999999LL);
    // A very long fraction is not treated as overflow: this one rounds to 0.
    EXPECT_EQ(read(("0." + std::string(20000, '0') + "1").c_str(), 0, Rounding::HalfEven), 0);
}

TEST(NumberText, TheRefusalNamesTheFieldAndItsRange)
{
    // The message quotes the field's label and both bounds of its range.
    EXPECT_EQ(doesNotFit({"tsel:", 0, 255}),
              "The number in \"tsel:\" does not fit its field: it must lie between 0 and 255. Nothing was changed.");
}

} // namespace
