#pragma once
// Error-code tables of the trade logics, read once from the installation's
// "../luaScripts/task/Error.lua" (relative to the program directory). Any thread.
#include <string>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class DEALCORE_EXPORT CCommonTradeFunc {
public:
    // Acts on its first call only; a script failure is logged and the tables stay empty.
    static void initErrors();
    // Whether the error id is in g_trade_fatal_errors / g_zw_not_sent_order_errors.
    static bool isFatalError(int errorId);
    static bool isNotSentOrderError(int errorId);
};

}  // namespace zavodurez

namespace zavodurez {

// Price step of an instrument by market and code; the futures exchanges' own names are taken
// as the service's market codes first. Pure function, any thread.
DEALCORE_EXPORT double getPricePrecisionByExchange(const std::string& market, const std::string& code);

}  // namespace zavodurez
