// The record path of the futures source: the checks on the API's thread, the cache step on the
// worker loop, the quote records, publishing and the combination quotes.
#include <cctype>
#include <cmath>
#include <cstring>

#include <boost/asio/post.hpp>

#include "Pricewell/MarketCodes.h"
#include "Pricewell/VssManager.h"
#include "Pricewell/fuvss/FutureVss.h"
#include "feedline/DataCenter.h"
#include "mdapi/DepthText.h"
#include "recstore/RecordConstants.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/DecimalText.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"

namespace mdquoter {
namespace fuvss {

namespace {
// A settlement price holds only from 14:59:00 to 20:55:00.
const int64_t kSettlementFrom = 145900;
const int64_t kSettlementTo = 205500;
// Night records carry the next trading day: from 16:00:01 they go back a calendar day.
const int64_t kNightFrom = 160001;
const int64_t kNightTo = 235959;
const int64_t kMsPerDay = utils::kSecondsPerDay * 1000;
const double kRatioZero = 1e-6;
const int kMaxMillisecond = 999;
const int kDateDigits = 8;
const char* const kMarketZF = "ZF";
const char* const kMarketSF = "SF";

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

bool isDigits(const std::string& t) {
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}
}  // namespace

std::string FutureVss::unusableReason(const CThostFtdcDepthMarketDataField& r) {
    const double last = r.LastPrice;
    if (!std::isfinite(last) || last < 0) return "last price " + std::to_string(last);
    if (last == zavodurez::INVALID_DOUBLE) return "no last price";
    const double prices[] = {r.PreSettlementPrice, r.PreClosePrice, r.OpenPrice, r.HighestPrice, r.LowestPrice,
                             r.ClosePrice, r.SettlementPrice, r.UpperLimitPrice, r.LowerLimitPrice, r.Turnover,
                             r.OpenInterest, r.PreOpenInterest, r.BidPrice1, r.BidPrice2, r.BidPrice3, r.BidPrice4,
                             r.BidPrice5, r.AskPrice1, r.AskPrice2, r.AskPrice3, r.AskPrice4, r.AskPrice5};
    for (double p : prices)
        if (std::isnan(p) || p < 0) return "a price or amount that is negative or not a number";
    int64_t t = 0;
    if (!readUpdateTime(text(r.UpdateTime), t)) return "update time \"" + text(r.UpdateTime) + "\"";
    if (r.UpdateMillisec < 0 || r.UpdateMillisec > kMaxMillisecond) return "update milliseconds out of range";
    const std::string day = text(r.TradingDay);
    if (!day.empty() && (day.size() != kDateDigits || !isDigits(day))) return "trading day \"" + day + "\"";
    if (r.Volume < 0) return "negative volume";
    return std::string();
}

void FutureVss::noteDrop(std::atomic<uint64_t>& counter, const char* kind, int level, const std::string& line) {
    const uint64_t n = ++counter;
    {
        std::lock_guard<std::mutex> lock(m_counterMutex);
        if (!m_linedThisPeriod.insert(kind).second) return;
    }
    YV_LOG(m_logger.c_str(), level, boost::format("%1% (%2% %3% so far)") % line % n % kind);
}

void FutureVss::armSummary() {
    if (!m_summary) m_summary.reset(new boost::asio::steady_timer(m_workerLoop));
    m_summary->expires_after(std::chrono::seconds(kSummarySeconds));
    m_summary->async_wait([this](const boost::system::error_code& ec) {
        if (ec) return;
        const Counts now = counts();
        Counts before;
        {
            std::lock_guard<std::mutex> lock(m_counterMutex);
            before = m_reported;
            m_reported = now;
            m_linedThisPeriod.clear();
        }
        if (now.received != before.received)
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
                   boost::format("%1%: depth records in %2% s: %3% received, %4% published; dropped %5% unusable, "
                                 "%6% out of trade time, %7% not wanted, %8% older, %9% repeated") %
                       m_strName % kSummarySeconds % (now.received - before.received) %
                       (now.published - before.published) % (now.unusable - before.unusable) %
                       (now.outOfTime - before.outOfTime) % (now.unwanted - before.unwanted) % (now.stale - before.stale) %
                       (now.repeated - before.repeated));
        armSummary();
    });
}

FutureVss::Counts FutureVss::counts() const {
    Counts c;
    c.received = m_nReceived.load();
    c.published = m_nPublished.load();
    c.unusable = m_nUnusable.load();
    c.outOfTime = m_nOutOfTime.load();
    c.unwanted = m_nUnwanted.load();
    c.stale = m_nStale.load();
    c.repeated = m_nRepeated.load();
    return c;
}

void FutureVss::handleVdeRawData(const DepthRecordPtr& record) {
    if (!record) return;
    ++m_nReceived;
    CThostFtdcDepthMarketDataField& r = *record;
    const std::string why = unusableReason(r);
    if (!why.empty())
        return noteDrop(m_nUnusable, "unusable", utils::LOG_LEVEL_WARN,
                        "dropped a depth record of " + text(r.InstrumentID) + ": " + why);
    int64_t t = 0;
    readUpdateTime(text(r.UpdateTime), t);
    if (t < kSettlementFrom || t > kSettlementTo) r.SettlementPrice = zavodurez::INVALID_DOUBLE;
    boost::shared_ptr<se::DataCenter> center = dataCenter();
    std::string m = center->getMarketCodeFromStockCode(text(r.InstrumentID));
    if (r.TradingDay[0] == '\0' || m == kMarketZF) {
        if (m == kMarketZF) m = kMarketSF;
        mdapi::copyField(r.TradingDay, std::to_string(utils::millisecondsToDate(center->getLatestTradeDate(m))));
    }
    for (char& ch : m) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // The time as the number HHMMSS, not the text "HH:MM:SS".
    if (m_nIsFilter.load() == 1 && !isTradingTime(m, text(r.TradingDay), std::to_string(t)))
        return noteDrop(m_nOutOfTime, "out of trade time", utils::LOG_LEVEL_INFO,
                        (boost::format("ERROR    invalid time data Err: time %1%-%2%") % r.TradingDay % r.UpdateTime).str());
    boost::asio::post(m_workerLoop, [this, record, t] { doHandleData(record, t); });
}

void FutureVss::doHandleData(const DepthRecordPtr& record, int64_t t) {
    const CThostFtdcDepthMarketDataField& r = *record;
    const std::string code = text(r.InstrumentID);
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("handle data %1%") % code);
    boost::shared_ptr<CVssManager> manager = m_manager.lock();
    if (!mirrorMgr() && (!manager || manager->isUnsubscribed(code)))
        return noteDrop(m_nUnwanted, "not wanted", utils::LOG_LEVEL_INFO, "not need " + code);
    int d = 0;
    if (r.TradingDay[0] == '\0' || !utils::parseDecimalInt(text(r.TradingDay), d))
        d = utils::secondsToDate(utils::currentSeconds());
    int64_t ts = utils::timeToMilliseconds(d, static_cast<int>(t)) + r.UpdateMillisec;
    if (kNightFrom <= t && t <= kNightTo) ts -= kMsPerDay;
    {
        boost::unique_lock<boost::shared_mutex> lock(m_cacheLock);
        if (m_nTradeDate == 0) m_nTradeDate = d;
        if (d > m_nTradeDate) {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("date Changed %1%, %2%") % m_nTradeDate % d);
            m_nTradeDate = d;
        }
        auto it = m_cache.find(code);
        if (it != m_cache.end()) {
            const int64_t c = it->second.timestamp;
            if (ts < c) {
                lock.unlock();
                return noteDrop(m_nStale, "older", utils::LOG_LEVEL_INFO,
                                (boost::format("wrong data time, old = %1%, new = %2%") % c % ts).str());
            }
            if (ts == c && it->second.record.LastPrice == r.LastPrice &&
                it->second.record.SettlementPrice == r.SettlementPrice) {
                ++m_nRepeated;
                return;
            }
        }
        m_cache[code] = CacheEntry{r, ts};
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("insert into cache, %1%, %2%") % code % ts);
    }
    publishData(record);
}

bson::BSONObj FutureVss::quoteMessage(const std::string& market, const std::string& code,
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

void FutureVss::feedMirror(const zavodurez::CPriceData& q) {
    if (IMirrorMgrPtr mirror = mirrorMgr())
        mirror->onRealQuote(q.m_strExchangeID, q.m_strInstrumentID, zavodurez::CPriceDataPtr(new zavodurez::CPriceData(q)));
}

void FutureVss::postQuoteTo(const std::string& market, const std::string& code, const zavodurez::CPriceData& q,
                            long long seq, const net::NetConnectionPtr& conn, bool mirror) {
    if (mirror) feedMirror(q);
    sendReply(quoteMessage(market, code, q), seq, conn);
}

void FutureVss::publishData(const DepthRecordPtr& record) {
    const CThostFtdcDepthMarketDataField& r = *record;
    boost::shared_ptr<CVssManager> manager = m_manager.lock();
    if (!manager) return;
    {
        boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
        auto combos = m_combinations.find(text(r.InstrumentID));
        if (combos != m_combinations.end()) {
            for (const std::string& n : combos->second) {
                std::string leg1, leg2;
                splitCombination(n, leg1, leg2);
                auto a = m_cache.find(leg1), b = m_cache.find(leg2);
                if (a == m_cache.end() || b == m_cache.end()) continue;
                zavodurez::CPriceData q;
                buildCombinationQuote(a->second.record, b->second.record, n, q);
                manager->postData(quoteMessage(text(a->second.record.ExchangeID), n, q), CVssManager::kQuoteKind);
            }
        }
    }
    zavodurez::CPriceData q;
    fillPriceData(r, q);
    feedMirror(q);
    manager->postData(quoteMessage(text(r.ExchangeID), text(r.InstrumentID), q), CVssManager::kQuoteKind);
    ++m_nPublished;
}

void FutureVss::fillPriceData(const CThostFtdcDepthMarketDataField& r, zavodurez::CPriceData& q) const {
    q.m_strTradingDay = text(r.TradingDay);
    q.m_strInstrumentID = text(r.InstrumentID);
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
    const double bids[] = {r.BidPrice1, r.BidPrice2, r.BidPrice3, r.BidPrice4, r.BidPrice5};
    const double asks[] = {r.AskPrice1, r.AskPrice2, r.AskPrice3, r.AskPrice4, r.AskPrice5};
    const int bidVols[] = {r.BidVolume1, r.BidVolume2, r.BidVolume3, r.BidVolume4, r.BidVolume5};
    const int askVols[] = {r.AskVolume1, r.AskVolume2, r.AskVolume3, r.AskVolume4, r.AskVolume5};
    double* qb[] = {&q.m_dBidPrice1, &q.m_dBidPrice2, &q.m_dBidPrice3, &q.m_dBidPrice4, &q.m_dBidPrice5};
    double* qa[] = {&q.m_dAskPrice1, &q.m_dAskPrice2, &q.m_dAskPrice3, &q.m_dAskPrice4, &q.m_dAskPrice5};
    int* qbv[] = {&q.m_nBidVolume1, &q.m_nBidVolume2, &q.m_nBidVolume3, &q.m_nBidVolume4, &q.m_nBidVolume5};
    int* qav[] = {&q.m_nAskVolume1, &q.m_nAskVolume2, &q.m_nAskVolume3, &q.m_nAskVolume4, &q.m_nAskVolume5};
    for (int i = 0; i < 5; ++i) {
        *qb[i] = bids[i];
        *qa[i] = asks[i];
        *qbv[i] = bidVols[i];
        *qav[i] = askVols[i];
    }
    boost::shared_ptr<se::DataCenter> center = dataCenter();
    std::string market;
    if (!q.m_strExchangeID.empty()) {
        market = pricewell::exchangeToMarket(q.m_strExchangeID);
    } else {
        market = center->getMarketCodeFromStockCode(q.m_strInstrumentID);
        q.m_strExchangeID = pricewell::marketToExchange(market);
    }
    const se::RPCStockCodeInfo info =
        center->getStockCodeInfo(market, center->getStockCodeInVobl(market, q.m_strInstrumentID));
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

void FutureVss::buildCombinationQuote(const CThostFtdcDepthMarketDataField& leg1,
                                      const CThostFtdcDepthMarketDataField& leg2, const std::string& code,
                                      zavodurez::CPriceData& out) const {
    CThostFtdcDepthMarketDataField c = leg1;
    // The market step of the combination reads leg 1's market with the combination's code.
    if (c.ExchangeID[0] == '\0')
        mdapi::copyField(c.ExchangeID, pricewell::marketToExchange(dataCenter()->getMarketCodeFromStockCode(text(leg1.InstrumentID))));
    mdapi::copyField(c.InstrumentID, code);
    mdapi::copyField(c.ExchangeInstID, code);
    c.LastPrice = leg1.LastPrice - leg2.LastPrice;
    c.BidPrice1 = leg1.BidPrice1 - leg2.AskPrice1;
    c.BidVolume1 = std::min(leg2.AskVolume1, leg1.BidVolume1);
    c.AskPrice1 = leg1.AskPrice1 - leg2.BidPrice1;
    c.AskVolume1 = std::min(leg2.BidVolume1, leg1.AskVolume1);
    fillPriceData(c, out);
    // A code longer than the record's field stays whole.
    out.m_strInstrumentID = out.m_strExchangeInstID = code;
}

}  // namespace fuvss
}  // namespace mdquoter
