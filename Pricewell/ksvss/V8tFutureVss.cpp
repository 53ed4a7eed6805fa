// The second futures source: settings, connections, time windows, subscriptions, replies and
// the clients' notices. The record path is in V8tFutureVssRecords.cpp.
#include "Pricewell/ksvss/V8tFutureVss.h"

#include <cmath>
#include <future>
#include <limits>

#include <boost/asio/post.hpp>

#include "Pricewell/MarketCodes.h"
#include "Pricewell/VssManager.h"
#include "feedline/DataCenter.h"
#include "toolbox/Clock.h"
#include "toolbox/Configuration.h"
#include "toolbox/DateTime.h"
#include "toolbox/DecimalText.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"
#include "wirelay/NetConnection.h"

namespace mdquoter {
namespace v8tfuvss {

namespace ks = KingstarAPI;

namespace {
const char* const kIntervalSection = "validTimeInterval";
const char* const kCombinationMark = "&";
// Markets whose codes carry a "1" more at the vendor.
const char* const kConvertedMarkets[] = {"SZ", "CZCE"};
// The vendor inserts its "1" after this many characters of a code, and of each leg of a
// combination ("<3-letter prefix> <leg>&<leg>").
const std::size_t kPlainHead = 2;
const std::size_t kComboHead = 6;
const std::size_t kComboLeg = 6;
// The windows without a configured one: 00:00:00-02:40:00, 08:50:00-16:00:00, 20:50:00-23:59:59.
const int kDefaultStarts[] = {0, 85000, 205000};
const int kDefaultEnds[] = {24000, 160000, 235959};
const int64_t kTimeOfDay = 1000000;

bool isCombination(const std::string& code) { return code.find(kCombinationMark) != std::string::npos; }

// An open interest as a 32-bit count; one not given (the unset marker) or out of range is 0.
int openInterestCount(double v) {
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<int>::max() ? static_cast<int>(v) : 0;
}
}  // namespace

V8tFutureVss::V8tFutureVss(const std::string& name) : VssModule(name) { m_strSection = "fuvss"; }

V8tFutureVss::~V8tFutureVss() { shutdown(); }

std::string V8tFutureVss::toVendorCode(const std::string& code) {
    if (!isCombination(code)) return code.size() > kPlainHead + 1 ? code.substr(0, kPlainHead) + "1" + code.substr(kPlainHead) : "";
    if (code.size() <= kComboHead + kComboLeg + 1) return std::string();
    return code.substr(0, kComboHead) + "1" + code.substr(kComboHead, kComboLeg) + "1" +
           code.substr(kComboHead + kComboLeg);
}

std::string V8tFutureVss::toLocalCode(const std::string& code) {
    if (!isCombination(code)) return code.size() > kPlainHead + 2 ? code.substr(0, kPlainHead) + code.substr(kPlainHead + 1) : "";
    // The two inserted characters sit at positions 7 and 14 (from 1).
    if (code.size() <= kComboHead + kComboLeg + 3) return std::string();
    return code.substr(0, kComboHead) + code.substr(kComboHead + 1, kComboLeg) + code.substr(kComboHead + kComboLeg + 2);
}

std::string V8tFutureVss::vendorCodeOf(const std::string& market, const std::string& code) {
    for (const char* m : kConvertedMarkets) {
        if (market != m) continue;
        const std::string vendor = toVendorCode(code);
        return vendor.empty() ? code : vendor;
    }
    return code;
}

bool V8tFutureVss::onInit() {
    const utils::Configuration empty;
    const utils::Configuration& c = m_config ? *m_config : empty;
    m_repeatedTimes = c.readInt(kIntervalSection, "repeatedTime", 5);
    m_sleepTime = c.readInt(kIntervalSection, "sleepTime", 60);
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
        if (i < ends.size() && utils::parseDecimalInt(ends[i], e)) m_vecEndTime.push_back(e);
    }
    if (m_vecStartTime.empty()) {
        m_vecStartTime.assign(std::begin(kDefaultStarts), std::end(kDefaultStarts));
        m_vecEndTime.assign(std::begin(kDefaultEnds), std::end(kDefaultEnds));
    }
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
           boost::format("startTime: %1%. endTime: %2%. m_repeatedTimes: %3%. m_sleepTime: %4%. m_vecStartTime.size(): %5%") %
               startText % endText % m_repeatedTimes % m_sleepTime % m_vecStartTime.size());
    VssModule::onInit();
    // A start before the checker's first pass already knows the window.
    std::lock_guard<std::mutex> lock(m_flagMutex);
    m_bInWindow = isInTimeInterval();
    return true;
}

void V8tFutureVss::shutdown() {
    // The main loop's thread has ended: what was posted to it (stops of replaced clients) runs
    // here, then the clients' timers let go of them.
    m_mainLoop.restart();
    m_mainLoop.poll();
    for (const V8tFutureClientPtr& c : clients()) c->stop();
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        m_vssClientPool.clear();
    }
    m_mainLoop.restart();
    m_mainLoop.poll();
    V8tFutureClient::waitForReleases();
    VssModule::shutdown();
}

std::vector<V8tFutureClientPtr> V8tFutureVss::clients() const {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    return m_vssClientPool;
}

void V8tFutureVss::reloadVde(const std::vector<CTPConnInfo>& infos) {
    boost::asio::post(m_mainLoop, [this, infos] { do_reloadAllVde(infos); });
}

void V8tFutureVss::do_reloadAllVde(const std::vector<CTPConnInfo>& infos) {
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("start reload vde"));
    for (const V8tFutureClientPtr& c : clients()) boost::asio::post(m_mainLoop, [c] { c->stop(); });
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
    } else {
        std::lock_guard<std::mutex> lock(m_flagMutex);
        m_bStarted = false;
    }
}

void V8tFutureVss::createClients() {
    m_nStatus.store(STATUS_NONE);
    std::vector<CTPConnInfo> connections;
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        connections = m_connections;
    }
    std::vector<V8tFutureClientPtr> pool;
    for (const CTPConnInfo& info : connections) {
        V8tFutureClientPtr c(new V8tFutureClient(m_mainLoop, m_logger, m_config));
        c->setDataCallback([this](const KsDepthRecordPtr& r) { handleVdeRawData(r); });
        c->setConnection(info);
        c->setModule(this);
        c->clearSubscriptions();
        pool.push_back(c);
    }
    std::lock_guard<std::mutex> lock(m_clientMutex);
    m_vssClientPool = pool;
}

void V8tFutureVss::startVde() {
    {
        std::lock_guard<std::mutex> lock(m_flagMutex);
        m_bStarted = true;
        if (!m_bInWindow) return;
    }
    for (const V8tFutureClientPtr& c : clients()) {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, "%s : about to start.", c->connection().name.c_str());
        boost::asio::post(m_mainLoop, [c] { c->start(); });
    }
}

bool V8tFutureVss::isInTimeInterval() const {
    const int now = static_cast<int>(utils::secondsToTime(utils::currentSeconds()) % kTimeOfDay);
    if (m_vecStartTime.empty() || m_vecStartTime.size() != m_vecEndTime.size()) return true;
    for (std::size_t i = 0; i < m_vecStartTime.size(); ++i)
        if (m_vecStartTime[i] <= now && now <= m_vecEndTime[i]) return true;
    return false;
}

void V8tFutureVss::checkPass() {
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
        for (const V8tFutureClientPtr& c : clients()) {
            YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "%s : stop from checker.", c->connection().name.c_str());
            boost::asio::post(m_mainLoop, [c] { c->stop(); });
        }
        ++m_nStopsMade;
        m_nStartsMade = 0;
    }
}

void V8tFutureVss::checkIsInTimeInterval() {
    do {
        checkPass();
    } while (sleepUnlessStopped(m_sleepTime));
}

void V8tFutureVss::sendReply(const bson::BSONObj& reply, long long seq, const net::NetConnectionPtr& conn) {
    if (boost::shared_ptr<CVssManager> m = m_manager.lock()) m->sendReply(reply, seq, conn);
}

void V8tFutureVss::updateStatus(int status) {
    m_nStatus.store(status);
    if (boost::shared_ptr<CVssManager> m = m_manager.lock()) m->updateStatus(status);
}

std::vector<MarketCode> V8tFutureVss::pairsOf(const bson::BSONObj& params, std::string& stock) const {
    stock = pricewell::stringField(params, "stock");
    std::string market = pricewell::stringField(params, "market");
    // The adaptor's unsubscribe names the stock alone: its exchange comes from the instrument
    // lists, so that a converted code leaves the vendor too.
    if (market.empty() && !params.hasField("market"))
        market = pricewell::marketToExchange(dataCenter()->getMarketCodeFromStockCode(stock));
    return {MarketCode(market, vendorCodeOf(market, stock))};
}

bson::BSONObj V8tFutureVss::subscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) {
    std::string stock;
    const std::vector<MarketCode> pairs = pairsOf(params, stock);
    const std::string& market = pairs.front().first;
    const bson::BSONElement meta = params["metaId"];
    // A meta id that is not a 32-bit integer asks for no answer.
    const int metaId = meta.type() == bson::NumberInt ? meta.numberInt() : 0;
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
           boost::format("client sub %1%, %2%, %3%") % market % stock % (conn ? conn->peerAddress() : std::string()));
    {
        boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
        auto it = m_cache.find(stock);
        if (it == m_cache.end()) {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("client sub %1%, %2%") % market % stock);
        } else {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("client sub %1%, %2% has data") % market % stock);
            const CacheEntry& e = it->second;
            if (metaId == META_COMPACT)
                replyCompactQuote(e.record, e.timestamp, market, seq, conn);
            else if (metaId == META_BID_SIDE || metaId == META_ASK_SIDE)
                replyOrderBookSide(e.record, e.timestamp, market, seq, conn, metaId);
            else if (metaId == META_FULL)
                replyFullQuote(e.record, market, seq, conn);
        }
    }
    for (const V8tFutureClientPtr& c : clients()) boost::asio::post(m_mainLoop, [c, pairs] { c->subscribe(pairs); });
    return bson::BSONObj();
}

bson::BSONObj V8tFutureVss::unsubscribe(const bson::BSONObj& params, long long, const net::NetConnectionPtr& conn) {
    std::string stock;
    const std::vector<MarketCode> pairs = pairsOf(params, stock);
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG,
           boost::format("client unsub %1%, %2%") % stock % (conn ? conn->peerAddress() : std::string()));
    boost::shared_ptr<CVssManager> m = m_manager.lock();
    if (!m || m->isUnsubscribed(stock)) {
        boost::unique_lock<boost::shared_mutex> lock(m_cacheLock);
        if (m_cache.erase(stock)) YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("remove lastdata %1%") % stock);
    }
    for (const V8tFutureClientPtr& c : clients()) boost::asio::post(m_mainLoop, [c, pairs] { c->unsubscribe(pairs); });
    return bson::BSONObj();
}

void V8tFutureVss::replyCompactQuote(const ks::CThostFtdcDepthMarketDataField& r, int64_t timestamp,
                                     const std::string& market, long long seq, const net::NetConnectionPtr& conn) {
    bson::BSONObjBuilder b;
    b.append("F", BSON("M" << market << "S" << r.ExchangeInstID << "I" << static_cast<int>(META_COMPACT) << "P" << 0LL));
    bson::BSONObjBuilder c(b.subobjStart("C"));
    c.append("G", static_cast<long long>(timestamp));
    c.append("Q", countSubscription(META_COMPACT, r.ExchangeInstID));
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

void V8tFutureVss::replyFullQuote(const ks::CThostFtdcDepthMarketDataField& record, const std::string& market,
                                  long long seq, const net::NetConnectionPtr& conn) {
    zavodurez::CPriceData q;
    fillPriceData(record, q);
    sendReply(quoteMessage(market, record.ExchangeInstID, q), seq, conn);
}

void V8tFutureVss::onClientLogin(const CTPConnInfo&) {
    boost::asio::post(m_workerLoop, [this] { updateStatus(STATUS_LOGGED_IN); });
}

void V8tFutureVss::onClientDisconnected(const CTPConnInfo&) {
    boost::asio::post(m_workerLoop, [this] {
        for (const V8tFutureClientPtr& c : clients())
            if (c->loggedIn()) return;
        updateStatus(STATUS_NONE);
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN, boost::format("disconnected with all v8t future, reconnecting..."));
    });
}

std::map<std::string, std::vector<std::string>> V8tFutureVss::getSubscribedCodes() const {
    boost::shared_ptr<CVssManager> m = m_manager.lock();
    return m ? m->getSubscriptionsByMarket() : std::map<std::string, std::vector<std::string>>();
}

int V8tFutureVss::tradeDate() const {
    boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
    return m_nTradeDate;
}

bool V8tFutureVss::cached(const std::string& code) const {
    boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
    return m_cache.count(code) > 0;
}

void V8tFutureVss::drainWorker() {
    std::promise<void> done;
    boost::asio::post(m_workerLoop, [&done] { done.set_value(); });
    done.get_future().wait();
}

void V8tFutureVss::drainMain() {
    std::promise<void> done;
    boost::asio::post(m_mainLoop, [&done] { done.set_value(); });
    done.get_future().wait();
}

}  // namespace v8tfuvss
}  // namespace mdquoter
