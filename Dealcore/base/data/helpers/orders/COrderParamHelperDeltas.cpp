// Order parameters from order settings and hedge sides, and expected position changes of
// parameters and orders.
#include <cfloat>
#include <climits>
#include <cmath>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/orders/COrderParamHelper.h"
#include "Dealcore/base/data/helpers/instruments/CPriceDataHelper.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CFutureHedgeLeg.h"
#include "recstore/records/CFutureHedgeParam.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/COrderSetting.h"
#include "recstore/records/CPositionDelta.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStockInfo.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

namespace {

// 0x7fffffff: no limit on order or cancel counts.
const int NO_LIMIT = INVALID_INT;
// Shared by the price range, price offset and fixed volume modes; any other mode value selects the
// absolute figure.
const int MODE_BY_RATE = 0;
// Time of day in hhmmss form, 23:59:59.
const int END_OF_DAY = 235959;

// Securities lock and unlock move no volume.
bool movesNoVolume(int operation) { return operation == OPT_OPTION_SECU_LOCK || operation == OPT_OPTION_SECU_UNLOCK; }

// Rounds to the nearest multiple of the tick: 10.037 with a tick of 0.01 is 1003.7 steps, so 1004
// steps or 10.04. The tick must not be 0, which opSettingToParam checks beforehand.
double roundToTick(double value, double tick) {
    // The unset marker has to pass through untouched, or later isUnsetValue checks would no longer
    // recognise it.
    if (isUnsetValue(value)) return value;
    return truncToInt32(std::floor(value / tick + 0.5)) * tick;
}

// A base of 10 gives 9.8 to 10.2 for a rate of 0.02, and 9.5 to 10.5 for an absolute width of 0.5.
void setBand(CCodeOrderParam& param, const COrderSetting& setting, double base) {
    const bool byRate = setting.m_nPriceRangeMode == MODE_BY_RATE;
    const double width = byRate ? setting.m_dPriceRangeRate : setting.m_dPriceRangeValue;
    // Arithmetic on the unset marker would produce a false band, so one missing figure makes both
    // limits unset.
    if (isUnsetValue(base) || isUnsetValue(width)) {
        param.m_dPriceRangeMin = param.m_dPriceRangeMax = INVALID_DOUBLE;
        return;
    }
    param.m_dPriceRangeMin = byRate ? (1 - width) * base : base - width;
    param.m_dPriceRangeMax = byRate ? (1 + width) * base : base + width;
    // A width above the base would push the lower limit below zero: base 1 and width 3 give 0 to
    // 4.
    if (param.m_dPriceRangeMin < 0) param.m_dPriceRangeMin = 0;
    if (param.m_dPriceRangeMax < 0) param.m_dPriceRangeMax = 0;
}

// Price step of the quote's instrument; Stock Connect steps follow the price level.
double tickOf(const CPriceData& quote) {
    boost::shared_ptr<DataCenter> dc = coreDataCenter();
    // A result of 0.0 means that no step is known, and the caller then leaves its prices
    // unrounded.
    if (!dc) return 0.0;
    double tick = 0.0;
    if (!isUnsetValue(quote.m_dLastPrice)) {
        CInstrumentDetailPtr detail = dc->getInstrument(quote.m_strExchangeID, quote.m_strInstrumentID);
        if (detail) tick = detail->m_dPriceTick;
    }
    // Replaces the instrument's own step. The price level is taken from the previous close, so
    // this works without a last price.
    if (isHgtMarket(quote.m_strExchangeID)) tick = dc->getPriceDiff(quote.m_strExchangeID, quote.m_dPreClosePrice);
    return tick;
}

}  // namespace

int getDirectionByOperation(int operation) {
    // The results are character codes, 49 for '1' and 48 for '0', not the numbers 1 and 0. A new
    // selling operation must be added to this list, or it counts as a buy.
    switch (operation) {
        case 1: case 2: case 3: case 6: case 7: case 10: case 11: case 19: case 27: case 29:
        case 33: case 34: case 36: case 39: case 43: case 45: case 47: case 49:
            return '1';
        default:
            return '0';
    }
}

// Works in a fixed order: the base price comes first, the band and offset are derived from it, and
// rounding to the tick follows last. Volumes and validity do not depend on the price.
void COrderParamHelper::opSettingToParam(const COrderSetting& setting, CCodeOrderParam& param, int operation,
                                         int volume, const CPriceDataPtr& quote) {
    param.m_eOrderType = setting.m_eOrderType;
    param.m_ePriceType = setting.m_ePriceType;

    double base = 0.0;
    // The base stays 0 for fixed and limit price types and whenever there is no usable last price.
    // Otherwise getPrice may still yield an unset value, which setBand and the offset step below
    // handle.
    if (quote && !isUnsetValue(quote->m_dLastPrice) && setting.m_ePriceType != PRICE_TYPE_FIX &&
        setting.m_ePriceType != PRICE_TYPE_LIMIT)
        base = CPriceDataHelper::getPrice(quote, setting.m_ePriceType, operation);
    // Stored as it is; the rounding below touches only the offset and the band.
    param.m_dFixPrice = base;

    param.m_dExtAmount1 = setting.m_dSuperPriceRate;
    param.m_dExtAmount2 = setting.m_dSuperPriceValue;
    param.m_nMaxOrderTimes = setting.m_nMaxOrderCount;
    param.m_nMaxCancelTimes = NO_LIMIT;
    setBand(param, setting, base);

    // An unset base leaves the offset unset too, and the order count threshold keeps its earlier
    // value.
    if (isUnsetValue(base)) {
        param.m_dSuperPrice = INVALID_DOUBLE;
    } else {
        // By rate, the offset is a share of the base: 0.01 of 20 is 0.2. An absolute offset is
        // copied, even when unset, and roundToTick lets that through.
        if (setting.m_nPriceOffsetMode == MODE_BY_RATE)
            param.m_dSuperPrice = isUnsetValue(setting.m_dPriceOffsetRate) ? INVALID_DOUBLE : setting.m_dPriceOffsetRate * base;
        else
            param.m_dSuperPrice = setting.m_dPriceOffsetValue;
        param.m_nOrderCountThreshold = setting.m_nOrderCountThreshold;
    }

    // Without a quote there is no instrument to round to.
    const double tick = quote ? tickOf(*quote) : 0.0;
    // roundToTick divides by the tick, so a zero or tiny step must not get there.
    if (tick > PRICE_TOLERANCE && !isUnsetValue(tick)) {
        param.m_dSuperPrice = roundToTick(param.m_dSuperPrice, tick);
        param.m_dPriceRangeMin = roundToTick(param.m_dPriceRangeMin, tick);
        param.m_dPriceRangeMax = roundToTick(param.m_dPriceRangeMax, tick);
    }

    // Adding 0.5 before the cut rounds to the nearest whole volume: 256 at a rate of 0.3 is 76.8,
    // plus 0.5 is 77.3, so 77.
    if (setting.m_nFixedVolumeMode == MODE_BY_RATE)
        param.m_nFixedVolume = isUnsetValue(setting.m_dFixedVolumeRate)
                                   ? NO_LIMIT
                                   : static_cast<int>(volume * setting.m_dFixedVolumeRate + 0.5);
    else
        param.m_nFixedVolume = setting.m_nFixedVolumeValue;

    param.m_eVolumeType = setting.m_eVolumeType;
    param.m_dVolumeRate = setting.m_dVolumeRate;
    param.m_nMinSingleNum = setting.m_nMinOrderVolume;
    param.m_nMaxSingleNum = setting.m_nMaxOrderVolume;

    // Without a gateway there is no clock, and the validity times keep their old values.
    boost::shared_ptr<IPrimitive> gw = coreGateway();
    if (gw) {
        const int64_t now = gw->getCurrentTime();
        param.m_nValidTimeStart = static_cast<int>(now);
        // Validity runs from now to the last second of the same day.
        param.m_nValidTimeEnd = static_cast<int>(utils::d8_datetimeToSecond(utils::secondsToDate(now), END_OF_DAY));
    }
}

// Fills the account and order fields before looking up the instrument, so after a failed look-up
// the parameter is partly filled.
void COrderParamHelper::ftHedgeParamToFakeParam(const CFutureHedgeParam& hedge, CCodeOrderParam& param, bool first) {
    const CFutureHedgeLegPtr& side = first ? hedge.m_leg1 : hedge.m_leg2;
    // A missing leg leaves the parameter wholly untouched.
    if (!side) return;
    param.m_account = keyToAccountInfo(side->m_strAccountKey);
    param.m_nHedgeFlag = hedge.m_nHedgeFlag;
    param.m_eOperationType = side->m_eOperationType;
    param.m_ePriceType = side->m_ePriceType;
    param.m_nNum = side->m_nNum;
    // These are reset so that a reused parameter carries no order type or price over from earlier
    // use.
    param.m_eOrderType = 0;
    param.m_nOrderSubType = 0;
    param.m_dFixPrice = 0;

    boost::shared_ptr<DataCenter> dc = coreDataCenter();
    CInstrumentDetailPtr detail = dc ? dc->getInstrumentByKey(side->m_strInstrumentKey) : CInstrumentDetailPtr();
    if (!detail) {
        YV_LOG_ERROR(boost::format("[%1%] no instrument detail for %2%") %
                     "zavodurez::COrderParamHelper::ftHedgeParamToFakeParam" % side->m_strInstrumentKey);
        return;
    }
    // An existing stock object is overwritten in place, so any other holder of the same object
    // sees the new instrument.
    if (!param.m_stock) param.m_stock.reset(new CStockInfo());
    param.m_stock->m_strExchangeID = detail->m_strExchangeID;
    param.m_stock->m_strInstrumentID = detail->m_strInstrumentID;
    param.m_stock->m_strInstrumentName = detail->m_strInstrumentName;
    param.m_strProduct = detail->m_strProductID;
}

void COrderParamHelper::addDeltaToMap(DeltaMap& deltas, const CAccountInfoPtr& account, const std::string& market,
                                      const std::string& code, const std::string& name, const std::string& product,
                                      int hedgeFlag, int volume, double price, int operation) {
    CPositionDeltaPtr delta(new CPositionDelta());
    delta->m_accountInfo = account;
    delta->m_strExchangeID = market;
    delta->m_strProductID = product;
    delta->m_strInstrumentID = code;
    delta->m_strInstrumentName = name;
    delta->m_nHedgeFlag = hedgeFlag;
    delta->m_nVolume = volume;
    delta->m_dPrice = price;
    delta->m_eOperationType = operation;
    // The account, hedge flag and operation are not part of the key, so deltas of two accounts in
    // one instrument share a single entry and the later one stays.
    deltas[utils::zwStockKey(market, code)] = delta;
}

// Estimates a price, lets the calculator split the open volume by operation and hands each part to
// addDeltaToMap.
void COrderParamHelper::paramToPositionDelta(const CCodeOrderParam& param, DeltaMap& deltas) {
    if (!param.m_account) return;
    const std::string market = param.exchangeId();
    const std::string code = param.instrumentId();
    boost::shared_ptr<IPrimitive> gw = coreGateway();
    CPriceDataPtr quote = gw ? gw->queryQuote(param.m_account->m_nPlatformId, market, code) : CPriceDataPtr();
    boost::shared_ptr<DataCenter> dc = coreDataCenter();

    double price = 0.0;
    // A fixed price needs no quote and is taken from the parameter below. For the other types
    // without a quote the previous close stands in, or 0 when the instrument is unknown.
    if (!quote && param.m_ePriceType != PRICE_TYPE_FIX) {
        CInstrumentDetailPtr detail = dc ? dc->getInstrument(market, code) : CInstrumentDetailPtr();
        if (detail) price = detail->m_dPreClose;
    } else if (param.m_ePriceType == PRICE_TYPE_FIX) {
        price = param.m_dFixPrice;
    } else {
        // A limit type is valued at the best price of the opposite side; the remaining types go to
        // getPrice unchanged.
        const int type = param.m_ePriceType == PRICE_TYPE_LIMIT ? PRICE_TYPE_OPPOSITE_BEST : param.m_ePriceType;
        price = CPriceDataHelper::getPrice(quote, type, param.m_eOperationType);
    }

    boost::shared_ptr<Calculator> calculator = coreCalculator();
    if (!calculator || !dc) return;
    // Widened before subtracting so that the difference cannot overflow an int. With 1000 ordered
    // and 300 dealt, 700 remain.
    const int64_t remaining = static_cast<int64_t>(param.m_nNum) - param.m_nDealNum;
    const std::map<int, int64_t> parts =
        calculator->splitOrderVolume(dc->getAccount(genAccountKey(param.m_account)), market, code,
                                     param.m_eOperationType, param.m_nHedgeFlag, price, remaining);
    // std::map iterates in ascending order and every part writes the same key, which is why the
    // highest operation number remains.
    for (const auto& part : parts) {
        const int volume = movesNoVolume(param.m_eOperationType) ? 0 : static_cast<int>(part.second);
        addDeltaToMap(deltas, param.m_account, market, code, param.instrumentName(), param.m_strProduct,
                      param.m_nHedgeFlag, volume, price, part.first);
    }
}

void COrderParamHelper::orderToPositionDelta(const COrderInfoPtr& order, DeltaMap& deltas) {
    if (!order || !order->m_accountInfo) return;
    // Takes the order's full volume and its own price and operation; unlike paramToPositionDelta
    // it needs no quote, split or gateway.
    const int volume = movesNoVolume(order->m_eOperationType) ? 0 : order->m_nOrderNum;
    addDeltaToMap(deltas, order->m_accountInfo, order->m_strExchangeId, order->m_strInstrumentId,
                  order->m_strInstrumentName, order->m_strProductId, order->m_nHedgeFlag, volume, order->m_dPrice,
                  order->m_eOperationType);
}

}  // namespace zavodurez
