// Revaluation, margins, exchange rates, combination legs and splitting of position entries.
#include <cmath>

#include "Dealcore/DebugCategories.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/positions/CCombinePositionDetailHelper.h"
#include "Dealcore/base/data/helpers/instruments/CInstrumentFeeHelper.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/helpers/instruments/StockOptionFeeDataHelper.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/RecordEnums.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "recstore/records/CExchangeRateInfo.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {


// This platform reports its profit rate against the open price.
const int PLATFORM_PRICE_RATIO_PROFIT = 10002;
// Fixed valuation price for reverse repo codes: refreshByPrice puts it into both the last and the
// settlement price, whatever the quote shows.
const double REVERSE_REPO_PRICE = 100.0;



// The fee pointer is tested first because the instrument is read through it. Callers that get
// false return with the entry unchanged, except calcMargin, which then uses a multiple of 1.
bool hasInstrument(const CInstrumentFeePtr& fee) { return fee && fee->m_instrumentDetail; }

}  // namespace

// Picks the price refreshDynamic values an entry at. Futures use the last price even when a
// settlement price is present; other brokers use the settlement price and fall back to the last
// price when it is not usable.
double CPositionDetailHelper::getSettlementPrice(const CPositionDetail& p) {
    if (brokerTypeOf(p) == BROKER_TYPE_FUTURE) return p.m_dLastPrice;
    if (!isPriceUsable(p.m_dSettlementPrice, isSpreadInstrumentCode(p.m_strInstrumentID))) return p.m_dLastPrice;
    return p.m_dSettlementPrice;
}

// Moves the quote's prices into the entry, then lets refreshDynamic derive the amounts from them.
// A missing quote, fee, instrument or account returns before anything is written, which is why
// splitPosition can pass an empty quote through refresh.
void CPositionDetailHelper::refreshByPrice(CPositionDetail& p, const CPriceDataPtr& quote, const CInstrumentFeePtr& fee,
                                           const CCalcInfoPtr& calcInfo) {
    static const char* const kFunction = "zavodurez::CPositionDetailHelper::refreshByPrice";
    YV_DBGLOGF(DBG_PRICE, "%s", kFunction);
    if (!hasInstrument(fee) || !quote || !p.m_accountInfo) return;
    YV_DBGLOGF(DBG_PRICE, "%s, %s, price date %s, last price %5.2f, settlement price %5.2f", kFunction,
               p.toString().c_str(), quote->m_strTradingDay.c_str(), quote->m_dLastPrice, quote->m_dSettlementPrice);
    const int broker = brokerTypeOf(p);
    // Only futures entries are tied to their trading day. A quote without a day counts as
    // matching, and other brokers take a quote of any day.
    if (broker == BROKER_TYPE_FUTURE && !quote->m_strTradingDay.empty() && quote->m_strTradingDay != p.m_strTradingDay)
        return;
    if (isUnsetValue(quote->m_dLastPrice))
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "price info %s", quote->toString().c_str());

    // Remembered because the bond step further down must know whether the prices were replaced in
    // this call or kept from an earlier one.
    const bool pricedFromQuote = isPriceUsable(quote->m_dLastPrice, isSpreadInstrumentCode(p.m_strInstrumentID));
    if (pricedFromQuote) {
        p.m_dLastPrice = truncateToTolerance(quote->m_dLastPrice);
        // getSettlementPrice prefers the settlement price for these brokers, so it has to follow
        // the last price or the valuation would stay at the old one. A futures entry keeps its
        // settlement price here.
        if (broker != BROKER_TYPE_FUTURE) p.m_dSettlementPrice = p.m_dLastPrice;
    }
    if (broker == BROKER_TYPE_HGT) getPositionRate(p);
    // Filled once and then kept: the quote's value first, then the entry's settlement price, then
    // its open price. This runs after the price step, so outside futures the second choice may
    // already be the quote's last price.
    if (isUnsetValue(p.m_dPreSettlementPrice)) {
        if (!isUnsetValue(quote->m_dPreSettlementPrice))
            p.m_dPreSettlementPrice = quote->m_dPreSettlementPrice;
        else if (!isUnsetValue(p.m_dSettlementPrice))
            p.m_dPreSettlementPrice = p.m_dSettlementPrice;
        else
            p.m_dPreSettlementPrice = p.m_dOpenPrice;
    }
    const std::string& market = p.m_strExchangeID;
    const std::string& code = p.m_strInstrumentID;
    // Comes after the quote step so that the fixed price wins over the quoted one.
    if (isReverseRepoCode(market, code)) p.m_dSettlementPrice = p.m_dLastPrice = REVERSE_REPO_PRICE;
    // Only prices just taken from the quote are clean; the kept ones already hold the interest.
    if (isBondCode(market, code) && pricedFromQuote) {
        const double interest = fee->m_instrumentDetail->m_dAccruedInterest;
        if (!isUnsetValue(interest)) {
            // With a quoted price of 101.2 and interest of 0.8 both prices become 102.0. Adding it
            // to a kept price as well would give 102.8 on the next call.
            p.m_dLastPrice += interest;
            p.m_dSettlementPrice += interest;
        }
    }
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "%s, %s, %s, %f", kFunction,
              accountDisplayID(p.m_accountInfo).c_str(), code.c_str(), p.m_dLastPrice);
    // Has to come last: it reads the prices, the previous settlement price and the exchange rate
    // set above.
    refreshDynamic(p, fee, calcInfo);
}

// Recomputes what depends on volumes and open price, then the price-dependent amounts through
// refreshDynamic. Open cost and position cost are rewritten for futures only; for other brokers
// they are input and must already be right.
void CPositionDetailHelper::refreshBase(CPositionDetail& p, const CInstrumentFeePtr& fee, const CCalcInfoPtr& calcInfo) {
    if (!hasInstrument(fee)) return;
    const int broker = brokerTypeOf(p);
    const double multiple = broker == BROKER_TYPE_HGT ? 1 : fee->m_instrumentDetail->m_nVolumeMultiple;
    if (isStockLikeBroker(broker)) {
        p.m_dCloseProfit = 0;
    } else {
        // A futures entry opened today is closed against its open price, everything else in this
        // branch against the previous settlement price. With multiple 10, 2 lots closed for 70400
        // and a base of 3500, the profit is 70400 - 2 * 3500 * 10 = 400.
        const double closeBase = broker == BROKER_TYPE_FUTURE && p.m_bIsToday ? p.m_dOpenPrice : p.m_dPreSettlementPrice;
        p.m_dCloseProfit = p.m_dCloseAmount - p.m_nCloseVolume * closeBase * multiple;
    }
    // The formula above is written for a long entry; for a sold one the same 400 is a loss, so the
    // sign turns.
    if (p.m_nDirection == ENTRUST_SELL) p.m_dCloseProfit = -p.m_dCloseProfit;
    if (broker == BROKER_TYPE_FUTURE) {
        p.m_dOpenCost = multiple * p.m_dOpenPrice * p.m_nVolume;
        // Open cost stays on the open price, while position cost moves to the previous settlement
        // price once the entry is no longer of today. With multiple 10, volume 3, open 3500 and
        // previous settlement 3520 they are 105000 and 105600.
        const double ref = p.m_bIsToday ? p.m_dOpenPrice : p.m_dPreSettlementPrice;
        p.m_dPositionCost = multiple * ref * p.m_nVolume;
    }
    refreshDynamic(p, fee, calcInfo);
}

// Base amounts go first because the price step reads the open cost. Both steps end in
// refreshDynamic, so when the quote is rejected the results of the first run stand.
void CPositionDetailHelper::refresh(CPositionDetail& p, const CPriceDataPtr& quote, const CInstrumentFeePtr& fee,
                                    const CCalcInfoPtr& calcInfo) {
    refreshBase(p, fee, calcInfo);
    refreshByPrice(p, quote, fee, calcInfo);
}

// Derives values, profits, margin and profit rate from what the entry already holds; it takes no
// quote. Volume, prices and open cost must be set before the call.
void CPositionDetailHelper::refreshDynamic(CPositionDetail& p, const CInstrumentFeePtr& fee, const CCalcInfoPtr& calcInfo) {
    if (!hasInstrument(fee)) return;
    const int broker = brokerTypeOf(p);
    // A truncated working copy; the prices stored in the entry keep their digits.
    const double price = truncateToTolerance(getSettlementPrice(p));
    double multiple = fee->m_instrumentDetail->m_nVolumeMultiple;
    const double volume = p.m_nVolume;
    const bool standardBond = isStandardBondCode(p.m_strExchangeID, p.m_strInstrumentID);

    if (broker == BROKER_TYPE_HGT) {
        p.m_dMarketValue = volume * price;
        // The rate must be fresh before the float profit below multiplies by it. The market value
        // above is left without the rate.
        getPositionRate(p);
    } else if (broker == BROKER_TYPE_STOCK || broker == BROKER_TYPE_CREDIT || broker == BROKER_TYPE_NEEQ) {
        // The working price was read before this, so zeroing the last price here does not change
        // it; the instrument value is brought to 0 separately through the multiple below.
        if (standardBond)
            p.m_dMarketValue = p.m_dLastPrice = 0;
        else
            p.m_dMarketValue = volume * price;
    }
    // For BROKER_TYPE_HGT the price is converted before the open price is taken off: rate 0.9 and
    // price 50 give 45, which against an open price of 44 is a gain of 1 per unit.
    const double valued = broker == BROKER_TYPE_HGT ? p.m_dExchangeRate * price : price;
    p.m_dFloatProfit = (valued - p.m_dOpenPrice) * volume * multiple;

    if (broker == BROKER_TYPE_STOCK_OPTION) {
        // Two bought contracts at 0.05 with multiple 10000 are worth 1000; with an open cost of
        // 800 the position profit is 200. For a sold entry the value is negative, so -1000 with an
        // open cost of -1200 also gives 200.
        p.m_dInstrumentValue = volume * price * multiple;
        if (p.m_nDirection != ENTRUST_BUY) p.m_dInstrumentValue = -p.m_dInstrumentValue;
        p.m_dPositionProfit = p.m_dInstrumentValue - p.m_dOpenCost;
    } else {
        // A multiple of 0 brings both the instrument value and the price-difference profit of a
        // standard bond to 0.
        if (standardBond) multiple = 0;
        p.m_dInstrumentValue = volume * price * multiple;
        // Position profit counts from the previous settlement for older entries, float profit from
        // the open price. At price 3550, previous settlement 3520, open 3500, volume 3 and
        // multiple 10 they are 900 and 1500.
        const double ref = p.m_bIsToday ? p.m_dOpenPrice : p.m_dPreSettlementPrice;
        // With nothing held, the remaining open cost is the result: a cost of -300 left after
        // selling shows as a profit of 300.
        if (isStockLikeBroker(broker) && p.m_nVolume == 0)
            p.m_dPositionProfit = -p.m_dOpenCost;
        else if (broker == BROKER_TYPE_HGT)
            p.m_dPositionProfit = p.m_dExchangeRate * p.m_dInstrumentValue - p.m_dOpenCost;
        else
            p.m_dPositionProfit = (price - ref) * volume * multiple;
        // Both profits were computed as for a long entry and turn together for a sold one.
        if (p.m_nDirection == ENTRUST_SELL) {
            p.m_dPositionProfit = -p.m_dPositionProfit;
            p.m_dFloatProfit = -p.m_dFloatProfit;
        }
    }
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "%s, %s, %s, %5.2f", "zavodurez::CPositionDetailHelper::refreshDynamic",
              accountDisplayID(p.m_accountInfo).c_str(), p.m_strInstrumentID.c_str(), p.m_dLastPrice);

    // The result of calcMargin is not looked at: when it finds no usable price it returns false
    // without writing, and the entry keeps its former margin.
    if (p.m_nVolume <= 0)
        p.m_dMargin = 0;
    else if (broker == BROKER_TYPE_STOCK_OPTION)
        StockOptionFeeDataHelper::calcMargin(p.m_dMargin, fee, static_cast<ESideFlag>(p.m_eSideFlag), p.m_nVolume);
    else
        calcMargin(p, p.m_dMargin, fee, calcInfo);

    // The tolerance test avoids dividing by a cost of practically zero. A profit of 200 on a cost
    // of 800 gives 0.25.
    p.m_dProfitRate = std::fabs(p.m_dOpenCost) > PRICE_TOLERANCE ? p.m_dPositionProfit / p.m_dOpenCost : 0;
    // Replaces the cost-based rate on this platform: a last price of 11 against an open price of
    // 10 gives 0.1. With an open price near zero the cost-based rate stays.
    if (p.m_accountInfo && p.m_accountInfo->m_nPlatformId == PLATFORM_PRICE_RATIO_PROFIT &&
        std::fabs(p.m_dOpenPrice) > PRICE_TOLERANCE)
        p.m_dProfitRate = p.m_dLastPrice / p.m_dOpenPrice - 1;
}

// Changes the volume of a stock or credit entry at unchanged total cost, so the average open price
// moves instead. 1000 shares with cost 10000 and a change of 500 become 1500 shares at about 6.67.
// It needs neither quote nor fee record.
void CPositionDetailHelper::refreshByVolChange(CPositionDetail& p, int change, bool available) {
    const int broker = brokerTypeOf(p);
    if ((broker != BROKER_TYPE_STOCK && broker != BROKER_TYPE_CREDIT) || change == 0) return;
    const int oldVolume = p.m_nVolume;
    p.m_nVolume = oldVolume + change;
    p.m_dOpenPrice = p.m_nVolume == 0 ? 0 : p.m_dOpenCost / p.m_nVolume;
    p.m_dPositionCost = p.m_dOpenCost;
    // Scaling by the volume ratio keeps the price implied by the old values: 12000 for 1000 shares
    // becomes 18000 for 1500. From an old volume of 0 there is no ratio, so the values stay 0
    // until the next price refresh.
    if (oldVolume != 0) {
        const double scale = static_cast<double>(p.m_nVolume) / oldVolume;
        p.m_dMarketValue *= scale;
        p.m_dInstrumentValue *= scale;
    } else {
        p.m_dMarketValue = p.m_dInstrumentValue = 0;
    }
    p.m_dPositionProfit = p.m_dMarketValue - p.m_dOpenCost;
    // The change lands in exactly one of the two counters; a negative change reduces that counter.
    if (available)
        p.m_nCanUseVolume += change;
    else
        p.m_nOnRoadVolume += change;
    // Without a cost the rate is -1 here, while refreshDynamic uses 0 for the same case.
    p.m_dProfitRate = std::fabs(p.m_dOpenCost) > PRICE_TOLERANCE ? p.m_dPositionProfit / p.m_dOpenCost : -1.0;
}

// Chooses the price the margin is based on, then leaves the calculation to the fee helper. On its
// own false returns, the margin argument is left untouched.
bool CPositionDetailHelper::calcMargin(const CPositionDetail& p, double& margin, const CInstrumentFeePtr& fee,
                                       const CCalcInfoPtr& calcInfo) {
    if (!fee) return false;
    // Entries from earlier days keep this price; the price type matters only for entries opened
    // today.
    double price = p.m_dPreSettlementPrice;
    if (p.m_bIsToday && !calcInfo) {
        price = isPriceUsable(p.m_dPreSettlementPrice, isSpreadInstrumentCode(p.m_strInstrumentID))
                    ? p.m_dPreSettlementPrice
                    : p.m_dLastPrice;
    } else if (p.m_bIsToday) {
        // The type is a character, not a number. Values other than the three listed use the open
        // price.
        switch (calcInfo->m_eMarginPriceType) {
            case '1':
                price = isUnsetValue(p.m_dPreSettlementPrice) ? p.m_dSettlementPrice : p.m_dPreSettlementPrice;
                break;
            case '2':
                price = isUnsetValue(p.m_dSettlementPrice) || isZero(p.m_dSettlementPrice) ? p.m_dLastPrice
                                                                                          : p.m_dSettlementPrice;
                break;
            case '3': {
                const double multiple = hasInstrument(fee) ? fee->m_instrumentDetail->m_nVolumeMultiple : 1;
                // The closed amount is turned back into a price per unit: 70400 for 2 lots with
                // multiple 10 gives 3520. The test for 0 prevents a division by zero.
                price = p.m_nCloseVolume == 0 ? p.m_dOpenPrice : p.m_dCloseAmount / p.m_nCloseVolume / multiple;
                break;
            }
            default:
                price = p.m_dOpenPrice;
        }
    }
    // Without the settlement the price type asks for (a holding opened before any settlement
    // reached the store), the last price stands in; with no price at all the margin is unknown
    // rather than infinite.
    const bool spread = isSpreadInstrumentCode(p.m_strInstrumentID);
    if (!isPriceUsable(price, spread)) {
        if (!isPriceUsable(p.m_dLastPrice, spread)) return false;
        price = p.m_dLastPrice;
    }
    return CInstrumentFeeHelper::calcMargin(fee, p.m_nDirection, p.m_nHedgeFlag, price, p.m_nVolume, margin);
}

// An entry from an earlier day returns true without writing the commission, so the caller must
// initialise it.
bool CPositionDetailHelper::calcCommission(const CPositionDetail& p, double& commission, const CInstrumentFeePtr& fee) {
    if (!fee) return false;
    if (!p.m_bIsToday) return true;
    return CInstrumentFeeHelper::calcCommission(fee, p.m_nDirection, OFFSET_OPEN, p.m_nHedgeFlag, p.m_dOpenPrice,
                                                p.m_nVolume, commission);
}

// Works from the open price directly, without the price types and fallbacks of calcMargin.
bool CPositionDetailHelper::calcExchMargin(const CPositionDetail& p, double& margin, const CInstrumentFeePtr& fee) {
    if (!fee) return false;
    return CInstrumentFeeHelper::calcExchMargin(fee, p.m_nDirection, p.m_nHedgeFlag, p.m_dOpenPrice, p.m_nVolume, margin);
}

// Without an exchange-rate record the entry keeps the rate it had.
void CPositionDetailHelper::getPositionRate(CPositionDetail& p) {
    if (brokerTypeOf(p) != BROKER_TYPE_HGT) return;
    // The bare selling rate: entries are valued without the float ratio.
    CExchangeRateInfoPtr rate = firstExchangeRate(p.m_accountInfo);
    if (rate) p.m_dExchangeRate = rate->m_dSellRate;
}

void CPositionDetailHelper::getPositionRate(const CPositionDetailPtr& p) {
    if (p) getPositionRate(*p);
}

std::string CPositionDetailHelper::getCombinePositionKey(const CPositionDetail& p) {
    return CCombinePositionDetail::genKey(p.m_accountInfo, p.m_strExchangeID, p.m_strComTradeID, p.m_nLegId);
}

// Two lookups lead to the other leg: the combination record is found under this entry's key with
// the leg id swapped, and that record then gives the key of the position. A miss in either yields
// an empty pointer.
CPositionDetailPtr CPositionDetailHelper::getCombineRefPosition(const CPositionDetail& p, const CAccountDataPtr& store) {
    CPositionDetailPtr result;
    if (p.m_eFutureTradeType != FUTURE_TRADE_COMBINATION || !store) return result;
    const std::string key = CCombinePositionDetail::genKey(p.m_accountInfo, p.m_strExchangeID, p.m_strComTradeID,
                                                           CCombinePositionDetailHelper::getRefLegId(p.m_nLegId));
    boost::shared_ptr<CCombinePositionDetail> combined;
    store->getTypedData(key, combined);
    if (combined) store->getTypedData(CCombinePositionDetailHelper::genPositionKey(combined), result);
    return result;
}

// Shrinks the given entry in place and stores the remainder as a second entry: 10 split at 4
// leaves 4 in p and returns 6. A volume not below the current one returns an empty pointer and
// changes nothing.
CPositionDetailPtr CPositionDetailHelper::splitPosition(const CAccountDataPtr& store, const CPositionDetailPtr& p,
                                                        int volume) {
    if (!store || !p || volume >= p->m_nVolume) return CPositionDetailPtr();
    const int oldVolume = p->m_nVolume;
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[combine] position %s split position: %d to %d",
              p->m_strTradeID.c_str(), oldVolume, volume);
    CInstrumentFeePtr fee = store->getInstrumentFee(p->m_strExchangeID, p->m_strInstrumentID);
    CCalcInfoPtr calcInfo = store->getCalcInfo();
    p->m_nVolume = volume;
    refreshBase(*p, fee, calcInfo);

    // Copied after p was recalculated, so the remainder starts from its current prices; the
    // volume-dependent fields are then replaced.
    CPositionDetailPtr rest = boost::dynamic_pointer_cast<CPositionDetail>(p->copy());
    rest->m_nVolume = oldVolume - volume;
    // What was already closed stays with p; carrying it over would count the same closes twice.
    rest->m_dCloseAmount = 0;
    rest->m_nCloseVolume = 0;
    rest->m_dCloseProfit = 0;
    refreshBase(*rest, fee, calcInfo);
    // Moves on to the next trade id until no stored position has the key, so that the remainder
    // does not share a key with an existing entry.
    for (;;) {
        const std::string key =
            CPositionDetail::genKey(rest->m_accountInfo, rest->m_strExchangeID, rest->m_strInstrumentID,
                                    rest->m_nHedgeFlag, rest->m_nDirection, rest->m_strOpenDate, rest->m_strTradeID,
                                    "", SIDE_LONG);
        if (!store->getData(CPositionDetail::TYPE_ID, key)) break;
        rest->m_strTradeID = DataHelper::getNextTradeId(rest->m_strTradeID);
    }
    // The empty quote makes the price step return at once, so the remainder is valued at the
    // prices copied from p.
    refresh(*rest, CPriceDataPtr(), fee, calcInfo);
    store->updateData(rest, false);
    return rest;
}

}  // namespace zavodurez
