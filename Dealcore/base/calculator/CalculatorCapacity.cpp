// Capacities behind the money-limited operations: what a sum buys of a security (canBuy) and
// opens of a futures instrument or combination (canOpen).
#include <cfloat>
#include <cmath>
#include <string>

#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/VolumeRules.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/instruments/CInstrumentFeeHelper.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "toolbox/LogCenter.h"
#include "Dealcore/base/data/helpers/instruments/TradingUnits.h"

namespace zavodurez {

namespace volumes {

CInstrumentFeePtr feeRecordOrDefault(const CAccountDataPtr& account, const std::string& market,
                                     const std::string& code, bool& made) {
    made = false;
    CInstrumentFeePtr fee = account->getInstrumentFee(market, code);
    if (fee) return fee;
    boost::shared_ptr<DataCenter> dataCenter = coreDataCenter();
    CInstrumentDetailPtr instrument = dataCenter ? dataCenter->getInstrument(market, code) : CInstrumentDetailPtr();
    if (!instrument) return fee;
    fee = boost::make_shared<CInstrumentFee>();
    fee->m_instrumentDetail = instrument;
    fee->m_accountInfo = account->getAccountInfo();
    made = true;
    return fee;
}

CStkExchangeRateLimitPtr stockRateWithDefaults(const CInstrumentFeePtr& fee, const std::string& market,
                                               const std::string& code, bool& made) {
    made = false;
    if (!fee->m_stkRate) {
        fee->m_stkRate = boost::make_shared<CStkExchangeRateLimit>();
        made = true;
    }
    CStkExchangeRateLimitPtr rate = fee->m_stkRate;
    if (rate->m_nTradeUnit == 0) rate->m_nTradeUnit = getTradeMinUnit(market, code);
    if (rate->m_dMinTransFee <= 0) rate->m_dMinTransFee = 1;
    return rate;
}

int64_t sharesBought(double money, double price, const CStkExchangeRateLimit& rate) {
    const int n = rate.m_dMinTransFee >= 1 ? saturateToInt32(rate.m_dMinTransFee, 1) : 1;
    const int unit = rate.m_nTradeUnit;
    if (unit == 0) return 0;
    // A transfer fee block started by the last shares is held back when a block spans several.
    const int heldBackBlocks = 1 - 1 / n;
    const double perShare = (1.0 + rate.m_dCommissionRate + rate.m_dBidStampTax) * price + rate.m_dTransFee / n;
    const long long units = saturateToInt64((money - heldBackBlocks * rate.m_dTransFee) / perShare / unit, 0);
    if (units <= 0) return 0;
    if (units > UNKNOWN / unit) return UNKNOWN - 1;
    return units * unit;
}

}  // namespace volumes

using namespace volumes;

namespace {

const char* const kCanOpenError = "get canOpen error %s, %s, %d";

// The price as the whole number the error line prints; beyond the int range its nearest end.
int priceAsWhole(double price) { return saturateToInt32(price, 0); }

}  // namespace

int64_t Calculator::canBuy(AccountPtr account, std::string market, std::string code, int64_t cap, double money,
                           double price) {
    if (!account) return 0;
    bool newRecord = false;
    CInstrumentFeePtr fee = feeRecordOrDefault(account, market, code, newRecord);
    if (!fee) return 0;
    if (brokerTypeOf(account) == BROKER_TYPE_HGT) {
        // No Stock Connect capacity is derived here; the record and its setting are kept.
        bool newSetting = false;
        if (!fee->m_hgtRate) {
            fee->m_hgtRate = boost::make_shared<CCustomHGTExchangeRateLimit>();
            newSetting = true;
        }
        if (newRecord || newSetting) account->updateData(fee, false);
        if (fee->m_instrumentDetail) fee->m_hgtRate->m_nUnitVolume = fee->m_instrumentDetail->m_nVolumeMultiple;
        return 0;
    }
    bool newRate = false;
    CStkExchangeRateLimitPtr rate = stockRateWithDefaults(fee, market, code, newRate);
    if (newRecord || newRate) account->updateData(fee, false);
    return capNonNegative(sharesBought(money, price, *rate), cap);
}

bool Calculator::canOpen(AccountPtr account, std::string market, std::string code, int direction, int hedgeFlag,
                         double price, double money, int64_t& volume) {
    volume = UNLIMITED_OPEN;
    if (!account) return false;
    std::string leg1, leg2, prefix;
    double frozen = 0.0;
    if (DataHelper::isArbitrage(market, code, leg1, leg2, prefix)) {
        // A unit that cannot be priced bounds nothing: the unlimited volume, which the caller's
        // cap bounds. Only a negative quotient answers false.
        if (!CInstrumentFeeHelper::calcFrozen(market, leg1, leg2, account, direction, OFFSET_OPEN, hedgeFlag, 1,
                                              frozen) ||
            !std::isfinite(frozen)) {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, kCanOpenError, market.c_str(), code.c_str(),
                      priceAsWhole(price));
            return true;
        }
        if (isZero(frozen)) return true;
        volume = saturateToInt64(money / frozen, 0);
        return volume >= 0;
    }

    CInstrumentFeePtr fee = account->getInstrumentFee(market, code);
    // A price below zero, unset or not finite prices nothing (0 is a market order's price).
    const bool pricable = std::isfinite(price) && !isUnsetValue(price) && !isLessThanZero(price);
    if (!fee || !pricable ||
        !CInstrumentFeeHelper::calcFrozen(fee, direction, OFFSET_OPEN, hedgeFlag, price, 1, frozen) ||
        !std::isfinite(frozen)) {
        // One error line per question; the fee record's text (kilobytes) only for debugging.
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, kCanOpenError, market.c_str(), code.c_str(),
                  priceAsWhole(price));
        if (fee)
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "%s, %d", fee->toString().c_str(),
                      account->initialized() ? 1 : 0);
        // A unit that cannot be priced bounds nothing we know of: the caller answers unknown.
        return false;
    }
    if (isZero(frozen)) return true;

    CInstrumentDetailPtr instrument = fee->m_instrumentDetail;
    if (isBigSideMarginExchange(market) && instrument && instrument->m_eBigSideMargin == BIG_SIDE_MARGIN_ON) {
        double longSum = 0.0, shortSum = 0.0;
        account->getBigSideMarginSums(market, instrument->m_strProductID, longSum, shortSum);
        const int biggerSide = longSum > shortSum ? ENTRUST_BUY : ENTRUST_SELL;
        // Opening on the smaller side adds no margin up to the difference.
        if (direction != biggerSide) money += std::fabs(longSum - shortSum);
    }
    volume = saturateToInt64(money / frozen, 0);
    if (volume <= 0)
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "get canOpen error %s, %s, %f, %d", market.c_str(),
                  code.c_str(), price, saturateToInt32(static_cast<double>(volume), 0));
    return true;
}

}  // namespace zavodurez
