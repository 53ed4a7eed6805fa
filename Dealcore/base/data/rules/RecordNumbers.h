#pragma once
// Whether the numbers of a quote, an order, a deal, a broker's position or a credit contract as
// they were reported can enter the account's figures. A quote that fails is dropped; an order,
// deal or contract that fails is still filed (nothing reported is lost) but the calculator
// leaves it out of every figure; a broker's position that fails is refused (it would be the
// holding itself). Pure functions, callable from any thread.
#include <cmath>
#include <cstddef>
#include <string>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStkCompacts.h"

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
// Rates and units: amounts that are never below zero.
inline bool rateInRange(double x) { return amountInRange(x) && !isLessThanZero(x); }
// A count that may be unset.
inline bool countInRange(int v) { return v == INVALID_INT || volumeInRange(v); }

// A record's number beside its field name, for the tables below.
template <class T>
struct Named {
    T value;
    const char* name;
};
typedef Named<double> Figure;
typedef Named<int> Count;

// The name of the first of the numbers that `ok` refuses, or nullptr.
template <class T, size_t N, class Ok>
const char* firstRefused(const Named<T> (&numbers)[N], Ok ok) {
    for (const Named<T>& n : numbers)
        if (!ok(n.value)) return n.name;
    return nullptr;
}

}  // namespace record_numbers

// The first price of the quote no market produces (not finite, beyond the price range, below
// zero unless a spread), or nullptr. Unset and 0 are not broken: the core falls back on the
// quote's other prices.
inline const char* brokenQuotePrice(const CPriceData& q) {
    using namespace record_numbers;
    const bool spread = isSpreadInstrumentCode(q.m_strInstrumentID);
    const Figure prices[] = {{q.m_dLastPrice, "m_dLastPrice"},
                             {q.m_dPreClosePrice, "m_dPreClosePrice"},
                             {q.m_dSettlementPrice, "m_dSettlementPrice"},
                             {q.m_dPreSettlementPrice, "m_dPreSettlementPrice"},
                             {q.m_dSecondaryPrice, "m_dSecondaryPrice"},
                             {q.m_dUpperLimitPrice, "m_dUpperLimitPrice"},
                             {q.m_dLowerLimitPrice, "m_dLowerLimitPrice"},
                             {q.m_dBidPrice1, "m_dBidPrice1"}, {q.m_dBidPrice2, "m_dBidPrice2"},
                             {q.m_dBidPrice3, "m_dBidPrice3"}, {q.m_dBidPrice4, "m_dBidPrice4"},
                             {q.m_dBidPrice5, "m_dBidPrice5"}, {q.m_dAskPrice1, "m_dAskPrice1"},
                             {q.m_dAskPrice2, "m_dAskPrice2"}, {q.m_dAskPrice3, "m_dAskPrice3"},
                             {q.m_dAskPrice4, "m_dAskPrice4"}, {q.m_dAskPrice5, "m_dAskPrice5"}};
    return firstRefused(prices, [spread](double p) { return priceInRange(p, spread); });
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
    if (!rateInRange(o.m_dExchangeRate)) return "m_dExchangeRate";
    if (!countInRange(o.m_nUnRevDealVolume)) return "m_nUnRevDealVolume";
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
    if (!countInRange(d.m_nCloseTodayVolume)) return "m_nCloseTodayVolume";
    if (!amountInRange(d.m_dTradeAmount)) return "m_dTradeAmount";
    if (!amountInRange(d.m_dComssion)) return "m_dComssion";
    if (!amountInRange(d.m_dExtraFee)) return "m_dExtraFee";
    if (!rateInRange(d.m_dExchangeRate)) return "m_dExchangeRate";
    return nullptr;
}

// The same for a broker's position: the first field no holding can have, or nullptr.
inline const char* unusablePositionNumber(const CPositionDetail& h) {
    using namespace record_numbers;
    const bool spread = isSpreadInstrumentCode(h.m_strInstrumentID);
    const Figure prices[] = {{h.m_dOpenPrice, "m_dOpenPrice"},
                             {h.m_dSettlementPrice, "m_dSettlementPrice"},
                             {h.m_dPreSettlementPrice, "m_dPreSettlementPrice"},
                             {h.m_dLastPrice, "m_dLastPrice"},
                             {h.m_dCostPrice, "m_dCostPrice"}};
    const Figure amounts[] = {{h.m_dMargin, "m_dMargin"},           {h.m_dOpenCost, "m_dOpenCost"},
                              {h.m_dCloseAmount, "m_dCloseAmount"}, {h.m_dFloatProfit, "m_dFloatProfit"},
                              {h.m_dCloseProfit, "m_dCloseProfit"}, {h.m_dMarketValue, "m_dMarketValue"},
                              {h.m_dPositionCost, "m_dPositionCost"}, {h.m_dPositionProfit, "m_dPositionProfit"},
                              {h.m_dInstrumentValue, "m_dInstrumentValue"}, {h.m_dProfitRate, "m_dProfitRate"},
                              {h.m_dTotalCost, "m_dTotalCost"},     {h.m_dSingleCost, "m_dSingleCost"},
                              {h.m_dCommission, "m_dCommission"},   {h.m_dExtraAmount, "m_dExtraAmount"},
                              {h.m_dSideMargin, "m_dSideMargin"}};
    const Figure rates[] = {{h.m_dExchangeRate, "m_dExchangeRate"},
                            {h.m_dMarginRateByMoney, "m_dMarginRateByMoney"},
                            {h.m_dMarginRateByVolume, "m_dMarginRateByVolume"},
                            {h.m_dContractUnit, "m_dContractUnit"},
                            {h.m_dCommissionPerContract, "m_dCommissionPerContract"}};
    const Count counts[] = {{h.m_nVolume, "m_nVolume"},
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
    const auto price = [spread](double p) { return priceInRange(p, spread); };
    if (const char* refused = firstRefused(prices, price)) return refused;
    if (const char* refused = firstRefused(amounts, amountInRange)) return refused;
    if (const char* refused = firstRefused(rates, rateInRange)) return refused;
    if (const char* refused = firstRefused(counts, countInRange)) return refused;
    // What the holding is worth at its own prices must fit an account.
    const int volume = h.m_nVolume == INVALID_INT ? 0 : h.m_nVolume;
    const auto worthFits = [volume](double p) { return isUnsetValue(p) || std::fabs(p) * volume <= MAX_RECORD_AMOUNT; };
    return firstRefused(prices, worthFits) ? "m_nVolume" : nullptr;
}

// The same for a credit contract.
inline const char* unusableCompactNumber(const CStkCompacts& c) {
    using namespace record_numbers;
    const Figure prices[] = {{c.m_dEntrustPrice, "m_dEntrustPrice"}, {c.m_dLastPrice, "m_dLastPrice"}};
    const Figure amounts[] = {{c.m_dBusinessBalance, "m_dBusinessBalance"},
                              {c.m_dRealCompactBalance, "m_dRealCompactBalance"},
                              {c.m_dUsedBailBalance, "m_dUsedBailBalance"},
                              {c.m_dBusinessFare, "m_dBusinessFare"},
                              {c.m_dRealCompactFare, "m_dRealCompactFare"},
                              {c.m_dRealCompactInterest, "m_dRealCompactInterest"},
                              {c.m_dRepaidInterest, "m_dRepaidInterest"},
                              {c.m_dRepaidBalance, "m_dRepaidBalance"},
                              {c.m_dCompactInterest, "m_dCompactInterest"}};
    const Figure rates[] = {{c.m_dBailRatio, "m_dBailRatio"}, {c.m_dYearRate, "m_dYearRate"}};
    const Count counts[] = {{c.m_nEntrustVol, "m_nEntrustVol"}, {c.m_nBusinessVol, "m_nBusinessVol"},
                            {c.m_nCancelVol, "m_nCancelVol"},   {c.m_nRealCompactVol, "m_nRealCompactVol"},
                            {c.m_nRepaidVol, "m_nRepaidVol"},   {c.m_nCompactVol, "m_nCompactVol"},
                            {c.m_nCarriedVol, "m_nCarriedVol"}};
    if (const char* refused = firstRefused(prices, [](double p) { return priceInRange(p, false); })) return refused;
    if (const char* refused = firstRefused(amounts, amountInRange)) return refused;
    if (const char* refused = firstRefused(rates, rateInRange)) return refused;
    return firstRefused(counts, countInRange);
}

}  // namespace zavodurez
