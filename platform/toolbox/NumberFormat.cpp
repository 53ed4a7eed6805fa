#include "toolbox/NumberFormat.h"

#include <cmath>
#include <cstdio>

namespace utils {

std::string formatDoubleNumber(double value, int flags) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    if (value == 0.0) value = 0.0;  // drops the sign of -0
    const bool precise = (flags & FORMAT_NUMBER_PRECISE) != 0;
    char buf[400];
    if (flags & FORMAT_NUMBER_COMPACT) {
        std::snprintf(buf, sizeof buf, precise ? "%.15g" : "%g", value);
    } else if (precise) {
        // Fixed notation, as many decimals as fifteen significant digits leave.
        int intDigits = std::fabs(value) < 1.0 ? 1 : static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
        int decimals = intDigits >= 15 ? 0 : 15 - intDigits;
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    } else {
        std::snprintf(buf, sizeof buf, "%.6f", value);
    }
    return buf;
}

}  // namespace utils
