// Pledge orders: a pledge-in order freezes the bond it deposits, a pledge-out order the standard
// bonds it gives back (at the standard bond's pledge rate); their statistics follow the order.
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/calculator/positions/PositionStockRules.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionStatics.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Moves volume between usable and frozen as a pledge order appears and ends, without changing a
// holding's total. updatePositionByPledgeOrderChange compares the order with its previous state
// and calls updatePositionByStkPledgeOrder to freeze or to release. The pledge rate travels with
// the order, carried on by keepPledgeRate, so that both directions use the same conversion. The
// statistics are found through the same position code as the holding.
std::string pledgeOrderCode(const COrderDetail& order, const boost::shared_ptr<CAccountData>& account) {
    return DataHelper::getPledgeOrderPosCode(order.m_strExchangeID, order.m_strInstrumentID, account,
                                             static_cast<EOffset_Flag_Type>(order.m_nOffsetFlag));
}

}  // namespace

// Freezes the order's volume, or with release gives back its cancelled part. The order itself may
// be changed too, since a rate found here is written into it. The result is 0 on every path and
// does not tell whether a holding was changed.
int PositionCalculator::updatePositionByStkPledgeOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                                       bool release) {
    if (!account || !order) return 0;
    account->assertHeld();
    const COrderDetail& o = *order;
    const std::string& market = o.m_strExchangeID;
    const std::string code = pledgeOrderCode(o, account);
    // A pledge in freezes the bond itself, one for one; only a pledge out needs a conversion into
    // standard bonds.
    double rate = 1.0;
    if (o.m_nOffsetFlag == OFFSET_PLEDGE_OUT) {
        if (isUsableAmount(o.m_dPledgeRate)) {
            rate = o.m_dPledgeRate;
        } else {
            // A rate the host gives is used as it is, 0 included; kept with the order, so that
            // its deals and its cancel give back what it froze even when the host's rate moves.
            if (boost::shared_ptr<CPledgeRateInfo> r = positions::pledgeRateRecord(account, market, code))
                rate = r->m_dPledgeRate;
            order->m_dPledgeRate = rate;
        }
    }
    HoldingPtr holding = positions::firstHolding(account, market, code);
    if (!holding) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_FATAL,
                  "updatePositionByStkPledgeOrder error, %s, %s,entrustNo %s, entrustType %d", market.c_str(),
                  o.m_strInstrumentID.c_str(), o.m_strOrderSysID.c_str(), o.m_eEntrustType);
        return 0;
    }
    // Only plain buy and sell entrusts move volume; other types leave the holding as it is.
    if (o.m_eEntrustType != ENTRUST_BUY_SELL) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN,
                  "[position updatePositionByStkPledgeOrder]: pos %s entrustType is %d not ENTRUST_BUY_SELL",
                  holding->getKey().c_str(), o.m_eEntrustType);
        return 0;
    }
    const int canUse = positions::countOf(holding->m_nCanUseVolume);
    const int frozen = positions::countOf(holding->m_nFrozenVolume);
    if (release) {
        // Only the withdrawn part comes back: if 100 at 0.75 froze 75 and 40 were cancelled, 30
        // return to usable. The other 45 belong to the 60 that traded.
        const int n = saturateToInt32(positions::cancelledOf(o) * rate, 0);
        holding->m_nCanUseVolume = canUse + n;
        holding->m_nFrozenVolume = frozen - n;
    } else {
        // What is already withdrawn when the order is first seen is never frozen: 100 with 20
        // cancelled at 0.75 freezes 60. The subtraction is done in double and limited to the int
        // range only at the end.
        const int n = saturateToInt32(
            (static_cast<double>(positions::countOf(o.m_nVolumeTotalOriginal)) - positions::cancelledOf(o)) * rate, 0);
        holding->m_nCanUseVolume = canUse - n;
        holding->m_nFrozenVolume = frozen + n;
    }
    account->updateData(holding, false);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position updatePositionByStkPledgeOrder]: order %s",
              o.toString().c_str());
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position updatePositionByStkPledgeOrder]: pos %s",
              holding->toString().c_str());
    return 0;
}

// Tells whether this is a pledge order and, on the way, fills in a missing rate from the previous
// state. Without that, a newer report lacking the rate would make the release convert at the
// host's present rate and give back another number than was frozen. A rate the order already has
// is not replaced.
bool PositionCalculator::keepPledgeRate(COrderDetail& order, const COrderDetail* previous) {
    if (order.m_nOffsetFlag != OFFSET_PLEDGE_IN && order.m_nOffsetFlag != OFFSET_PLEDGE_OUT) return false;
    if (previous && !isUsableAmount(order.m_dPledgeRate) && isUsableAmount(previous->m_dPledgeRate))
        order.m_dPledgeRate = previous->m_dPledgeRate;
    return true;
}

void PositionCalculator::updatePositionByPledgeOrderChange(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                                           boost::shared_ptr<COrderDetail> previous) {
    if (!account || !order || !keepPledgeRate(*order, previous.get())) return;
    account->assertHeld();
    if (!previous) {
        // The first sight of an order freezes its volume. If it has already ended with a part
        // cancelled, the freeze leaves that part out, so no release has to follow.
        if (order->m_nOrderStatus != ENTRUST_STATUS_REJECTED) updatePositionByStkPledgeOrder(account, order, false);
        return;
    }
    // Ended not fully traded: what was withdrawn is free again (the deals free the rest).
    if (!orderCompleted(*previous) && orderCompleted(*order) &&
        order->m_nOrderStatus != ENTRUST_STATUS_FINAL_8)
        updatePositionByStkPledgeOrder(account, order, true);
}

// Takes the account's lock itself, unlike the methods above, which expect it to be held.
void PositionCalculator::updatePositionStaticsByPledgeOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                                            boost::shared_ptr<COrderDetail> previous) {
    if (!account || !order) return;
    const COrderDetail& o = *order;
    const std::string code = pledgeOrderCode(o, account);
    const std::string key = CPositionStatics::genKey(o.m_accountInfo, o.m_strExchangeID, code, o.m_nDirection,
                                                     o.m_nHedgeFlag, true, "", positions::orderSideFlag(o));
    CAccountData::Lock lock(account);
    boost::shared_ptr<CPositionStatics> statics;
    account->getTypedData(key, statics);
    // Statistics are only brought up to date here; when none exist for the key, none are created.
    if (!statics) return;
    positions::applyOrderFigures(account, *statics, order, previous);
    positions::copyHoldingVolumes(account, *statics, o.m_strExchangeID, code, false);
    account->updateData(statics, false);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position updatePositionStaticsByPledgeOrder]: %s",
              statics->toString().c_str());
}

}  // namespace zavodurez
