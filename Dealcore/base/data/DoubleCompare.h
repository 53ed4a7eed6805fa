#pragma once
// Tolerant comparisons of money amounts and prices (tolerance 1e-5), compiled into every
// unit that uses them. A comparison with NaN is never "greater".

namespace zavodurez {

constexpr double PRICE_TOLERANCE = 1e-5;

// A value counts as positive when it exceeds the tolerance.
inline bool isPositive(double v) { return v > PRICE_TOLERANCE; }
// a counts as greater than b when the difference exceeds the tolerance.
inline bool isGreaterThan(double a, double b) { return a - b > PRICE_TOLERANCE; }

}  // namespace zavodurez
