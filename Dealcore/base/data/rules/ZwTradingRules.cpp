// Trading rules and account values that read the data centre, the category tests or the
// calculation settings of an account.
#include "Dealcore/base/data/rules/ZwAccountHelper.h"

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/plugin/TypedStock.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CProduct.h"
#include "recstore/records/LoginReq.h"

namespace zavodurez {

namespace {

CInstrumentDetailPtr findInstrument(const std::string& market, const std::string& code) {
    boost::shared_ptr<DataCenter> dataCenter = coreDataCenter();
    return dataCenter ? dataCenter->getInstrument(market, code) : CInstrumentDetailPtr();
}

// The lot table; the bond, SH/SZ and NEEQ rows apply only with `unitFlag`.
int minUnit(const std::string& market, const std::string& code, bool unitFlag) {
    if (isShMarket(market) && isCodePrefix203(code)) return 10000;
    if (isCodePrefix201To204(code)) return 1000;
    if (isSzReverseRepoCode(code)) return 10;
    if (unitFlag && isBondCode(market, code)) return 10;
    if (isShMarket(market) && isTypedStock(CATEGORY_NEW_SHARE_SUBSCRIPTION, market, code, "")) return 1000;
    if (isSzMarket(market) && isTypedStock(CATEGORY_NEW_SHARE_SUBSCRIPTION, market, code, "")) return 500;
    if (unitFlag && isShOrSzMarket(market)) return 100;
    if (unitFlag && isNeeqMarket(market)) return 1000;
    if (isHgtMarket(market)) {
        CInstrumentDetailPtr instrument = findInstrument(market, code);
        return instrument ? instrument->m_nVolumeMultiple : 1;
    }
    return 1;
}

}  // namespace

boost::shared_ptr<LoginReq> genReqByAccount(const CAccountInfo& account) {
    boost::shared_ptr<LoginReq> req(new LoginReq());
    req->m_vecLoginParams = account.m_vecLoginParams;
    req->m_accountInfo = boost::static_pointer_cast<CAccountInfo>(account.copy());
    return req;
}

boost::shared_ptr<LoginReq> genReqByAccount(const CAccountInfoPtr& account) {
    boost::shared_ptr<LoginReq> req(new LoginReq());
    req->m_vecLoginParams = account->m_vecLoginParams;
    req->m_accountInfo = account;
    return req;
}

double getProfit(double profit, const CCalcInfoPtr& calcInfo) {
    if (!calcInfo) return profit;
    switch (calcInfo->m_eProfitRule) {
        case '2': return profit > 0 ? 0.0 : profit;
        case '3': return profit < 0 ? 0.0 : profit;
        case '4': return 0.0;
        default: return profit;
    }
}

int getTradeMinUnit(const std::string& market, const std::string& code) { return minUnit(market, code, true); }

int getUiMinUnit(const std::string& market, const std::string& code, bool unitFlag) {
    return minUnit(market, code, unitFlag);
}

int getValuePrecision(double /*value*/, const std::string& market, const std::string& /*product*/,
                      const std::string& code) {
    CInstrumentDetailPtr instrument = findInstrument(market, code);
    return instrument ? countDecimalPlaces(instrument->m_dPriceTick) : 2;
}

bool isFairTrade(EZwTraderType traderType, const boost::shared_ptr<CProduct>& product) {
    return product && (traderType == 1 || traderType == 8) && product->m_bFairTrade;
}

bool isRunFastFlow(EZwTraderType traderType, EZwHedgeType hedgeType, const boost::shared_ptr<CProduct>& product) {
    if (isFairTrade(traderType, product)) return false;
    if (!product || !product->m_bFastFlow || traderType == 4) return false;
    return !(traderType == 2 && (hedgeType == 2 || hedgeType == 3));
}

}  // namespace zavodurez
