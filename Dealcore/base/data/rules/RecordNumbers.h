#pragma once
// Whether the numbers of a quote, an order or a deal as they were reported can enter the
// account's figures. A quote that fails is dropped; an order or deal that fails is still filed
// (nothing reported is lost) but the calculator leaves it out of every figure. Pure functions,
// callable from any thread.
#include <cmath>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPriceData.h"

namespace zavodurez {

// Beyond these no market prices, trades or holds: a larger figure is a broken record.
constexpr double MAX_RECORD_PRICE = 1e10;
constexpr double MAX_RECORD_AMOUNT = 1e16;
constexpr int MAX_RECORD_VOLUME = 100000000;

namespace record_numbers {

// Unset, or finite and within the amount range.
inline bool amountInRange(double x) {
    return isUnsetValue(x) || (std::isfinite(x) && std::fabs(x) <= MAX_RECORD_AMOUNT);
}
// Unset or 0 (a market order), or finite, within the price range and above zero unless a spread.
inline bool priceInRange(double p, bool spread) {
    if (isUnsetValue(p)) return true;
    if (!std::isfinite(p) || std::fabs(p) > MAX_RECORD_PRICE) return false;
    return spread || !isLessThanZero(p);
}
inline bool volumeInRange(int v) { return v >= 0 && v <= MAX_RECORD_VOLUME; }

}  // namespace record_numbers

// The first price of the quote the core cannot use, or nullptr. The last price must be usable;
// the others the core falls back on may be unset or 0, but never broken.
inline const char* unusableQuotePrice(const CPriceData& q) {
    using namespace record_numbers;
    const bool spread = isSpreadInstrumentCode(q.m_strInstrumentID);
    if (!isPriceUsable(q.m_dLastPrice, spread) || std::fabs(q.m_dLastPrice) > MAX_RECORD_PRICE) return "m_dLastPrice";
    const struct {
        double value;
        const char* name;
    } others[] = {{q.m_dPreClosePrice, "m_dPreClosePrice"},
                  {q.m_dSettlementPrice, "m_dSettlementPrice"},
                  {q.m_dPreSettlementPrice, "m_dPreSettlementPrice"},
                  {q.m_dSecondaryPrice, "m_dSecondaryPrice"},
                  {q.m_dUpperLimitPrice, "m_dUpperLimitPrice"},
                  {q.m_dLowerLimitPrice, "m_dLowerLimitPrice"},
                  {q.m_dBidPrice1, "m_dBidPrice1"}, {q.m_dBidPrice2, "m_dBidPrice2"}, {q.m_dBidPrice3, "m_dBidPrice3"},
                  {q.m_dBidPrice4, "m_dBidPrice4"}, {q.m_dBidPrice5, "m_dBidPrice5"}, {q.m_dAskPrice1, "m_dAskPrice1"},
                  {q.m_dAskPrice2, "m_dAskPrice2"}, {q.m_dAskPrice3, "m_dAskPrice3"}, {q.m_dAskPrice4, "m_dAskPrice4"},
                  {q.m_dAskPrice5, "m_dAskPrice5"}};
    for (const auto& p : others)
        if (!priceInRange(p.value, spread)) return p.name;
    return nullptr;
}

// The first field of the order whose number cannot enter a figure, or nullptr when all can.
inline const char* unusableOrderNumber(const COrderDetail& o) {
    using namespace record_numbers;
    if (!priceInRange(o.m_dLimitPrice, isSpreadInstrumentCode(o.m_strInstrumentID))) return "m_dLimitPrice";
    if (!volumeInRange(o.m_nVolumeTotalOriginal)) return "m_nVolumeTotalOriginal";
    if (!volumeInRange(o.m_nVolumeTraded)) return "m_nVolumeTraded";
    if (!volumeInRange(o.m_nVolumeTotal)) return "m_nVolumeTotal";
    if (!amountInRange(o.m_dTradeAmount)) return "m_dTradeAmount";
    if (!amountInRange(o.m_dFrozenMargin)) return "m_dFrozenMargin";
    if (!amountInRange(o.m_dFrozenCommission)) return "m_dFrozenCommission";
    if (!amountInRange(o.m_dCancelVolume)) return "m_dCancelVolume";
    return nullptr;
}

// The same for a deal.
inline const char* unusableDealNumber(const CDealDetail& d) {
    using namespace record_numbers;
    if (!priceInRange(d.m_dPrice, isSpreadInstrumentCode(d.m_strInstrumentID))) return "m_dPrice";
    if (!volumeInRange(d.m_nVolume)) return "m_nVolume";
    if (!amountInRange(d.m_dTradeAmount)) return "m_dTradeAmount";
    if (!amountInRange(d.m_dComssion)) return "m_dComssion";
    return nullptr;
}

}  // namespace zavodurez
