#pragma once
// Compact decimal texts of doubles for logs and display texts. Pure functions.
#include <string>

namespace utils {

// Flags of formatDoubleNumber; combine with |.
enum EFormatNumberFlag {
    FORMAT_NUMBER_NONE = 0,
    // General notation without trailing zeros, exponent form for large and tiny values
    // (DBL_MAX gives "1.79769e+308"), as a standard stream prints a double.
    FORMAT_NUMBER_COMPACT = 0x2,
    // Fifteen significant digits instead of six: no rounding of ratios and bounds, yet
    // products such as 0.07 * 100 still print as "7".
    FORMAT_NUMBER_PRECISE = 0x4,
};

// Without FORMAT_NUMBER_COMPACT the value is written in fixed notation with six decimals
// (fifteen significant digits at most with FORMAT_NUMBER_PRECISE). Not-a-number prints
// "nan", infinities "inf"/"-inf"; negative zero prints as "0".
std::string formatDoubleNumber(double value, int flags);

}  // namespace utils
