// Order prices from the quote ladders, last prices, volumes and quote times.
#include <cfloat>
#include <cmath>
#include <sstream>

#include <boost/algorithm/string/erase.hpp>
#include <boost/lexical_cast.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/helpers/instruments/CPriceDataHelper.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/orders/COrderParamHelper.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/RecordEnums.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordKey.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// An upper limit at this value is a placeholder of the feed, not a real limit.
const double PLACEHOLDER_UPPER_LIMIT = 100000.0;
const double PLACEHOLDER_TOLERANCE = 0.0001;
const int NIGHT_SESSION_START = 180000;
const int EPOCH_DATE = 19700101;


const double* askLadder(const CPriceData& q, int level) {
    const double* asks[] = {&q.m_dAskPrice1, &q.m_dAskPrice2, &q.m_dAskPrice3, &q.m_dAskPrice4, &q.m_dAskPrice5};
    return asks[level - 1];
}
const double* bidLadder(const CPriceData& q, int level) {
    const double* bids[] = {&q.m_dBidPrice1, &q.m_dBidPrice2, &q.m_dBidPrice3, &q.m_dBidPrice4, &q.m_dBidPrice5};
    return bids[level - 1];
}

// First usable rung from `level` down to level 1; DBL_MAX when none.
double walkDown(const CPriceData& q, bool ask, int level) {
    for (int l = level; l >= 1; --l) {
        double p = ask ? *askLadder(q, l) : *bidLadder(q, l);
        if (isPriceUsable(p)) return p;
    }
    return INVALID_DOUBLE;
}

bool isBuy(int operation) { return getDirectionByOperation(operation) == ENTRUST_BUY; }

// Types 13 and 14 name a side; resolved to the best rung of that side.
int resolveSideType(int priceType, bool buy) {
    if (priceType == PRICE_TYPE_OWN_BEST) return buy ? PRICE_TYPE_BID1 : PRICE_TYPE_ASK1;
    if (priceType == PRICE_TYPE_OPPOSITE_BEST) return buy ? PRICE_TYPE_ASK1 : PRICE_TYPE_BID1;
    return priceType;
}

std::string stripSeparators(std::string text) {
    boost::algorithm::erase_all(text, "-");
    boost::algorithm::erase_all(text, " ");
    boost::algorithm::erase_all(text, ":");
    return text;
}

CInstrumentDetailPtr findInstrument(const std::string& market, const std::string& code) {
    boost::shared_ptr<DataCenter> dc = coreDataCenter();
    return dc ? dc->getInstrument(market, code) : CInstrumentDetailPtr();
}

int nightAdjusted(int second) {
    int date = 0, time = 0;
    utils::d8_secondToDateTime(second, date, time);
    return time >= NIGHT_SESSION_START ? static_cast<int>(second - utils::kSecondsPerDay) : second;
}

}  // namespace

std::string CPriceDataHelper::genKey(int platformId, const std::string& market, const std::string& code) {
    std::ostringstream os;
    os << platformId << KEY_SPLITTER << market << KEY_SPLITTER << code;
    return os.str();
}

double CPriceDataHelper::getPrice(const CPriceDataPtr& quote, int priceType, int operation) {
    if (!quote) return INVALID_DOUBLE;
    const CPriceData& q = *quote;
    const bool buy = isBuy(operation);
    const int type = resolveSideType(priceType, buy);
    if (type == PRICE_TYPE_LIMIT && (isFutureMarket(q.m_strExchangeID) || isHgtMarket(q.m_strExchangeID))) return 0.0;

    double p = INVALID_DOUBLE;
    if (type >= 0 && type <= PRICE_TYPE_ASK1) {
        p = walkDown(q, true, 5 - type);
    } else if (type >= PRICE_TYPE_BID1 && type <= 10) {
        p = walkDown(q, false, type - 5);
    } else if (type == PRICE_TYPE_LIMIT) {
        if (buy) {
            double upper = q.m_dUpperLimitPrice;
            bool placeholder = std::fabs(upper - PLACEHOLDER_UPPER_LIMIT) < PLACEHOLDER_TOLERANCE;
            p = (!isPriceUsable(upper) || placeholder) ? walkDown(q, true, 5) : upper;
        } else {
            double lower = q.m_dLowerLimitPrice;
            p = !isPriceUsable(lower) ? walkDown(q, false, 5) : lower;
        }
    }
    if (!isPriceUsable(p)) p = q.m_dLastPrice;
    if (!isPriceUsable(p)) p = q.m_dPreClosePrice;

    if (p - q.m_dUpperLimitPrice > PRICE_TOLERANCE || p - q.m_dLowerLimitPrice < -PRICE_TOLERANCE) {
        YV_LOG_ERROR(boost::format("[%1%] Price:%2% greater than upperLimitPrice:%3% or less than lowerLimitPrice:%4%") %
                     "zavodurez::CPriceDataHelper::getPrice" % p % q.m_dUpperLimitPrice % q.m_dLowerLimitPrice);
    }
    return p;
}

double CPriceDataHelper::getOriginPrice(const CPriceDataPtr& quote, int priceType, int operation) {
    if (!quote) return INVALID_DOUBLE;
    const CPriceData& q = *quote;
    const int type = resolveSideType(priceType, isBuy(operation));
    if (type >= 0 && type <= PRICE_TYPE_ASK1) return *askLadder(q, 5 - type);
    if (type == PRICE_TYPE_LATEST) return q.m_dLastPrice;
    if (type >= PRICE_TYPE_BID1 && type <= 10) return *bidLadder(q, type - 5);
    return INVALID_DOUBLE;
}

double CPriceDataHelper::getPriceAndFix(const CPriceDataPtr& quote, int priceType, int operation, double fixPrice) {
    return priceType == PRICE_TYPE_FIX ? fixPrice : getPrice(quote, priceType, operation);
}

int CPriceDataHelper::toRealVolume(const CPriceDataPtr& quote) {
    if (!quote) return 0;
    const std::string& market = quote->m_strExchangeID;
    const std::string& code = quote->m_strInstrumentID;
    if (isShOrSzMarket(market)) {
        bool tenLot = isBondCode(market, code) || isCodePrefix201To204(code) ||
                      (codeBegins(code, "131") && code != "131990");
        return quote->m_nVolume * (tenLot ? 10 : 100);
    }
    if (isHgtMarket(market)) {
        // Without the instrument the multiple is unknown; a lot of one share keeps the figure.
        CInstrumentDetailPtr detail = findInstrument(market, code);
        int multiple = detail && detail->m_nVolumeMultiple != INVALID_INT ? detail->m_nVolumeMultiple : 1;
        return quote->m_nVolume * multiple;
    }
    return quote->m_nVolume;
}

double CPriceDataHelper::getLastPrice(int platformId, const std::string& market, const std::string& code) {
    const char* const logger = utils::LOGGER_STD;
    double result = 0.0;
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    CPriceDataPtr quote = gateway ? gateway->queryQuote(platformId, market, code) : CPriceDataPtr();
    if (!quote) {
        CInstrumentDetailPtr detail = findInstrument(market, code);
        if (detail) result = detail->m_dPreClose;
        YV_STDLOG(logger, utils::LOG_LEVEL_ERROR,
                  "CPriceDataHelper::getLastPrice失败,取昨收盘, platformID:%d, exchangeID:%s, instrumentID:%s, "
                  "preClose:%.8f",
                  platformId, market.c_str(), code.c_str(), result);
    } else {
        result = quote->m_dLastPrice;
        if (isZero(result)) {
            result = quote->m_dPreClosePrice;
            YV_STDLOG(logger, utils::LOG_LEVEL_WARN,
                      "CPriceDataHelper::getLastPrice,最新价为0.0，还未开盘，取昨收盘, platformID:%d, exchangeID:%s, "
                      "instrumentID:%s, preClose:%.8f",
                      platformId, market.c_str(), code.c_str(), result);
        }
        if (!isPriceUsable(result)) {
            CInstrumentDetailPtr detail = findInstrument(market, code);
            if (detail) result = detail->m_dPreClose;
            YV_STDLOG(logger, utils::LOG_LEVEL_ERROR,
                      "CPriceDataHelper::getLastPrice,最新价无效,取合约基础数据中的昨收盘, platformID:%d, "
                      "exchangeID:%s, instrumentID:%s, preClose:%.8f",
                      platformId, market.c_str(), code.c_str(), result);
        }
    }
    if (isUnsetValue(result)) {
        result = 0.0;
        YV_STDLOG(logger, utils::LOG_LEVEL_ERROR,
                  "CPriceDataHelper::getLastPrice,最新价为double的最大值，真是没天理，重新赋值为0.0, platformID:%d, "
                  "exchangeID:%s, instrumentID:%s",
                  platformId, market.c_str(), code.c_str());
    }
    return result;
}

int CPriceDataHelper::toUpdateSecond(const CPriceDataPtr& quote) {
    if (!quote) return 0;
    std::string dateText = stripSeparators(quote->m_strTradingDay);
    std::string timeText = stripSeparators(quote->m_strUpdateTime);
    int date = dateText.empty() ? EPOCH_DATE : boost::lexical_cast<int>(dateText);
    int time = timeText.empty() ? 0 : boost::lexical_cast<int>(timeText);
    return static_cast<int>(utils::d8_datetimeToSecond(date, time));
}

bool CPriceDataHelper::isNewPriceSecond(int lastSecond, int newSecond) {
    return nightAdjusted(newSecond) > nightAdjusted(lastSecond);
}

}  // namespace zavodurez
