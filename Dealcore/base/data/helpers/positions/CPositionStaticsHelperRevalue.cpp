// Revaluation of position statistics at a quote, their key, their reset and their Stock
// Connect rate.
#include <cmath>

#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/positions/CPositionStaticsHelper.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/RecordEnums.h"
#include "recstore/RecordKey.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CExchangeRateInfo.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Takes the place of the settlement price when a reverse repo record is valued, so its value does
// not follow the quoted price.
const double REVERSE_REPO_PRICE = 100.0;


}  // namespace

// The last part keeps today's holding and older holdings of the same code in separate records.
// Direction 48, hedge flag 49 and today give a key ending in ____48____49____1.
std::string CPositionStaticsHelper::genKey(const CAccountInfoPtr& account, const std::string& market,
                                           const std::string& code, int direction, int hedgeFlag, bool isToday) {
    return genAccountKey(account) + KEY_SPLITTER + market + KEY_SPLITTER + code + KEY_SPLITTER +
           std::to_string(direction) + KEY_SPLITTER + std::to_string(hedgeFlag) + KEY_SPLITTER +
           (isToday ? "1" : "0");
}

// Prices, instrument value, exchange rate and profit rate are not reset here; they keep their last
// values until a later refresh.
void CPositionStaticsHelper::clear(CPositionStatics& s) {
    s.m_nPosition = 0;
    s.m_dPositionCost = 0;
    s.m_dPositionProfit = 0;
    s.m_dFloatProfit = 0;
    s.m_dOpenPrice = 0;
    s.m_dUsedMargin = 0;
    s.m_dUsedCommission = 0;
    s.m_dFrozenMargin = 0;
    s.m_dFrozenCommission = 0;
    s.m_nOpenTimes = 0;
    s.m_nOpenVolume = 0;
    s.m_nCancelTimes = 0;
}

// Unlike the rate of single position entries, this one includes the float ratio: a selling rate of
// 0.90 with a ratio of 0.02 gives 0.918.
void CPositionStaticsHelper::getPositionRate(CPositionStatics& s) {
    CExchangeRateInfoPtr rate = firstExchangeRate(s.m_accountInfo);
    if (rate) s.m_dExchangeRate = rate->m_dSellRate * (1 + rate->m_dSellFloatRatio);
}

void CPositionStaticsHelper::getPositionRate(const CPositionStaticsPtr& s) { getPositionRate(*s); }

// Stores the new prices first, then looks for a valuation price and derives the amounts from it. A
// return in the middle therefore leaves new prices beside the old value, profits and margin.
void CPositionStaticsHelper::refreshByPrice(CPositionStatics& s, const CPriceDataPtr& quote, const CInstrumentFeePtr& fee,
                                            const CCalcInfoPtr& calcInfo, const std::string& tradingDay) {
    if (!fee || !quote || !fee->m_instrumentDetail || !s.m_accountInfo) return;
    // A quote without a day is accepted. The check applies to every broker type, not just futures
    // as for single entries.
    if (!quote->m_strTradingDay.empty() && quote->m_strTradingDay != tradingDay) return;
    const int broker = s.m_accountInfo->m_nBrokerType;
    const std::string& market = s.m_strExchangeID;
    const std::string& code = s.m_strInstrumentID;
    const bool spread = isSpreadInstrumentCode(code);
    const CInstrumentDetail& instrument = *fee->m_instrumentDetail;

    // Must be read before the quote overwrites the prices, because the margin is later scaled from
    // this price to the new one.
    const double oldPrice = isPriceUsable(s.m_dSettlementPrice, spread) ? s.m_dSettlementPrice : s.m_dLastPrice;
    const bool quoted = isPriceUsable(quote->m_dLastPrice, spread);
    if (quoted)
        s.m_dLastPrice = quote->m_dLastPrice;
    else
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "price info %s", quote->toString().c_str());
    if (broker != BROKER_TYPE_FUTURE) {
        // A difference within the tolerance leaves the stored settlement price as it is.
        if (quoted && std::fabs(quote->m_dLastPrice - s.m_dSettlementPrice) > PRICE_TOLERANCE)
            s.m_dSettlementPrice = quote->m_dLastPrice;
        // Only a price just taken from the quote is clean; kept prices already hold the interest.
        if (quoted && isBondCode(market, code) && !isUnsetValue(instrument.m_dAccruedInterest)) {
            // A quoted 101.2 with interest of 0.8 is stored as 102.0 in both prices.
            s.m_dLastPrice += instrument.m_dAccruedInterest;
            s.m_dSettlementPrice += instrument.m_dAccruedInterest;
        }
    }
    double multiple = instrument.m_nVolumeMultiple;
    if (broker == BROKER_TYPE_HGT) {
        multiple = 1;
        getPositionRate(s);
    }

    // The first usable price wins, in this order: fixed price or settlement price, last price,
    // then the quote's previous settlement and previous close.
    double price = isReverseRepoCode(market, code) ? REVERSE_REPO_PRICE : s.m_dSettlementPrice;
    if (!isPriceUsable(price, spread)) price = s.m_dLastPrice;
    if (!isPriceUsable(price, spread)) price = quote->m_dPreSettlementPrice;
    if (!isPriceUsable(price, spread)) price = quote->m_dPreClosePrice;
    if (!isPriceUsable(price, spread)) return;
    if (DataHelper::isVaroviIpwanPos(s.m_accountInfo->m_nPlatformId) && isReverseRepoCode(market, code))
        price = REVERSE_REPO_PRICE;
    if (isStandardBondCode(market, code)) price = 0;
    // Checked again because the price may just have been set to 0; if that does not count as
    // usable, the old amounts stay.
    if (!isPriceUsable(price, spread)) return;
    price = truncateToTolerance(price);

    const double volume = s.m_nPosition;
    s.m_dInstrumentValue = volume * price * multiple;
    if (broker == BROKER_TYPE_STOCK_OPTION && s.m_nDirection != ENTRUST_BUY) s.m_dInstrumentValue = -s.m_dInstrumentValue;

    if (broker == BROKER_TYPE_STOCK || broker == BROKER_TYPE_CREDIT || broker == BROKER_TYPE_STOCK_OPTION) {
        // Position profit is value minus total cost, float profit the distance to the open price.
        // With no volume left only the cost counts, so a cost of -300 shows as a profit of 300.
        s.m_dPositionProfit = (volume > 0 ? s.m_dInstrumentValue : 0) - s.m_dPositionCost;
        s.m_dFloatProfit = (price - s.m_dOpenPrice) * volume * multiple;
    } else if (broker == BROKER_TYPE_HGT) {
        // Both profits are converted with the rate. Rate 0.9, price 50, 1000 shares, open price 44
        // and cost 44100 give a float profit of 1000 and a position profit of 900.
        s.m_dFloatProfit = (s.m_dExchangeRate * price - s.m_dOpenPrice) * volume;
        s.m_dPositionProfit =
            volume > 0 ? s.m_dInstrumentValue * s.m_dExchangeRate - s.m_dPositionCost : -s.m_dPositionCost;
    } else {
        s.m_dFloatProfit = (price - s.m_dOpenPrice) * volume * multiple;
        // With no volume the position profit is 0 here, whereas the branches above still report
        // the remaining cost.
        s.m_dPositionProfit = volume > 0 ? volume * price * multiple - s.m_dPositionCost : 0;
    }

    // The margin follows the price; without a usable old price there is nothing to scale by.
    const double newPrice = isPriceUsable(s.m_dSettlementPrice, spread) ? s.m_dSettlementPrice : s.m_dLastPrice;
    // A margin of 35000 at an old price of 3500 becomes 35500 at 3550. The result is the base for
    // the next call, so old price and stored margin must belong together. calcInfo only switches
    // this step on; none of its fields is read.
    if (calcInfo && isPriceUsable(oldPrice, spread) && !isUnsetValue(newPrice))
        s.m_dUsedMargin = s.m_dUsedMargin * newPrice / oldPrice;

    // Options are left out because the position profit of a sold option already has its sign from
    // the instrument value.
    if (broker != BROKER_TYPE_STOCK_OPTION && s.m_nDirection == ENTRUST_SELL) {
        s.m_dPositionProfit = -s.m_dPositionProfit;
        s.m_dFloatProfit = -s.m_dFloatProfit;
    }
    // From the signed profits, so that a short that gained shows a positive rate.
    const bool hasCost = std::fabs(s.m_dPositionCost) > PRICE_TOLERANCE;
    // Stock-like accounts use the position profit and drop to 0 without a cost; the others use the
    // float profit and keep their former rate without one.
    if (isStockLikeBroker(broker))
        s.m_dProfitRate = hasCost ? s.m_dPositionProfit / s.m_dPositionCost : 0;
    else if (hasCost)
        s.m_dProfitRate = s.m_dFloatProfit / s.m_dPositionCost;
}

}  // namespace zavodurez
