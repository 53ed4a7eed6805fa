#pragma once
// Whether the numbers of a quote, an order or a deal as they were reported can enter the
// account's figures. A quote that fails is dropped; an order or deal that fails is still filed
// (nothing reported is lost) but the calculator leaves it out of every figure. Pure functions,
// callable from any thread.
#include <cmath>
#include <string>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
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

// The first price of the quote no market produces (not finite, beyond the price range, below
// zero unless a spread), or nullptr. Unset and 0 are not broken: the core falls back on the
// quote's other prices.
inline const char* brokenQuotePrice(const CPriceData& q) {
    using namespace record_numbers;
    const bool spread = isSpreadInstrumentCode(q.m_strInstrumentID);
    const struct {
        double value;
        const char* name;
    } prices[] = {{q.m_dLastPrice, "m_dLastPrice"},
                  {q.m_dPreClosePrice, "m_dPreClosePrice"},
                  {q.m_dSettlementPrice, "m_dSettlementPrice"},
                  {q.m_dPreSettlementPrice, "m_dPreSettlementPrice"},
                  {q.m_dSecondaryPrice, "m_dSecondaryPrice"},
                  {q.m_dUpperLimitPrice, "m_dUpperLimitPrice"},
                  {q.m_dLowerLimitPrice, "m_dLowerLimitPrice"},
                  {q.m_dBidPrice1, "m_dBidPrice1"}, {q.m_dBidPrice2, "m_dBidPrice2"}, {q.m_dBidPrice3, "m_dBidPrice3"},
                  {q.m_dBidPrice4, "m_dBidPrice4"}, {q.m_dBidPrice5, "m_dBidPrice5"}, {q.m_dAskPrice1, "m_dAskPrice1"},
                  {q.m_dAskPrice2, "m_dAskPrice2"}, {q.m_dAskPrice3, "m_dAskPrice3"}, {q.m_dAskPrice4, "m_dAskPrice4"},
                  {q.m_dAskPrice5, "m_dAskPrice5"}};
    for (const auto& p : prices)
        if (!priceInRange(p.value, spread)) return p.name;
    return nullptr;
}

// The first price of the quote the core cannot use, or nullptr. The last price must be usable;
// the others the core falls back on may be unset or 0, but never broken.
inline const char* unusableQuotePrice(const CPriceData& q) {
    const bool spread = isSpreadInstrumentCode(q.m_strInstrumentID);
    if (!isPriceUsable(q.m_dLastPrice, spread) || std::fabs(q.m_dLastPrice) > MAX_RECORD_PRICE) return "m_dLastPrice";
    return brokenQuotePrice(q);
}

// Whether the quote is only one before the first trade (no last price yet): usual, so not worth
// a warning when it is dropped. `field` is what unusableQuotePrice gave.
inline bool quoteBeforeFirstTrade(const CPriceData& q, const char* field) {
    return field && std::string(field) == "m_dLastPrice" && (isUnsetValue(q.m_dLastPrice) || isZero(q.m_dLastPrice));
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
    if (!amountInRange(o.m_dExchangeRate) || isLessThanZero(o.m_dExchangeRate)) return "m_dExchangeRate";
    if (o.m_nUnRevDealVolume != INVALID_INT && !volumeInRange(o.m_nUnRevDealVolume)) return "m_nUnRevDealVolume";
    return nullptr;
}

// The same for a deal. A trade has a price: unset, zero or next to zero is a broken record
// (a spread may trade at zero or below), and so is one whose worth no account can hold.
inline const char* unusableDealNumber(const CDealDetail& d) {
    using namespace record_numbers;
    const bool spread = isSpreadInstrumentCode(d.m_strInstrumentID);
    const bool priced = spread ? !isUnsetValue(d.m_dPrice) && priceInRange(d.m_dPrice, true)
                               : isPriceUsable(d.m_dPrice) && priceInRange(d.m_dPrice, false);
    if (!priced) return "m_dPrice";
    if (!volumeInRange(d.m_nVolume)) return "m_nVolume";
    if (std::fabs(d.m_dPrice) * d.m_nVolume > MAX_RECORD_AMOUNT) return "m_nVolume";
    if (d.m_nCloseTodayVolume != INVALID_INT && !volumeInRange(d.m_nCloseTodayVolume)) return "m_nCloseTodayVolume";
    if (!amountInRange(d.m_dTradeAmount)) return "m_dTradeAmount";
    if (!amountInRange(d.m_dComssion)) return "m_dComssion";
    if (!amountInRange(d.m_dExtraFee)) return "m_dExtraFee";
    if (!amountInRange(d.m_dExchangeRate) || isLessThanZero(d.m_dExchangeRate)) return "m_dExchangeRate";
    return nullptr;
}

// The same for a broker's position: the first field no holding can have, or nullptr.
inline const char* unusablePositionNumber(const CPositionDetail& h) {
    using namespace record_numbers;
    const bool spread = isSpreadInstrumentCode(h.m_strInstrumentID);
    struct Figure {
        double value;
        const char* name;
    };
    const Figure prices[] = {{h.m_dOpenPrice, "m_dOpenPrice"},
                             {h.m_dSettlementPrice, "m_dSettlementPrice"},
                             {h.m_dPreSettlementPrice, "m_dPreSettlementPrice"},
                             {h.m_dLastPrice, "m_dLastPrice"},
                             {h.m_dCostPrice, "m_dCostPrice"}};
    for (const Figure& f : prices)
        if (!priceInRange(f.value, spread)) return f.name;
    const Figure amounts[] = {{h.m_dMargin, "m_dMargin"},           {h.m_dOpenCost, "m_dOpenCost"},
                              {h.m_dCloseAmount, "m_dCloseAmount"}, {h.m_dFloatProfit, "m_dFloatProfit"},
                              {h.m_dCloseProfit, "m_dCloseProfit"}, {h.m_dMarketValue, "m_dMarketValue"},
                              {h.m_dPositionCost, "m_dPositionCost"}, {h.m_dPositionProfit, "m_dPositionProfit"},
                              {h.m_dInstrumentValue, "m_dInstrumentValue"}, {h.m_dProfitRate, "m_dProfitRate"},
                              {h.m_dTotalCost, "m_dTotalCost"},     {h.m_dSingleCost, "m_dSingleCost"},
                              {h.m_dCommission, "m_dCommission"},   {h.m_dExtraAmount, "m_dExtraAmount"},
                              {h.m_dSideMargin, "m_dSideMargin"}};
    for (const Figure& f : amounts)
        if (!amountInRange(f.value)) return f.name;
    // Rates and units are amounts that are never below zero.
    const Figure rates[] = {{h.m_dExchangeRate, "m_dExchangeRate"},
                            {h.m_dMarginRateByMoney, "m_dMarginRateByMoney"},
                            {h.m_dMarginRateByVolume, "m_dMarginRateByVolume"},
                            {h.m_dContractUnit, "m_dContractUnit"},
                            {h.m_dCommissionPerContract, "m_dCommissionPerContract"}};
    for (const Figure& f : rates)
        if (!amountInRange(f.value) || isLessThanZero(f.value)) return f.name;
    const struct {
        int value;
        const char* name;
    } volumes[] = {{h.m_nVolume, "m_nVolume"},
                   {h.m_nYesterdayVolume, "m_nYesterdayVolume"},
                   {h.m_nCloseVolume, "m_nCloseVolume"},
                   {h.m_nCanUseVolume, "m_nCanUseVolume"},
                   {h.m_nOnRoadVolume, "m_nOnRoadVolume"},
                   {h.m_nOpenVolume, "m_nOpenVolume"},
                   {h.m_nExtraVolume, "m_nExtraVolume"},
                   {h.m_nFrozenVolume, "m_nFrozenVolume"},
                   {h.m_nStructFundVolume, "m_nStructFundVolume"},
                   {h.m_nStructFundFrozenVolume, "m_nStructFundFrozenVolume"},
                   {h.m_nStructFundVolume2, "m_nStructFundVolume2"},
                   {h.m_nCoveredVolume, "m_nCoveredVolume"},
                   {h.m_nCanUseVolume2, "m_nCanUseVolume2"}};
    for (const auto& v : volumes)
        if (v.value != INVALID_INT && !volumeInRange(v.value)) return v.name;
    // What the holding is worth at its own prices must fit an account.
    if (volumeInRange(h.m_nVolume))
        for (const Figure& f : prices)
            if (!isUnsetValue(f.value) && std::fabs(f.value) * h.m_nVolume > MAX_RECORD_AMOUNT) return "m_nVolume";
    return nullptr;
}

}  // namespace zavodurez
