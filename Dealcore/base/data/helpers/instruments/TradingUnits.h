#pragma once
// Lots and price steps of an instrument: the rules by market and code, completed from the
// data centre's instrument table (HK connect lots, price steps) and the category tests (new
// share subscriptions). Above the data layer's rules, which read no centre. Any thread.
#include <string>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

// Smallest tradable lot of a code on a market.
DEALCORE_EXPORT int getTradeMinUnit(const std::string& market, const std::string& code);
// As getTradeMinUnit; without the unit flag the bond, SH/SZ and NEEQ lots do not apply.
DEALCORE_EXPORT int getUiMinUnit(const std::string& market, const std::string& code, bool unitFlag);
// Decimal places of the instrument's price step; 2 for an instrument the data centre lacks.
DEALCORE_EXPORT int getValuePrecision(double value, const std::string& market, const std::string& product,
                                      const std::string& code);

}  // namespace zavodurez
