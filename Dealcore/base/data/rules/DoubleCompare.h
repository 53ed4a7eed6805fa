#pragma once
// Tolerant comparisons and rounding of money amounts and prices (tolerance 1e-5), compiled
// into every unit that uses them. Pure functions, callable from any thread.
//
// A comparison with NaN is never "greater" and never "less"; an unset double holds the
// record library's INVALID_DOUBLE and is recognised by exact comparison.
#include <climits>
#include <cmath>
#include <cstdint>

#include "recstore/RecordConstants.h"

namespace zavodurez {

constexpr double PRICE_TOLERANCE = 1e-5;
// Beyond this many decimal places a value counts as not representable in decimals.
constexpr int MAX_DECIMAL_PLACES = 11;

// Conversion toward zero to 32 bits; a value outside the range (or NaN) gives INT_MIN, as
// the hardware conversion does, so that it never counts as a whole number.
inline int truncToInt32(double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) return INT_MIN;
    return static_cast<int>(x);
}
// The same to 64 bits; outside the range (or NaN) LLONG_MIN.
inline long long truncToInt64(double x) {
    if (!(x > -9223372036854775808.0 && x < 9223372036854775808.0)) return LLONG_MIN;
    return static_cast<long long>(x);
}

// Conversions that saturate: beyond the range the nearest end of it, NaN `nanValue`. For
// volumes and counts taken from outside figures, where the hardware conversion is undefined.
inline long long saturateToInt64(double x, long long nanValue) {
    if (std::isnan(x)) return nanValue;
    if (x >= 9223372036854775807.0) return LLONG_MAX;
    if (x <= -9223372036854775808.0) return LLONG_MIN;
    return static_cast<long long>(x);
}
inline int saturateToInt32(double x, int nanValue) {
    if (std::isnan(x)) return nanValue;
    if (x >= 2147483647.0) return INT_MAX;
    if (x <= -2147483648.0) return INT_MIN;
    return static_cast<int>(x);
}

// A value counts as positive when it exceeds the tolerance.
inline bool isPositive(double v) { return v > PRICE_TOLERANCE; }
// a counts as greater than b when the difference exceeds the tolerance.
inline bool isGreaterThan(double a, double b) { return a - b > PRICE_TOLERANCE; }
inline bool isLessThanZero(double x) { return x < -PRICE_TOLERANCE; }
inline bool isZero(double x) { return std::fabs(x) <= PRICE_TOLERANCE; }
inline bool isUnsetValue(double x) { return x == INVALID_DOUBLE; }
// An amount that can enter a sum: set and finite. An unset marker or an overflowed product
// would make every total it enters infinite or NaN.
inline bool isUsableAmount(double x) { return std::isfinite(x) && !isUnsetValue(x); }
// The amount where it can enter a sum, else nothing.
inline double usableOrZero(double x) { return isUsableAmount(x) ? x : 0.0; }
// A price that is set and usable: finite, neither unset nor zero, and above zero, except the
// price of a spread (a difference of two legs), which may be below zero.
inline bool isPriceUsable(double p, bool spread = false) {
    return std::isfinite(p) && !isUnsetValue(p) && !isZero(p) && (spread || p > 0);
}
inline bool isEqualWithin(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }
inline bool isIntegerWithin(double x, double tolerance) {
    return std::fabs(x - static_cast<double>(truncToInt32(x))) < tolerance;
}
// Not less than b; true when either is NaN.
inline bool isGreaterOrEqual(double a, double b) { return !(a - b < -PRICE_TOLERANCE); }
inline bool isLessThan(double a, double b) { return a - b < -PRICE_TOLERANCE; }

// Sum of two amounts where an unset one does not count; both unset stays unset.
inline double addValidValues(double a, double b) {
    if (isUnsetValue(b)) return a;
    if (isUnsetValue(a)) return b;
    return a + b;
}

// Half-up rounding.
inline int roundToInt(double x) { return truncToInt32(std::floor(x + 0.5)); }
inline long long roundToInt64(double x) { return truncToInt64(std::floor(x + 0.5)); }

// The value cut to whole multiples of the tolerance, nudged up by one tolerance first.
inline double truncateToTolerance(double x) {
    return static_cast<double>(truncToInt64((x + PRICE_TOLERANCE) / PRICE_TOLERANCE)) * PRICE_TOLERANCE;
}

// Decimal places needed to write x: 2 for an unset value, at most MAX_DECIMAL_PLACES.
// The tolerance is chosen once on x itself: 1e-5 for a positive x, 1e-6 otherwise.
inline int countDecimalPlaces(double x) {
    if (isUnsetValue(x)) return 2;
    const double tolerance = x > PRICE_TOLERANCE ? PRICE_TOLERANCE : 1e-6;
    int n = 0;
    double y = x;
    for (;;) {
        if (isIntegerWithin(y, tolerance)) return n;
        if (n >= MAX_DECIMAL_PLACES) return n;
        ++n;
        y *= 10.0;
    }
}

}  // namespace zavodurez
