/*
 * Checks two strict number parsers that accept a text only when all of it is a plain decimal
 * number. Each reports success through its return value and writes the result through a reference,
 * so the tables pair a text with both the expected verdict and value.
 */
#include <gtest/gtest.h>

#include <string>

#include "toolbox/DecimalText.h"

// The limits of int are accepted and one past the upper limit is refused. Leading zeros do not
// mean octal: 0012 is 12.
TEST(DecimalText, IntegersAreTheWholeTextOrNothing) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"3", true, 3},          {"-1", true, -1},        {"0012", true, 12},
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {" 3", false, 0},        {"3 ", false, 0},        {"+3", false, 0},
        {"", false, 0},          {"-", false, 0},         {"3a", false, 0},
        {"0x10", false, 0},      {"2147483648", false, 0}, {"1.0", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 77 is a marker: a refused text must leave the caller's variable as it was.
        int value = 77;
        EXPECT_EQ(utils::parseDecimalInt(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 77);
    }
}

// A digit may be missing on one side of the point but not on both, an exponent needs digits, and
// 1e400 is refused as too large instead of becoming infinity.
TEST(DecimalText, DoublesAreDecimalNumberTextsOnly) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12", true, 12},     {"-0.25", true, -0.25}, {"3.", true, 3},     {".5", true, 0.5},
        {"1e3", true, 1000},  {"2.5E-1", true, 0.25}, {"1e+2", true, 100},
        {"0x10", false, 0},   {" 12", false, 0},      {"12 ", false, 0},   {"+12", false, 0},
        {"inf", false, 0},    {"nan", false, 0},      {"-inf", false, 0},  {"1e", false, 0},
        {"1E+", false, 0},    {"2-", false, 0},       {".", false, 0},     {"", false, 0},
        {"1,5", false, 0},    {"1e400", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 77;
        EXPECT_EQ(utils::parseDecimalDouble(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 77);
    }
}
