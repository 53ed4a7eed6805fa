// Trading rules and account values that read the calculation settings or the product of an
// account (the lots and price steps, which read the data centre, are in TradingUnits.h).
#include "Dealcore/base/data/rules/ZwAccountHelper.h"

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CProduct.h"
#include "recstore/records/LoginReq.h"

namespace zavodurez {

// The request gets its own copy, so later changes to the account do not reach it. The cast is
// unchecked and relies on copy() returning a CAccountInfo.
boost::shared_ptr<LoginReq> genReqByAccount(const CAccountInfo& account) {
    boost::shared_ptr<LoginReq> req(new LoginReq());
    req->m_vecLoginParams = account.m_vecLoginParams;
    req->m_accountInfo = boost::static_pointer_cast<CAccountInfo>(account.copy());
    return req;
}

// Shares the caller's account instead of copying it, so request and caller see each other's
// changes; account must not be null.
boost::shared_ptr<LoginReq> genReqByAccount(const CAccountInfoPtr& account) {
    boost::shared_ptr<LoginReq> req(new LoginReq());
    req->m_vecLoginParams = account->m_vecLoginParams;
    req->m_accountInfo = account;
    return req;
}

double getProfit(double profit, const CCalcInfoPtr& calcInfo) {
    if (!calcInfo) return profit;
    // The rules are characters, not numbers. With '2' a profit of 500 counts as 0 and -300 stays
    // -300; '3' is the reverse.
    switch (calcInfo->m_eProfitRule) {
        case '2': return profit > 0 ? 0.0 : profit;
        case '3': return profit < 0 ? 0.0 : profit;
        case '4': return 0.0;
        default: return profit;
    }
}

bool isFairTrade(EZwTraderType traderType, const boost::shared_ptr<CProduct>& product) {
    return product && (traderType == 1 || traderType == 8) && product->m_bFairTrade;
}

bool isRunFastFlow(EZwTraderType traderType, EZwHedgeType hedgeType, const boost::shared_ptr<CProduct>& product) {
    if (isFairTrade(traderType, product)) return false;
    // A fair-trade product is already out here, even with m_bFastFlow set. Trader type 2 passes
    // with hedge type 1 but not with 2 or 3.
    if (!product || !product->m_bFastFlow || traderType == 4) return false;
    return !(traderType == 2 && (hedgeType == 2 || hedgeType == 3));
}

}  // namespace zavodurez
