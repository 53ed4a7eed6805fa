// Statistics by order: each change of an order moves its statistics' frozen margin and
// commission, closable volume and order counts, and outside futures accounts copies the
// holding's frozen, can-use and structured-fund volumes.
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/calculator/positions/PositionStockRules.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CStructuredFundInfo.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

void PositionCalculator::updatePositionStaticsByOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                                      boost::shared_ptr<COrderDetail> previous) {
    if (!account || !order) return;
    const COrderDetail& o = *order;
    if (o.m_nOffsetFlag == OFFSET_PLEDGE_IN || o.m_nOffsetFlag == OFFSET_PLEDGE_OUT) {
        updatePositionStaticsByPledgeOrder(account, order, previous);
        return;
    }
    if (o.m_nOffsetFlag == OFFSET_OPEN && o.m_eBrokerPriceType == BROKER_PRICE_FUND_MERGE_SPLIT) {
        updatePositionStaticsByFundMergeOrder(account, order, previous);
        return;
    }
    const std::string& market = o.m_strExchangeID;
    const std::string code = o.m_nOffsetFlag == OFFSET_OPEN && isReverseRepoCode(market, o.m_strInstrumentID)
                                 ? DataHelper::getPledgeLoanRepurchaseImpawnCode(market, 0)
                                 : o.m_strInstrumentID;
    int direction = o.m_nDirection;
    int side = positions::orderSideFlag(o);
    bool today = true;
    if (isFutureMarket(market)) {
        // A futures close order moves the statistics of the holdings of the other direction.
        direction =
            revertClose(static_cast<EEntrustBS>(o.m_nDirection), static_cast<EOffset_Flag_Type>(o.m_nOffsetFlag));
        if (o.m_nOffsetFlag != OFFSET_OPEN && brokerTypeOf(o.m_accountInfo) == BROKER_TYPE_FUTURE)
            today = isDistinguishDay(market) && o.m_nOffsetFlag == OFFSET_CLOSE_TODAY;
    } else if (brokerTypeOf(o.m_accountInfo) == BROKER_TYPE_STOCK_OPTION && o.m_nOffsetFlag != OFFSET_OPEN) {
        // An option close works on the holding of the other side, as its deal will: a sale
        // closes the long, a buy the short (covered or not).
        direction = o.m_nDirection == ENTRUST_SELL ? ENTRUST_BUY : ENTRUST_SELL;
        side = direction == ENTRUST_BUY ? SIDE_LONG : o.m_eCoveredFlag == COVERED_YES ? SIDE_COVERED : SIDE_SHORT;
    } else if (brokerTypeOf(o.m_accountInfo) != BROKER_TYPE_STOCK_OPTION) {
        // A stock order tells a sale by its offset flag (its direction may still read '0'): both
        // work on the account's long holding.
        direction = ENTRUST_BUY;
    }
    CAccountData::Lock lock(account);
    boost::shared_ptr<CPositionStatics> statics;
    account->getTypedData(CPositionStatics::genKey(o.m_accountInfo, market, code, direction, o.m_nHedgeFlag, today, "", side),
                          statics);
    // Without yesterday's statistics a close moves today's.
    if ((!statics || positions::countOf(statics->m_nPosition) == 0) && !today) {
        statics.reset();
        account->getTypedData(CPositionStatics::genKey(o.m_accountInfo, market, code, direction, o.m_nHedgeFlag, true, "", side),
                              statics);
    }
    if (!statics) return;
    positions::applyOrderFigures(account, *statics, order, previous);
    positions::copyHoldingVolumes(account, *statics, market, code, true);
    account->updateData(statics, false);
    // The record by its key and the members an order moves: the whole record's text (its nested
    // account record and every member) would cost more than the order's road itself.
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO,
              "[position updatePositionStaticsByOrder]: CPositionStatics[ key=%s, m_nPosition=%d, "
              "m_dFrozenMargin=%g, m_dFrozenCommission=%g, m_nCancelTimes=%d, m_nOpenTimes=%d, "
              "m_nCanCloseVolume=%d, m_nFrozenVolume=%d, m_nCanUseVolume=%d, m_nStructFundVolume=%d, "
              "m_nStructFundVolume2=%d ]",
              statics->getKey().c_str(), statics->m_nPosition, statics->m_dFrozenMargin, statics->m_dFrozenCommission,
              statics->m_nCancelTimes, statics->m_nOpenTimes, statics->m_nCanCloseVolume, statics->m_nFrozenVolume,
              statics->m_nCanUseVolume, statics->m_nStructFundVolume, statics->m_nStructFundVolume2);
}

void PositionCalculator::updatePositionStaticsByFundMergeOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                                               boost::shared_ptr<COrderDetail> previous) {
    if (!account || !order) return;
    const COrderDetail& o = *order;
    boost::shared_ptr<CStructuredFundInfo> fund =
        positions::structuredFund(account, o.m_strExchangeID, o.m_strInstrumentID);
    if (!fund) return;
    const int side = positions::orderSideFlag(o);
    for (const auto& son : fund->sonRatioMap()) {
        CAccountData::Lock lock(account);
        boost::shared_ptr<CPositionStatics> statics;
        account->getTypedData(CPositionStatics::genKey(o.m_accountInfo, o.m_strExchangeID, son.first, o.m_nDirection,
                                                       o.m_nHedgeFlag, true, "", side),
                              statics);
        // The first son without statistics ends the merge's figures.
        if (!statics) return;
        positions::applyOrderFigures(account, *statics, order, previous);
        positions::copyHoldingVolumes(account, *statics, o.m_strExchangeID, son.first, true);
        account->updateData(statics, false);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position updatePositionStaticsByFundMergeOrder]: %s",
                  statics->toString().c_str());
    }
}

}  // namespace zavodurez
