#pragma once
// Number texts of the client's tables.
#include <QString>

namespace KQ {

// Flags of formatIntNumber / formatDoubleNumber.
enum ENumberFormatFlag {
    FORMAT_NONE = 0,
    FORMAT_PERCENT = 0x10000,    // the value followed by "%"
    FORMAT_THOUSANDS = 0x40000,  // digits grouped by three with ","
};

QString formatIntNumber(long long value, int flags = FORMAT_NONE);
QString formatDoubleNumber(double value, int decimals, int flags = FORMAT_NONE, bool trimZeros = false);
// The fewest decimals that write the price tick exactly enough; 2 without a usable tick.
int priceDecimals(double tick);

}  // namespace KQ
