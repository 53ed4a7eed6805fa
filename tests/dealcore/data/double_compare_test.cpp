/*
 * Pins down the tolerant arithmetic on doubles that prices and volumes go through: comparisons
 * with a tolerance of 1e-5, rounding, counting decimals and conversion to integers. The functions
 * are free of shared state, so the tests are mostly tables of input and expected result. They
 * concentrate on the edges: the tolerance itself, the unset marker INVALID_DOUBLE, NaN, infinities
 * and the limits of 32 and 64 bits.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "Dealcore/base/data/rules/DoubleCompare.h"

using namespace zavodurez;

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
}

// The edge belongs to the tolerance: 1e-5 still counts as zero and 2e-5 does not, and -1e-5 is not
// yet below zero.
TEST(TolerantArithmetic, ComparisonsAtTheToleranceEdge) {
    EXPECT_TRUE(isZero(1e-5));
    EXPECT_TRUE(isZero(-1e-5));
    EXPECT_FALSE(isZero(2e-5));
    EXPECT_FALSE(isLessThanZero(-1e-5));
    EXPECT_TRUE(isLessThanZero(-2e-5));
    EXPECT_FALSE(isLessThan(1.0, 1.0 + 1e-6));
    EXPECT_TRUE(isLessThan(1.0, 1.0 + 2e-5));
    EXPECT_TRUE(isGreaterOrEqual(1.0, 1.0 + 1e-6));
    EXPECT_FALSE(isGreaterOrEqual(1.0, 1.0 + 2e-5));
    // NaN is never less, so it is "greater or equal".
    EXPECT_TRUE(isGreaterOrEqual(kNaN, 1.0));
    EXPECT_TRUE(isGreaterOrEqual(1.0, kNaN));
    EXPECT_FALSE(isLessThan(kNaN, 1.0));
    EXPECT_TRUE(isUnsetValue(INVALID_DOUBLE));
    EXPECT_FALSE(isUnsetValue(1e308));
    // In binary, 1.05 - 1.0 comes out slightly above 0.05, so the second pair falls outside the
    // tolerance.
    EXPECT_TRUE(isEqualWithin(1.0, 1.04, 0.05));
    EXPECT_FALSE(isEqualWithin(1.0, 1.05, 0.05));
}

// A whole value also has to fit an int: 2147483647 passes and 2147483648, one more, does not. NaN
// is refused as well.
TEST(TolerantArithmetic, WholeNumbersOutsideThirtyTwoBitsNeverCount) {
    EXPECT_TRUE(isIntegerWithin(3.0, 1e-5));
    EXPECT_TRUE(isIntegerWithin(-3.000001, 1e-5));
    EXPECT_FALSE(isIntegerWithin(3.5, 1e-5));
    EXPECT_TRUE(isIntegerWithin(2147483647.0, 1e-5));
    EXPECT_FALSE(isIntegerWithin(2147483648.0, 1e-5));
    EXPECT_FALSE(isIntegerWithin(1e12, 1e-5));
    EXPECT_FALSE(isIntegerWithin(kNaN, 1e-5));
}

TEST(TolerantArithmetic, AddValidValuesSkipsUnset) {
    EXPECT_DOUBLE_EQ(addValidValues(1.5, 2.0), 3.5);
    EXPECT_DOUBLE_EQ(addValidValues(INVALID_DOUBLE, 2.0), 2.0);
    EXPECT_DOUBLE_EQ(addValidValues(1.5, INVALID_DOUBLE), 1.5);
    // Two unset inputs give the marker back and not 0, so "no value" stays distinct from a real
    // sum of zero.
    EXPECT_EQ(addValidValues(INVALID_DOUBLE, INVALID_DOUBLE), INVALID_DOUBLE);
}

// Halves go towards positive infinity, also below zero: -2.5 becomes -2, where std::round would
// give -3.
TEST(TolerantArithmetic, RoundingHalfUp) {
    struct Case {
        double x;
        long long rounded;
    } cases[] = {{2.5, 3}, {2.4999, 2}, {-2.5, -2}, {-2.6, -3}, {1234.5, 1235}, {0.0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(roundToInt(c.x), c.rounded) << c.x;
        EXPECT_EQ(roundToInt64(c.x), c.rounded) << c.x;
    }
    EXPECT_EQ(roundToInt64(5e12 + 0.5), 5000000000001LL);
    // Out of 32-bit range: the conversion's marker rather than undefined behaviour.
    EXPECT_EQ(roundToInt(5e12), INT_MIN);
}

// Despite the name, the result moves up to the next step of 1e-5: 1.234567 holds 123456 whole
// steps and becomes 123457 of them. A value already on a step moves too, so 2.0 gives 2.00001.
TEST(TolerantArithmetic, TruncateToTolerance) {
    EXPECT_NEAR(truncateToTolerance(1.234567), 1.23457, 1e-12);
    EXPECT_NEAR(truncateToTolerance(0.99999999), 1.0, 1e-12);
    EXPECT_NEAR(truncateToTolerance(2.0), 2.00001, 1e-12);
}

// 11 is the answer when no number of places makes the value whole, as for 1/3, and an unset value
// gives 2. Since 0.000001 counts as 6 places, the check for wholeness is finer here than the 1e-5
// used by isZero.
TEST(DecimalPlaces, TableWithOutOfRangeRule) {
    struct Case {
        double x;
        int places;
    } cases[] = {
        {INVALID_DOUBLE, 2},
        {0.01, 2},
        {0.005, 3},
        {1.0, 0},
        {0.0001, 4},
        {1.0 / 3.0, 11},
        {0.0, 0},
        {0.2, 1},
        {0.000001, 6},
        {-0.5, 1},
        // Beyond 32 bits a value is never whole, so it takes the whole range.
        {3e9, 11},
        {123456.789, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(countDecimalPlaces(c.x), c.places) << c.x;
}

// A spread is a price difference and may be negative, so -5 passes only with the second argument
// set. Zero fails either way, and so does 1e-6, which is within the tolerance of zero.
TEST(PriceUsability, FiniteSetNonZeroAndAboveZeroUnlessASpread) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double price;
        bool usable, usableForSpread;
    } cases[] = {
        {10.5, true, true},
        {1e-4, true, true},
        {0.0, false, false},
        {1e-6, false, false},
        {-5.0, false, true},
        {INVALID_DOUBLE, false, false},
        {std::nan(""), false, false},
        {inf, false, false},
        {-inf, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        EXPECT_EQ(c.usable, isPriceUsable(c.price));
        EXPECT_EQ(c.usableForSpread, isPriceUsable(c.price, true));
    }
}

// Fractions are cut towards zero and values out of range stop at the nearest limit: 3e9 fits 64
// bits but becomes INT_MAX in 32. NaN has no nearest limit, so it returns the fallback passed as
// the second argument, here -7.
TEST(TolerantArithmetic, SaturatingConversionsNeverLeaveTheRange) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x;
        long long to64;
        int to32;
    } cases[] = {
        {12.9, 12, 12},
        {-12.9, -12, -12},
        {std::numeric_limits<double>::max(), LLONG_MAX, INT_MAX},
        {-std::numeric_limits<double>::max(), LLONG_MIN, INT_MIN},
        {inf, LLONG_MAX, INT_MAX},
        {-inf, LLONG_MIN, INT_MIN},
        {1e19, LLONG_MAX, INT_MAX},
        {3e9, 3000000000LL, INT_MAX},
        {std::nan(""), -7, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(c.to64, saturateToInt64(c.x, -7));
        EXPECT_EQ(c.to32, saturateToInt32(c.x, -7));
    }
}
