// Stock deals: a stock-like account's deal adds to or takes from the holdings of its code, or
// opens one; a repo buy lands on the market's standard bond, a reverse-repo sale is a holding of
// its own per trading day and expiry, and pledge deals go to their own handler.
#include <vector>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/calculator/positions/PositionStockRules.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/DebugCategories.h"
#include "recstore/RecordCast.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Keeps the candidates whose text field equals the value.
void keepHolding(std::vector<const IDataPtr*>& candidates, int field, const std::string& value) {
    std::vector<const IDataPtr*> kept;
    kept.reserve(candidates.size());
    for (const IDataPtr* candidate : candidates) {
        std::string read;
        if ((*candidate)->getData(field, read) && read == value) kept.push_back(candidate);
    }
    candidates.swap(kept);
}

void logUnappliedDeal(const CDealDetail& deal) {
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_FATAL, "updatePositionByStkDeal error, %s, %s,entrustNo %s",
              deal.m_strExchangeID.c_str(), deal.m_strInstrumentID.c_str(), deal.m_strEntrustNo.c_str());
}

}  // namespace

int PositionCalculator::updatePositionByStkDeal(const PositionMap& positions, const DealPtr& deal,
                                                const PricePtr& price, const FeePtr& fee, const CalcInfoPtr& calcInfo,
                                                double& firstAmount, double& closeProfit, ChangedPositions& changed,
                                                const AccountPtr& account) {
    if (!deal) return 0;
    if (account) account->assertHeld();
    const CDealDetail& d = *deal;
    if (d.m_nOffsetFlag == OFFSET_PLEDGE_IN || d.m_nOffsetFlag == OFFSET_PLEDGE_OUT)
        return updatePositionByStkPledgeDeal(positions, deal, price, fee, calcInfo, firstAmount, closeProfit, changed,
                                             account);
    // Securities lending and fund subscriptions are not positions.
    if (d.m_eEntrustType == ENTRUST_SLO || d.m_eBrokerPriceType == BROKER_PRICE_FUND_SUBSCRIBE) return 0;

    const std::string& market = d.m_strExchangeID;
    const bool pledgeRepo = DataHelper::isIpwanPos(market, d.m_strInstrumentID, -1);
    const bool sell = d.m_nOffsetFlag == OFFSET_CLOSE;
    const bool reverseRepo = isReverseRepoCode(market, d.m_strInstrumentID);
    std::string code = d.m_strInstrumentID;
    if (pledgeRepo && !sell) {
        const int platform = d.m_accountInfo ? d.m_accountInfo->m_nPlatformId : 0;
        code = getGovernmentLoanRepurchasePositionCode(market, code, platform);
        YV_DBGLOG(DBG_PLEDGE, boost::format("PositionCalculator::updatePositionByStkDeal : repurchase_0  %1% vol %2% amt %3%") %
                                  d.getKey() % d.m_nVolume % d.m_dTradeAmount);
    }

    // The holdings of the code (the map may hold the standard and pledged bonds' too), read
    // in place and pointed at: the map outlives the close, which copies only what it changes.
    CandidateList candidates;
    candidates.reserve(positions.size());
    for (const auto& entry : positions) {
        const CPositionDetail* holding = recordAs<CPositionDetail>(entry.second.get());
        if (holding && holding->m_strExchangeID == market && holding->m_strInstrumentID == code)
            candidates.push_back(&entry.second);
    }
    if (reverseRepo && sell) {
        // Each day's lending is a holding of its own, told apart by its expiry.
        keepHolding(candidates, CPositionDetail::ITEM_m_strTradingDay, d.m_strTradeDate);
        keepHolding(candidates, CPositionDetail::ITEM_m_strExpireDate, DataHelper::getRepurchaseExpireDate(deal, 0));
        YV_DBGLOG(DBG_PLEDGE, boost::format("PositionCalculator::updatePositionByStkDeal : repurchase_1  %1% vol %2% amt %3%") %
                                  d.getKey() % d.m_nVolume % d.m_dTradeAmount);
    }

    if (candidates.empty()) {
        if (sell) {
            if (pledgeRepo) YV_DBGLOGF(DBG_PLEDGE, "PositionCalculator::updatePositionByStkDeal : empty position");
            if (reverseRepo) return d.m_accountInfo ? updatePositionByOpenDeal(deal, calcInfo, price, fee, changed) : 0;
            logUnappliedDeal(d);
            return 0;
        }
        if (reverseRepo) logUnappliedDeal(d);
        if (pledgeRepo) YV_DBGLOGF(DBG_PLEDGE, "PositionCalculator::updatePositionByStkDeal : wrong repurchase");
        return updatePositionByOpenDeal(deal, calcInfo, price, fee, changed);
    }
    if (pledgeRepo && account && account->getAccountInfo())
        YV_DBGLOG(DBG_PLEDGE, boost::format("PositionCalculator::updatePositionByStkDeal : %1% %2% Not empty, update") %
                                  account->getAccountInfo()->getKey() % d.m_strInstrumentID);
    bool tablesMoved = false;
    return closeOverList(candidates, deal, d.m_nVolume, price, fee, calcInfo, closeProfit, changed, tablesMoved);
}

}  // namespace zavodurez
