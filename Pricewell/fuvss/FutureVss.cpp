// The futures source: settings, connections, time windows, subscriptions, replies and the
// clients' notices. The record path is in FutureVssRecords.cpp.
#include "Pricewell/fuvss/FutureVss.h"

#include <cmath>
#include <future>
#include <limits>

#include <boost/asio/post.hpp>

#include "Pricewell/MarketCodes.h"
#include "Pricewell/VssManager.h"
#include "toolbox/Clock.h"
#include "toolbox/Configuration.h"
#include "toolbox/DateTime.h"
#include "toolbox/DecimalText.h"
#include "toolbox/LogCenter.h"
#include "wirelay/NetConnection.h"
#include "toolbox/StringUtil.h"

namespace mdquoter {
namespace fuvss {

namespace {
const char* const kIntervalSection = "validTimeInterval";
const char* const kCombinationMark = "&";
// The windows without a configured one: 00:00:00-02:40:00, 08:50:00-16:00:00, 20:50:00-23:59:59.
const int kDefaultStarts[] = {0, 85000, 205000};
const int kDefaultEnds[] = {24000, 160000, 235959};
const int64_t kTimeOfDay = 1000000;
// Below these a bid-side time is written as a 32-bit integer, then as a double.
const int64_t kBookTimeAsInt = int64_t(1) << 30;
const int64_t kBookTimeAsDouble = int64_t(1) << 40;

bool isCombination(const std::string& code) { return code.find(kCombinationMark) != std::string::npos; }

// An open interest as a 32-bit count; one not given (the unset marker) or out of range is 0.
int openInterestCount(double v) {
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<int>::max() ? static_cast<int>(v) : 0;
}
}  // namespace

FutureVss::FutureVss(const std::string& name) : VssModule(name) {
    m_strSection = "fuvss";
    m_markets = {"DF", "ZF", "SF", "IF"};
}

FutureVss::~FutureVss() { shutdown(); }

void FutureVss::readFilterSetting() { m_nIsFilter.store(m_config ? m_config->readInt("setting", "isFilter", 1) : 1); }

bool FutureVss::onInit() {
    const utils::Configuration empty;
    const utils::Configuration& c = m_config ? *m_config : empty;
    m_nArbitrage = c.readInt("arbitrage", "start", 0);
    m_repeatedTimes = c.readInt(kIntervalSection, "repeatedTime", 5);
    m_sleepTime = c.readInt(kIntervalSection, "sleepTime", 60);
    readFilterSetting();
    m_vecStartTime.clear();
    m_vecEndTime.clear();
    const std::string startText = c.read(kIntervalSection, "startTime");
    const std::string endText = c.read(kIntervalSection, "endTime");
    const std::vector<std::string> starts = utils::splitString(startText, "|");
    const std::vector<std::string> ends = utils::splitString(endText, "|");
    for (std::size_t i = 0; i < starts.size(); ++i) {
        int s = 0, e = 0;
        if (!utils::parseDecimalInt(starts[i], s)) continue;
        m_vecStartTime.push_back(s);
        if (i >= ends.size() || !utils::parseDecimalInt(ends[i], e)) continue;
        m_vecEndTime.push_back(e);
    }
    if (m_vecStartTime.empty()) {
        m_vecStartTime.assign(std::begin(kDefaultStarts), std::end(kDefaultStarts));
        m_vecEndTime.assign(std::begin(kDefaultEnds), std::end(kDefaultEnds));
    }
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
           boost::format("startTime: %1%. endTime: %2%. m_repeatedTimes: %3%. m_sleepTime: %4%. m_vecStartTime.size(): %5%") %
               startText % endText % m_repeatedTimes % m_sleepTime % m_vecStartTime.size());
    VssModule::onInit();
    {
        // A start before the checker's first pass already knows the window.
        std::lock_guard<std::mutex> lock(m_flagMutex);
        m_bInWindow = isInTimeInterval();
    }
    armSummary();
    return true;
}

void FutureVss::shutdown() {
    // The main loop's thread has ended: what was posted to it (stops of replaced clients) runs here.
    m_mainLoop.restart();
    m_mainLoop.poll();
    for (const FutureClientPtr& c : clients()) c->stop();
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        m_vssClientPool.clear();
    }
    VssModule::shutdown();
    m_summary.reset();
}

std::vector<FutureClientPtr> FutureVss::clients() const {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    return m_vssClientPool;
}

void FutureVss::reloadVde(const std::vector<CTPConnInfo>& infos) {
    boost::asio::post(m_mainLoop, [this, infos] { do_reloadAllVde(infos); });
}

void FutureVss::do_reloadAllVde(const std::vector<CTPConnInfo>& infos) {
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("start reload vde"));
    readFilterSetting();
    for (const FutureClientPtr& c : clients()) boost::asio::post(m_mainLoop, [c] { c->stop(); });
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        m_vssClientPool.clear();
        m_connections.clear();
    }
    if (!infos.empty() && !infos.front().addrs.empty()) {
        {
            std::lock_guard<std::mutex> lock(m_clientMutex);
            m_connections = infos;
        }
        createClients();
        startVde();
        if (mirrorMgr()) initMirror();
    } else {
        std::lock_guard<std::mutex> lock(m_flagMutex);
        m_bStarted = false;
    }
}

void FutureVss::createClients() {
    m_nStatus.store(STATUS_NONE);
    std::vector<CTPConnInfo> connections;
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        connections = m_connections;
    }
    std::vector<FutureClientPtr> pool;
    for (const CTPConnInfo& info : connections) {
        FutureClientPtr c(new FutureClient(m_logger, m_config));
        c->setDataCallback([this](const DepthRecordPtr& r) { handleVdeRawData(r); });
        c->init(info, this);
        c->setPlatformId(platformId());
        pool.push_back(c);
    }
    std::lock_guard<std::mutex> lock(m_clientMutex);
    m_vssClientPool = pool;
}

void FutureVss::startVde() {
    {
        std::lock_guard<std::mutex> lock(m_flagMutex);
        m_bStarted = true;
        if (!m_bInWindow) return;
    }
    for (const FutureClientPtr& c : clients()) {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, "%s : about to start.", c->connection().name.c_str());
        boost::asio::post(m_mainLoop, [c] { c->start(); });
    }
}

bool FutureVss::isInTimeInterval() const {
    const int now = static_cast<int>(utils::secondsToTime(utils::currentSeconds()) % kTimeOfDay);
    if (m_vecStartTime.empty() || m_vecStartTime.size() != m_vecEndTime.size()) return true;
    for (std::size_t i = 0; i < m_vecStartTime.size(); ++i)
        if (m_vecStartTime[i] <= now && now <= m_vecEndTime[i]) return true;
    return false;
}

void FutureVss::checkPass() {
    bool inWindow = false, started = false;
    {
        std::lock_guard<std::mutex> lock(m_flagMutex);
        m_bInWindow = inWindow = isInTimeInterval();
        started = m_bStarted;
    }
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("InTimeInterval: %1%") % (inWindow ? "true" : "false"));
    if (started && inWindow) {
        if (m_nStartsMade < m_repeatedTimes) {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
                   boost::format("vss: %1%. func:%2% : startVde from checker. m_vssClientPool.size():%3%") % m_strName %
                       __func__ % clients().size());
            startVde();
            ++m_nStartsMade;
            m_nStopsMade = 0;
        }
    } else if (!inWindow && m_nStopsMade < m_repeatedTimes) {
        for (const FutureClientPtr& c : clients()) {
            YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "%s : stop from checker.", c->connection().name.c_str());
            boost::asio::post(m_mainLoop, [c] { c->stop(); });
        }
        ++m_nStopsMade;
        m_nStartsMade = 0;
    }
}

void FutureVss::checkIsInTimeInterval() {
    do {
        checkPass();
    } while (sleepUnlessStopped(m_sleepTime));
}

void FutureVss::sendReply(const bson::BSONObj& reply, long long seq, const net::NetConnectionPtr& conn) {
    if (boost::shared_ptr<CVssManager> m = m_manager.lock()) m->sendReply(reply, seq, conn);
}

void FutureVss::updateStatus(int status) {
    m_nStatus.store(status);
    if (boost::shared_ptr<CVssManager> m = m_manager.lock()) m->updateStatus(status);
}

bson::BSONObj FutureVss::subscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) {
    const std::string market = pricewell::stringField(params, "market");
    const std::string stock = pricewell::stringField(params, "stock");
    const bson::BSONElement meta = params["metaId"];
    // A meta id that is not a 32-bit integer asks for no answer.
    const int metaId = meta.type() == bson::NumberInt ? meta.numberInt() : 0;
    const int pid = platformId();
    if (conn)
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("[sub]client sub %1%, %2%, %3%") % market % stock % pid);
    const bool combination = m_nArbitrage == 1 && isCombination(stock);
    std::string leg1, leg2;
    if (combination) {
        splitCombination(stock, leg1, leg2);
        boost::unique_lock<boost::shared_mutex> lock(m_cacheLock);
        m_combinations[leg1].insert(stock);
        m_combinations[leg2].insert(stock);
    }
    {
        boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
        auto it = m_cache.find(stock);
        if (it == m_cache.end() && !isCombination(stock)) {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("[sub]client sub %1%, %2%, %3%") % market % stock % pid);
        } else {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
                   boost::format("[sub]client sub %1%, %2% has data, %3%") % market % stock % pid);
            const bool have = it != m_cache.end();
            if (metaId == META_COMPACT && have) {
                replyCompactQuote(it->second.record, it->second.timestamp, market, seq, conn);
            } else if ((metaId == META_BID_SIDE || metaId == META_ASK_SIDE) && have) {
                replyOrderBookSide(it->second.record, *this, market, it->second.timestamp, seq, conn, metaId);
            } else if (metaId == META_FULL && !combination && have) {
                replyFullQuote(it->second.record, market, seq, conn);
            } else if (metaId == META_FULL && combination) {
                auto a = m_cache.find(leg1), b = m_cache.find(leg2);
                if (a != m_cache.end() && b != m_cache.end())
                    replyCombinationQuote(a->second.record, b->second.record, stock, market, seq, conn);
            }
        }
    }
    const std::vector<FutureClientPtr> pool = clients();
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
           boost::format("[sub]subscribe from futureclient, size = %1%, pid = %2%, codesize = %3%") % pool.size() % pid % 1);
    const std::vector<std::string> codes = {stock};
    for (const FutureClientPtr& c : pool) boost::asio::post(m_mainLoop, [c, codes] { c->subscribe(codes); });
    return bson::BSONObj();
}

bson::BSONObj FutureVss::unsubscribe(const bson::BSONObj& params, long long, const net::NetConnectionPtr& conn) {
    const std::string stock = pricewell::stringField(params, "stock");
    const int pid = platformId();
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
           boost::format("[sub]client unsub %1%, %2% %3%") % stock % (conn ? conn->peerAddress() : std::string()) % pid);
    boost::shared_ptr<CVssManager> m = m_manager.lock();
    // Kept while any client still subscribes it (a combination code: each of its legs too).
    const bool unwanted = !m || m->isUnsubscribed(stock);
    std::string leg1, leg2;
    if (isCombination(stock)) splitCombination(stock, leg1, leg2);
    if (unwanted) {
        boost::unique_lock<boost::shared_mutex> lock(m_cacheLock);
        if (m_cache.erase(stock))
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("remove lastdata %1% %2%") % stock % pid);
        if (isCombination(stock)) {
            for (const std::string* leg : {&leg1, &leg2})
                if ((!m || m->isUnsubscribed(*leg)) && m_cache.erase(*leg))
                    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("remove lastdata %1%") % *leg);
            for (const std::string* leg : {&leg1, &leg2}) {
                auto it = m_combinations.find(*leg);
                if (it != m_combinations.end()) it->second.erase(stock);
            }
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("unsubscribe %1%") % stock);
        }
    }
    const std::vector<std::string> codes = {stock};
    for (const FutureClientPtr& c : clients()) boost::asio::post(m_mainLoop, [c, codes] { c->unsubscribe(codes); });
    return bson::BSONObj();
}

void FutureVss::replyCompactQuote(const CThostFtdcDepthMarketDataField& r, int64_t timestamp, const std::string& market,
                                  long long seq, const net::NetConnectionPtr& conn) {
    bson::BSONObjBuilder b;
    b.append("F", BSON("M" << market << "S" << r.InstrumentID << "I" << static_cast<int>(META_COMPACT) << "P" << 0LL));
    bson::BSONObjBuilder c(b.subobjStart("C"));
    c.append("G", static_cast<long long>(timestamp));
    c.append("Q", countSubscription(META_COMPACT, r.InstrumentID));
    c.append("0", r.LastPrice);
    c.append("1", static_cast<long long>(r.Volume));
    c.append("2", r.Turnover);
    c.append("3", openInterestCount(r.OpenInterest));
    c.append("4", 0.0);
    c.append("5", 0LL);
    c.append("6", 0.0);
    c.append("7", 0LL);
    c.append("8", r.OpenPrice);
    c.append("9", r.HighestPrice);
    c.append("a", r.LowestPrice);
    c.append("b", r.SettlementPrice);
    c.append("c", r.PreClosePrice);
    c.done();
    sendReply(b.obj(), seq, conn);
}

void replyOrderBookSide(const CThostFtdcDepthMarketDataField& r, VssModule& module, const std::string& market,
                        int64_t timestamp, long long seq, const net::NetConnectionPtr& conn, int kind) {
    const bool bid = kind == FutureVss::META_BID_SIDE;
    const double prices[] = {bid ? r.BidPrice1 : r.AskPrice1, bid ? r.BidPrice2 : r.AskPrice2,
                             bid ? r.BidPrice3 : r.AskPrice3, bid ? r.BidPrice4 : r.AskPrice4,
                             bid ? r.BidPrice5 : r.AskPrice5};
    const int volumes[] = {bid ? r.BidVolume1 : r.AskVolume1, bid ? r.BidVolume2 : r.AskVolume2,
                           bid ? r.BidVolume3 : r.AskVolume3, bid ? r.BidVolume4 : r.AskVolume4,
                           bid ? r.BidVolume5 : r.AskVolume5};
    bson::BSONObjBuilder b;
    b.append("F", BSON("M" << market << "S" << r.InstrumentID << "I" << kind << "P" << 0LL));
    bson::BSONObjBuilder c(b.subobjStart("C"));
    // The bid side writes its time by size, as its readers expect.
    if (!bid || timestamp >= kBookTimeAsDouble)
        c.append("G", static_cast<long long>(timestamp));
    else if (timestamp >= kBookTimeAsInt)
        c.append("G", static_cast<double>(timestamp));
    else
        c.append("G", static_cast<int>(timestamp));
    c.append("Q", module.countSubscription(kind, r.InstrumentID));
    bson::BSONArrayBuilder p(c.subarrayStart("0"));
    for (double v : prices) p.append(v);
    p.done();
    bson::BSONArrayBuilder v(c.subarrayStart("1"));
    for (int n : volumes) v.append(n);
    v.done();
    c.done();
    if (boost::shared_ptr<CVssManager> m = module.m_manager.lock()) m->sendReply(b.obj(), seq, conn);
}

void FutureVss::replyFullQuote(const CThostFtdcDepthMarketDataField& record, const std::string& market, long long seq,
                               const net::NetConnectionPtr& conn) {
    zavodurez::CPriceData q;
    fillPriceData(record, q);
    postQuoteTo(market, record.InstrumentID, q, seq, conn, true);
}

void FutureVss::replyCombinationQuote(const CThostFtdcDepthMarketDataField& leg1,
                                      const CThostFtdcDepthMarketDataField& leg2, const std::string& code,
                                      const std::string& market, long long seq, const net::NetConnectionPtr& conn) {
    zavodurez::CPriceData q;
    buildCombinationQuote(leg1, leg2, code, q);
    postQuoteTo(market, code, q, seq, conn, true);
}

void FutureVss::onClientLogin(const CTPConnInfo&) {
    boost::asio::post(m_workerLoop, [this] { updateStatus(STATUS_LOGGED_IN); });
}

void FutureVss::onClientDisconnected(const CTPConnInfo&) {
    boost::asio::post(m_workerLoop, [this] {
        for (const FutureClientPtr& c : clients())
            if (c->loggedIn()) return;
        updateStatus(STATUS_NONE);
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN, boost::format("disconnected with all future, reconnecting..."));
    });
}

std::vector<std::string> FutureVss::getSubscribedCodes() const {
    boost::shared_ptr<CVssManager> m = m_manager.lock();
    return m ? m->getSubscriptionList() : std::vector<std::string>();
}

int FutureVss::tradeDate() const {
    boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
    return m_nTradeDate;
}

bool FutureVss::cached(const std::string& code) const {
    boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
    return m_cache.count(code) > 0;
}

std::set<std::string> FutureVss::combinationsOf(const std::string& leg) const {
    boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
    auto it = m_combinations.find(leg);
    return it == m_combinations.end() ? std::set<std::string>() : it->second;
}

void FutureVss::drainWorker() {
    std::promise<void> done;
    boost::asio::post(m_workerLoop, [&done] { done.set_value(); });
    done.get_future().wait();
}

void FutureVss::drainMain() {
    std::promise<void> done;
    boost::asio::post(m_mainLoop, [&done] { done.set_value(); });
    done.get_future().wait();
}

}  // namespace fuvss
}  // namespace mdquoter
