#pragma once
// The store's records of one instrument under every text that names its market: the store
// files a record under the market text it came with, so a position filed under "SHFE" is
// also the position asked for under "SF". The caller holds the store lock.
#include <string>
#include <vector>

#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/store/AccountData.h"

namespace zavodurez {
namespace calc {

inline void instrumentPositions(CAccountData& account, const std::string& market, const std::string& code,
                                std::vector<IDataPtr>& out) {
    account.assertHeld();
    account.instruments().positions(market, code, out);
    if (const char* other = otherMarketSpelling(market)) account.instruments().positions(other, code, out);
}

inline void instrumentOrders(CAccountData& account, const std::string& market, const std::string& code,
                             std::vector<IDataPtr>& out) {
    account.assertHeld();
    account.instruments().orders(market, code, out);
    if (const char* other = otherMarketSpelling(market)) account.instruments().orders(other, code, out);
}

}  // namespace calc
}  // namespace zavodurez
