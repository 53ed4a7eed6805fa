// The record path of the second futures source: the code normalisation and the trade-time
// test on the API's thread, the cache step on the worker loop, the quote records and
// publishing.
#include <cctype>
#include <cmath>
#include <cstring>

#include <boost/asio/post.hpp>

#include "Pricewell/MarketCodes.h"
#include "Pricewell/VssManager.h"
#include "Pricewell/fuvss/FutureVss.h"
#include "Pricewell/ksvss/V8tFutureVss.h"
#include "feedline/DataCenter.h"
#include "mdapi/DepthText.h"
#include "recstore/RecordConstants.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/DecimalText.h"
#include "toolbox/LogCenter.h"

namespace mdquoter {
namespace v8tfuvss {

namespace ks = KingstarAPI;

namespace {
// Night records carry the next trading day: after 20:55:00 they go back a calendar day.
const int64_t kNightAfter = 205500;
const int64_t kMsPerDay = utils::kSecondsPerDay * 1000;
const double kRatioZero = 1e-6;
const int kMaxMillisecond = 999;
const char* const kConvertedExchanges[] = {"SZ", "CZCE"};

template <std::size_t N>
std::string text(const char (&f)[N]) {
    return std::string(f, strnlen(f, N));
}

// "HH:MM:SS" of a real time of day, as HHMMSS.
bool readUpdateTime(const std::string& t, int64_t& out) {
    if (t.size() != 8 || t[2] != ':' || t[5] != ':') return false;
    int h = 0, m = 0, s = 0;
    if (!utils::parseDecimalInt(t.substr(0, 2), h) || !utils::parseDecimalInt(t.substr(3, 2), m) ||
        !utils::parseDecimalInt(t.substr(6, 2), s))
        return false;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
    out = h * 10000 + m * 100 + s;
    return true;
}

bool convertedExchange(const std::string& exchange) {
    for (const char* e : kConvertedExchanges)
        if (exchange == e) return true;
    return false;
}
}  // namespace

void V8tFutureVss::handleVdeRawData(const KsDepthRecordPtr& record) {
    if (!record) return;
    ks::CThostFtdcDepthMarketDataField& r = *record;
    if (r.ExchangeInstID[0] == '\0') {
        const std::string code = convertedExchange(text(r.ExchangeID)) ? toLocalCode(text(r.InstrumentID)) : text(r.InstrumentID);
        mdapi::copyField(r.ExchangeInstID, code);
    }
    boost::shared_ptr<se::DataCenter> center = dataCenter();
    std::string m = center->getMarketCodeFromStockCode(text(r.ExchangeInstID));
    if (m.empty()) {
        const std::string local = toLocalCode(text(r.ExchangeInstID));
        m = center->getMarketCodeFromStockCode(local);
        if (!m.empty()) mdapi::copyField(r.ExchangeInstID, local);
    }
    for (char& ch : m) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    int64_t t = 0;
    // The time as the number HHMMSS, not the text "HH:MM:SS"; a price that is not a number
    // or negative is no quote.
    const bool usable = std::isfinite(r.LastPrice) && r.LastPrice >= 0 && r.UpdateMillisec >= 0 &&
                        r.UpdateMillisec <= kMaxMillisecond && readUpdateTime(text(r.UpdateTime), t);
    if (!usable || !isTradingTime(m, text(r.TradingDay), std::to_string(t))) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG,
               boost::format("ERROR    exchange: %1%, instrument: %2%, exchangeIns: %3%, market: %4%") % r.ExchangeID %
                   r.InstrumentID % r.ExchangeInstID % m);
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG,
               boost::format("ERROR    invalid time data Err: time %1%-%2%") % r.TradingDay % r.UpdateTime);
        return;
    }
    boost::asio::post(m_workerLoop, [this, record, t] { doHandleData(record, t); });
}

void V8tFutureVss::doHandleData(const KsDepthRecordPtr& record, int64_t t) {
    const ks::CThostFtdcDepthMarketDataField& r = *record;
    const std::string code = text(r.ExchangeInstID);
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("handle data %1%") % code);
    boost::shared_ptr<CVssManager> manager = m_manager.lock();
    if (!manager || manager->isUnsubscribed(code)) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("not need %1%") % code);
        return;
    }
    int d = 0;
    if (r.TradingDay[0] == '\0' || !utils::parseDecimalInt(text(r.TradingDay), d))
        d = utils::secondsToDate(utils::currentSeconds());
    int64_t ts = utils::timeToMilliseconds(d, static_cast<int>(t)) + r.UpdateMillisec;
    if (t > kNightAfter) ts -= kMsPerDay;
    {
        boost::unique_lock<boost::shared_mutex> lock(m_cacheLock);
        if (m_nTradeDate == 0) m_nTradeDate = d;
        if (d > m_nTradeDate) {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("date Changed %1%, %2%") % m_nTradeDate % d);
            m_nTradeDate = d;
        }
        auto it = m_cache.find(code);
        // Only a newer record replaces the cached one; an equal time is a repeat.
        if (it != m_cache.end() && it->second.timestamp >= ts) {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
                   boost::format("wrong data time, old = %1%, new = %2%") % it->second.timestamp % ts);
            return;
        }
        m_cache[code] = CacheEntry{r, ts};
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("insert into cache, %1%, %2%") % code % ts);
    }
    publishData(record);
}

bson::BSONObj V8tFutureVss::quoteMessage(const std::string& market, const std::string& code,
                                         const zavodurez::CPriceData& q) {
    bson::BSONObjBuilder b;
    b.append("F", BSON("M" << market << "S" << code << "I" << static_cast<int>(META_FULL) << "P" << 0LL));
    bson::BSONObjBuilder c(b.subobjStart("C"));
    bson::BSONObjBuilder data(c.subobjStart("data"));
    q.appendElementsWithNoTypeIdWithBson(data);
    data.done();
    c.done();
    return b.obj();
}

void V8tFutureVss::publishData(const KsDepthRecordPtr& record) {
    boost::shared_ptr<CVssManager> manager = m_manager.lock();
    if (!manager) return;
    zavodurez::CPriceData q;
    fillPriceData(*record, q);
    manager->postData(quoteMessage(text(record->ExchangeID), text(record->ExchangeInstID), q), CVssManager::kQuoteKind);
}

void V8tFutureVss::replyOrderBookSide(const ks::CThostFtdcDepthMarketDataField& r, int64_t timestamp,
                                      const std::string& market, long long seq, const net::NetConnectionPtr& conn,
                                      int kind) {
    // The first source's answer reads the code and the five levels; the code is the local one.
    CThostFtdcDepthMarketDataField levels = mdapi::emptyDepth();
    mdapi::copyField(levels.InstrumentID, text(r.ExchangeInstID));
#define KS_LEVEL(n)                          \
    levels.BidPrice##n = r.BidPrice##n;      \
    levels.BidVolume##n = r.BidVolume##n;    \
    levels.AskPrice##n = r.AskPrice##n;      \
    levels.AskVolume##n = r.AskVolume##n;
    KS_LEVEL(1) KS_LEVEL(2) KS_LEVEL(3) KS_LEVEL(4) KS_LEVEL(5)
#undef KS_LEVEL
    fuvss::replyOrderBookSide(levels, *this, market, timestamp, seq, conn, kind);
}

void V8tFutureVss::fillPriceData(const ks::CThostFtdcDepthMarketDataField& r, zavodurez::CPriceData& q) const {
    q.m_strTradingDay = text(r.TradingDay);
    // The local code: the quote adaptor derives the change from the code information of this
    // one, and a vendor's form of it is listed nowhere.
    q.m_strInstrumentID = text(r.ExchangeInstID);
    q.m_strExchangeID = text(r.ExchangeID);
    q.m_strExchangeInstID = text(r.ExchangeInstID);
    q.m_dLastPrice = r.LastPrice;
    q.m_dPreSettlementPrice = r.PreSettlementPrice;
    q.m_dPreClosePrice = r.PreClosePrice;
    q.m_dPreOpenInterest = r.PreOpenInterest;
    q.m_dOpenPrice = r.OpenPrice;
    q.m_dHighestPrice = r.HighestPrice;
    q.m_dLowestPrice = r.LowestPrice;
    q.m_nVolume = r.Volume;
    q.m_dTurnover = r.Turnover;
    q.m_dOpenInterest = r.OpenInterest;
    q.m_dClosePrice = r.ClosePrice;
    q.m_dSettlementPrice = r.SettlementPrice;
    q.m_dUpperLimitPrice = r.UpperLimitPrice;
    q.m_dLowerLimitPrice = r.LowerLimitPrice;
    q.m_dPreDelta = r.PreDelta;
    q.m_dCurrDelta = r.CurrDelta;
    q.m_strUpdateTime = text(r.UpdateTime);
    q.m_nUpdateMillisec = r.UpdateMillisec;
#define KS_LEVEL(n)                           \
    q.m_dBidPrice##n = r.BidPrice##n;         \
    q.m_nBidVolume##n = r.BidVolume##n;       \
    q.m_dAskPrice##n = r.AskPrice##n;         \
    q.m_nAskVolume##n = r.AskVolume##n;
    KS_LEVEL(1) KS_LEVEL(2) KS_LEVEL(3) KS_LEVEL(4) KS_LEVEL(5)
#undef KS_LEVEL
    boost::shared_ptr<se::DataCenter> center = dataCenter();
    std::string market;
    if (!q.m_strExchangeID.empty()) {
        market = pricewell::exchangeToMarket(q.m_strExchangeID);
    } else {
        market = center->getMarketCodeFromStockCode(q.m_strExchangeInstID);
        q.m_strExchangeID = pricewell::marketToExchange(market);
    }
    const se::RPCStockCodeInfo info =
        center->getStockCodeInfo(market, center->getStockCodeInVobl(market, q.m_strExchangeInstID));
    q.m_strInstrumentName = info.name;
    // An instrument the data centre does not list has no previous close: no change.
    if (info.preClose == zavodurez::INVALID_DOUBLE) {
        q.m_dPriceChange = 0;
        q.m_dChangeRatio = 0;
        return;
    }
    q.m_dPriceChange = q.m_dLastPrice - info.preClose;
    q.m_dChangeRatio = std::fabs(info.preClose) < kRatioZero ? 0 : q.m_dPriceChange / info.preClose;
}

}  // namespace v8tfuvss
}  // namespace mdquoter
