// Margin and commission that live orders freeze.
#include <algorithm>
#include <climits>

#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/store/RecordFigures.h"
#include "Dealcore/base/data/helpers/instruments/CInstrumentFeeHelper.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderInfo.h"

namespace zavodurez {

namespace {

// Works out what orders hold back as margin, commission and volume, from order records, order
// information or stored figures. Most overloads first test whether anything freezes at all, then
// leave the arithmetic to CInstrumentFeeHelper. Those that take a store look up the fee record
// there, and a combination goes by its legs. getOrderFrozen works from the volume still held, and
// getOrderFrozenDiff gives signed changes between two states of one order. Results leave through
// reference parameters, and a true result means the computation went through, not that something
// is frozen.
typedef boost::shared_ptr<CInstrumentFee> FeePtr;

bool isLive(const COrderDetail& order) { return !orderCompleted(order); }
bool isBuy(int direction) { return direction == ENTRUST_BUY; }
bool isOpenOffset(int offset) { return offset == OFFSET_OPEN; }
// A set, non-zero side flag: only buy orders freeze.
bool onlyBuysFreeze(const COrderDetail& order) {
    // At 0 or INVALID_INT this test lets both sides freeze; with 1, say, a sell order freezes
    // nothing.
    return order.m_nFreezeSideFlag != 0 && order.m_nFreezeSideFlag != INVALID_INT;
}

// The price, or the day's limit on the order's side when no price was given.
double priceOrDayLimit(const FeePtr& fee, int direction, double price) {
    // The fee record must not be null here; callers test it first. A zero price stays zero when
    // the record carries no instrument detail.
    if (!isZero(price) || !fee->m_instrumentDetail) return price;
    // With day limits of 11 and 9, an unpriced buy counts at 11 and an unpriced sell at 9.
    if (direction == ENTRUST_BUY) return fee->m_instrumentDetail->m_dUpStopPrice;
    if (direction == ENTRUST_SELL) return fee->m_instrumentDetail->m_dDownStopPrice;
    return price;
}

// Margin of one leg of a combination at its last settlement price.
bool legMargin(const FeePtr& fee, int direction, int offset, int hedge, bool completed, int volume, double& out) {
    // Zeroed first, so a leg that has no fee record, does not open or is completed adds 0 to the
    // caller's maximum and still counts as success.
    out = 0.0;
    if (!fee || !isOpenOffset(offset) || completed) return true;
    const double price = fee->m_instrumentDetail ? fee->m_instrumentDetail->m_dLastSettlementPrice : 0.0;
    return CInstrumentFeeHelper::calcMargin(fee, direction, hedge, price, volume, out);
}

// Margin of an order (or order information) in a store: a combination by its legs, a single
// instrument by its fee record, whose failure is reported.
template <class Order>
bool marginInStore(const Order& order, const std::string& market, const std::string& code, bool done, int volume,
                   const CAccountDataPtr& accountData, double& out) {
    // Returns before writing, so the caller's amount keeps its old value.
    if (!accountData) return false;
    std::string leg1, leg2, prefix;
    // Fills both leg codes when the instrument is a combination. The two legs are then looked up
    // under the one market passed on.
    if (DataHelper::isArbitrage(market, code, leg1, leg2, prefix))
        return COrderDetailHelper::calcFrozenMargin(market, leg1, leg2, accountData, out, order.m_nDirection,
                                                    order.m_nOffsetFlag, order.m_nHedgeFlag, done, volume);
    // A missing fee record is no failure on this path: the overload called here answers 0.0 and
    // true for it.
    return COrderDetailHelper::calcFrozenMargin(order, out, accountData->getInstrumentFee(market, code));
}

}  // namespace

bool COrderDetailHelper::isFrozenMoney(const COrderDetail& order) {
    if (onlyBuysFreeze(order) && !isBuy(order.m_nDirection)) return false;
    return isLive(order);
}

bool COrderDetailHelper::calcFrozenMoney(const COrderDetail& order, double& out, const FeePtr& fee) {
    // Each of these cases reports success with 0.0, so a caller cannot tell a missing fee record
    // from an order that freezes nothing.
    if (!fee || order.m_nFreezeSideFlag != 0 || !isBuy(order.m_nDirection) || !isLive(order)) {
        out = 0.0;
        return true;
    }
    double margin = 0.0, commission = 0.0;
    bool ok = CInstrumentFeeHelper::calcMargin(fee, order.m_nDirection, order.m_nHedgeFlag, order.m_dLimitPrice,
                                               order.m_nVolumeTotal, margin);
    // Commission is computed only after the margin succeeded; otherwise it stays 0.0 in the sum.
    if (ok)
        ok = CInstrumentFeeHelper::calcCommission(fee, order.m_nDirection, order.m_nOffsetFlag, order.m_nHedgeFlag,
                                                  order.m_dLimitPrice, order.m_nVolumeTotal, commission);
    // Written on failure too, so the amount means something only when the result is true.
    out = commission + margin;
    return ok;
}

bool COrderDetailHelper::calcFrozenMargin(const COrderDetail& order, double& out, const FeePtr& fee) {
    // Only opening orders freeze margin. A closing or completed order gives 0.0.
    if (!fee || !isOpenOffset(order.m_nOffsetFlag) || !isLive(order)) {
        out = 0.0;
        return true;
    }
    // Uses the limit price as it stands, zero included; only the overloads for order information
    // and for plain values fall back to the day's limit.
    return CInstrumentFeeHelper::calcMargin(fee, order.m_nDirection, order.m_nHedgeFlag, order.m_dLimitPrice,
                                            order.m_nVolumeTotal, out);
}

bool COrderDetailHelper::calcFrozenMargin(const COrderDetail& order, double& out, const CAccountDataPtr& accountData) {
    return marginInStore(order, order.m_strExchangeID, order.m_strInstrumentID, orderCompleted(order), order.m_nVolumeTotal,
                         accountData, out);
}

bool COrderDetailHelper::calcFrozenMargin(const std::string& market, const std::string& code1,
                                          const std::string& code2, const CAccountDataPtr& accountData, double& out,
                                          int direction, int offset, int hedge, bool completed, int volume) {
    if (!accountData) {
        out = 0.0;
        return false;
    }
    // Kept in locals so that a failing leg leaves the caller's amount untouched.
    double margin1 = 0.0, margin2 = 0.0;
    if (!legMargin(accountData->getInstrumentFee(market, code1), direction, offset, hedge, completed, volume, margin1))
        return false;
    if (!legMargin(accountData->getInstrumentFee(market, code2), direction, offset, hedge, completed, volume, margin2))
        return false;
    // The legs are not added up: margins of 3000 and 5000 freeze 5000, not 8000.
    out = std::max(margin1, margin2);
    return true;
}

bool COrderDetailHelper::calcFrozenMargin(const COrderInfo& info, double& out, const CAccountDataPtr& accountData) {
    // The whole ordered number counts as volume here, whereas an order record passes its
    // m_nVolumeTotal.
    return marginInStore(info, info.m_strExchangeId, info.m_strInstrumentId, orderCompleted(info), info.m_nOrderNum,
                         accountData, out);
}

bool COrderDetailHelper::calcFrozenMargin(const COrderInfo& info, double& out, const FeePtr& fee) {
    if (!fee || !isOpenOffset(info.m_nOffsetFlag) || orderCompleted(info)) {
        out = 0.0;
        return true;
    }
    return CInstrumentFeeHelper::calcMargin(fee, info.m_nDirection, info.m_nHedgeFlag,
                                            priceOrDayLimit(fee, info.m_nDirection, info.m_dPrice), info.m_nOrderNum,
                                            out);
}

bool COrderDetailHelper::calcFrozenMargin(const FeePtr& fee, const int& offset, const int& direction, const int& hedge,
                                          const double& price, const int& volume, double& out) {
    // There is no test for a live order here, as none is passed in. The caller must hand over a
    // volume that already leaves out whatever no longer freezes, as getOrderFrozen does.
    if (!fee || !isOpenOffset(offset) || volume == 0) {
        out = 0.0;
        return true;
    }
    return CInstrumentFeeHelper::calcMargin(fee, direction, hedge, priceOrDayLimit(fee, direction, price), volume, out);
}

bool COrderDetailHelper::calcFrozenCommission(const COrderDetail& order, double& out, const FeePtr& fee) {
    // Unlike the margin, the offset plays no part: a live closing order freezes commission too.
    if ((onlyBuysFreeze(order) && !isBuy(order.m_nDirection)) || !isLive(order)) {
        out = 0.0;
        return true;
    }
    return CInstrumentFeeHelper::calcCommission(fee, order.m_nDirection, order.m_nOffsetFlag, order.m_nHedgeFlag,
                                                order.m_dLimitPrice, order.m_nVolumeTotal, out);
}

bool COrderDetailHelper::calcFrozenCommission(const COrderDetail& order, double& out,
                                              const CAccountDataPtr& accountData) {
    if (!accountData) return false;
    if ((onlyBuysFreeze(order) && !isBuy(order.m_nDirection)) || !isLive(order)) {
        out = 0.0;
        return true;
    }
    // Hands over the store instead of one fee record, so that a combination can be charged by its
    // legs.
    return CInstrumentFeeHelper::calcCommission(accountData, order.m_strExchangeID, order.m_strInstrumentID,
                                                order.m_nDirection, order.m_nOffsetFlag, order.m_nHedgeFlag,
                                                order.m_dLimitPrice, order.m_nVolumeTotal, out);
}

void COrderDetailHelper::getOrderFrozen(const CAccountDataPtr& accountData, const COrderDetailPtr& order,
                                        double& margin, double& commission, int& volume) {
    getOrderFrozen(accountData, order, accountData->getInstrumentFee(order->m_strExchangeID, order->m_strInstrumentID),
                   margin, commission, volume);
}

void COrderDetailHelper::getOrderFrozen(const CAccountDataPtr& accountData, const COrderDetailPtr& order,
                                        const FeePtr& fee, double& margin, double& commission, int& volume) {
    getOrderFrozen(accountData, OrderFigures::of(order), order->m_strExchangeID, order->m_strInstrumentID, fee, margin,
                   commission, volume);
}

void COrderDetailHelper::getOrderFrozen(const CAccountDataPtr& accountData, const OrderFigures& order,
                                        const std::string& market, const std::string& code, const FeePtr& fee,
                                        double& margin, double& commission, int& volume) {
    // Deals the order reports traded but the store does not hold yet still freeze.
    volume = order.hasOrderSysId && order.m_nVolumeTraded > 0 ? accountData->getUnRevDealVolume(order.record) : 0;
    // The unfilled part freezes only until the order completes. With 1000 ordered, 400 traded and
    // 100 of those not yet received as deals, a live order holds 100 + 600 = 700 and a completed
    // one 100.
    if (!order.completed) volume += order.m_nVolumeTotalOriginal - order.m_nVolumeTraded;
    // The volume is already set at this point and stays valid without a fee record.
    if (!fee) return;
    // Takes the volume just computed, not the order's own open volume; zero volume or a closing
    // offset sets the margin to 0.0. The bool result is not passed on.
    calcFrozenMargin(fee, order.m_nOffsetFlag, order.m_nDirection, order.m_nHedgeFlag, order.m_dLimitPrice, volume,
                     margin);
    // An arbitrage code's commission is its legs', from their own fee records.
    if (DataHelper::isArbitrage(code))
        CInstrumentFeeHelper::calcCommission(accountData, market, code, order.m_nDirection, order.m_nOffsetFlag,
                                             order.m_nHedgeFlag, order.m_dLimitPrice, volume, commission);
    else
        CInstrumentFeeHelper::calcCommission(fee, order.m_nDirection, order.m_nOffsetFlag, order.m_nHedgeFlag,
                                             order.m_dLimitPrice, volume, commission);
}

void COrderDetailHelper::getOrderFrozenDiff(const CAccountDataPtr& accountData, const COrderDetailPtr& newOrder,
                                            const COrderDetailPtr& oldOrder, double& margin, double& commission,
                                            int& volume) {
    // Zeroed up front, so every early return below reports no change.
    margin = 0.0;
    commission = 0.0;
    volume = 0;
    // While the store still waits for deals of this order, no change is reported, whether the
    // order is live or ended.
    if (!newOrder || accountData->getUnRevDealVolume(newOrder) != 0) return;
    if (!isLive(*newOrder)) {
        // Just ended: release what the order still held.
        if (!oldOrder || !isLive(*oldOrder)) return;
        // Without a fee record the volume stays 0 too, so nothing at all is released.
        const FeePtr fee = accountData->getInstrumentFee(newOrder->m_strExchangeID, newOrder->m_strInstrumentID);
        if (!fee) return;
        // The part that never traded: 1000 ordered and 300 traded leave 700 to release.
        const int remaining = newOrder->m_nVolumeTotalOriginal - newOrder->m_nVolumeTraded;
        double m = 0.0, c = 0.0;
        calcFrozenMargin(fee, newOrder->m_nOffsetFlag, newOrder->m_nDirection, newOrder->m_nHedgeFlag,
                         newOrder->m_dLimitPrice, remaining, m);
        CInstrumentFeeHelper::calcCommission(accountData, newOrder->m_strExchangeID, newOrder->m_strInstrumentID,
                                             newOrder->m_nDirection, newOrder->m_nOffsetFlag, newOrder->m_nHedgeFlag,
                                             newOrder->m_dLimitPrice, remaining, c);
        // Releases are negative changes: for 700 remaining, a margin of 3500 comes out as -3500
        // and the volume as -700.
        margin = m * -1.0;
        commission = c * -1.0;
        volume = -remaining;
        return;
    }
    // From the first traded lot on, a live order reports no change here.
    if (newOrder->m_nVolumeTraded != 0) return;
    // Compares the freezes the two records report. On first sighting the whole amount is the
    // change: 500 against no old order gives 500, and a repeat of the same record gives 0.
    margin = newOrder->m_dFrozenMargin - (oldOrder ? oldOrder->m_dFrozenMargin : 0.0);
    commission = newOrder->m_dFrozenCommission - (oldOrder ? oldOrder->m_dFrozenCommission : 0.0);
    volume = newOrder->m_nVolumeTotalOriginal - (oldOrder ? oldOrder->m_nVolumeTotalOriginal : 0);
}

}  // namespace zavodurez
