/*
 * Serves option quotes to the quote service from a pool of gateway clients and a cache of the
 * latest record per contract. subscribe answers from the cache and posts the code to the clients
 * on the main loop. Their records come back through Link and onResponse to the worker loop, where
 * doHandleData checks date and time, updates the cache and calls publishData. Reloads replace the
 * pool on the main loop. The pool pointer, the cache with its trading date, and the message
 * counters have a lock each. shutdown must cut off Link first and see the clients end before the
 * main loop goes.
 */
#include "Pricewell/optionvss/OptionVss.h"

#include <cstring>
#include <future>

#include <boost/asio/post.hpp>
#include <boost/format.hpp>

#include "Pricewell/MarketCodes.h"
#include "Pricewell/VssManager.h"
#include "toolbox/Clock.h"
#include "toolbox/Configuration.h"
#include "toolbox/DateTime.h"
#include "toolbox/DecimalText.h"
#include "toolbox/LogCenter.h"

namespace mdquoter {
namespace optionvss {

const char* const OptionVss::kSection = "optionvss";
const char* const OptionVss::kPollSetting = "pollMilliseconds";
const char* const OptionVss::kInitPoolName = "conn";
const char* const OptionVss::kPoolName = "optionVss-client-pool";

namespace {
const char* const kBrokerLogger = "broker";
using futures::FuturesMeta;

template <std::size_t N>
std::string text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Builds {F: {M, S, I, P}, C: {G, Q, data}}. The nested builders write into their parent's buffer,
// so data is closed before c, and c before b.obj().
bson::BSONObj quoteMessage(const std::string& market, const std::string& code, int64_t timestamp, long long seq,
                           const zavodurez::CPriceData& quote) {
    bson::BSONObjBuilder b;
    b.append("F", BSON("M" << market << "S" << code << "I" << static_cast<int>(FuturesMeta::META_FULL) << "P" << 0LL));
    bson::BSONObjBuilder c(b.subobjStart("C"));
    c.append("G", static_cast<long long>(timestamp));
    c.append("Q", seq);
    bson::BSONObjBuilder data(c.subobjStart("data"));
    quote.appendElements(data);
    data.done();
    c.done();
    return b.obj();
}
}  // namespace

// What the clients see of the module; cut off at shutdown, so a client still finishing a
// callback on its own loop never reaches a module that is going away.
class OptionVss::Link : public OptionClientOwner {
public:
    explicit Link(OptionVss* module) : m_module(module) {}
    bool ownsClient(const OptionClient* client) const override {
        // Held for the whole call, so detach waits for a running call and none reaches the module
        // after it returns. m_poolMutex is taken inside this lock, so detach must not be called
        // with m_poolMutex held.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_module && m_module->ownsClient(client);
    }
    void onResponse(const DepthPtr& record) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_module) m_module->onResponse(record);
    }
    void detach() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_module = nullptr;
    }

private:
    mutable std::mutex m_mutex;
    OptionVss* m_module;
};

OptionVss::OptionVss(const std::string& name)
    : VssModule(name), m_link(new Link(this)), m_live(std::make_shared<LiveClients>()) {
    m_markets = {kOptionMarket};
}

OptionVss::~OptionVss() { shutdown(); }

bool OptionVss::onInit() {
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("init OptionVss"));
    try {
        VssModule::onInit();
        const int poll = m_config ? m_config->readInt(kSection, kPollSetting, 0) : 0;
        if (poll > 0) m_pollPeriod = std::chrono::milliseconds(poll);
        std::lock_guard<std::mutex> lock(m_poolMutex);
        m_pool.reset(new utils::client_pool(kInitPoolName));
    } catch (const std::exception& e) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN,
               boost::format("init Optionvss error, market: %s, err_msg: %s") % m_strName % e.what());
        return false;
    } catch (const std::string& e) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN,
               boost::format("init Optionvss error, market: %s, err_msg: %s") % m_strName % e);
        return false;
    }
    return true;
}

void OptionVss::shutdown() {
    // Comes first: when this returns, no client call is running in the module, and Link answers
    // false to ownsClient, so the clients stop reconnecting.
    if (m_link) m_link->detach();
    // The main loop's thread has ended: what was posted to it runs here.
    m_mainLoop.restart();
    // Comes before the pool is taken out, because a queued doReloadVde can still put a new pool in
    // place. poll runs what is ready and does not wait; on a stopped loop it would run nothing
    // without the restart.
    m_mainLoop.poll();
    utils::ClientPoolPtr pool;
    {
        std::lock_guard<std::mutex> lock(m_poolMutex);
        pool.swap(m_pool);
    }
    // The local pointer would otherwise keep the clients alive through the wait below, and the
    // count could not reach 0.
    pool.reset();
    // A client's poll timer lives on the main loop: the clients end before it does. The last of
    // them let go on their own loops once their pending work has run.
    std::unique_lock<std::mutex> lock(m_live->mutex);
    if (!m_live->ended.wait_for(lock, std::chrono::seconds(kClientEndSeconds), [this] { return m_live->count == 0; }))
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_ERROR,
               boost::format("%1%: %2% gateway clients still alive at shutdown") % m_strName % m_live->count);
    lock.unlock();
    VssModule::shutdown();
}

void OptionVss::reloadVde(const std::vector<CTPConnInfo>& infos) {
    // Without a first address the running clients stay.
    if (infos.empty() || infos.front().addrs.empty()) return;
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("reloadVde"));
    // The entries are copied into the handler, and the rebuild runs on the loop that also carries
    // the clients' subscribe and unsubscribe calls, so they do not overlap.
    boost::asio::post(m_mainLoop, [this, infos] { doReloadVde(infos); });
}

void OptionVss::doReloadVde(const std::vector<CTPConnInfo>& infos) {
    utils::ClientPoolPtr old;
    {
        // From the swap on, ownsClient is false for the old clients, so their timer and connection
        // callbacks return early.
        std::lock_guard<std::mutex> lock(m_poolMutex);
        old.swap(m_pool);
    }
    // Each posted call holds its client, so an old client lives at least until its close has run.
    if (old)
        for (const utils::BaseClientPtr& c : old->clients()) boost::asio::post(m_mainLoop, [c] { c->close(); });
    // Out of the module's pool, the old clients go quiet by themselves.
    old.reset();
    m_connections = infos;
    // The order matters: initClientPool reads m_connections, and connect does nothing until a
    // client has its RPC client and stands in m_pool.
    initClientPool();
    startVde();
}

void OptionVss::initClientPool() {
    const int n = static_cast<int>(m_connections.size());
    YV_LOG(kBrokerLogger, utils::LOG_LEVEL_INFO, boost::format("initClientPool: ==: gateway client number: %d") % n);
    utils::ClientPoolPtr pool(new utils::client_pool(kPoolName));
    pool->init(n, [this](const std::string& name) { return createClient(name); });
    pool->statusSignal().connect([this](int status) { onPoolStatus(status); });
    {
        std::lock_guard<std::mutex> lock(m_poolMutex);
        m_pool = pool;
    }
    // New clients take over what the quote service's clients subscribe: codes subscribed
    // before the first reload, or kept through a reload, are polled too.
    const boost::shared_ptr<CVssManager> manager = m_manager.lock();
    const std::vector<std::string> wanted = manager ? manager->getSubscriptionList() : std::vector<std::string>();
    const std::vector<utils::BaseClientPtr> made = pool->clients();
    for (std::size_t i = 0; i < made.size() && i < m_connections.size(); ++i) {
        if (OptionClientPtr c = boost::dynamic_pointer_cast<OptionClient>(made[i])) {
            c->init(m_connections[i], m_link);
            c->watch(wanted);
        }
    }
}

utils::BaseClientPtr OptionVss::createClient(const std::string&) {
    // The deleter captures this shared counter and not the module, since the last pointer to a
    // client may go after the module has.
    const std::shared_ptr<LiveClients> live = m_live;
    {
        std::lock_guard<std::mutex> lock(live->mutex);
        ++live->count;
    }
    OptionClientPtr c(new OptionClient(m_logger, m_mainLoop, dataCenter()), [live](OptionClient* p) {
        // Deleted before counting down, so a count of 0 means the destructors, with their poll
        // timers on the main loop, are done. Counting first would let shutdown go on while a timer
        // still exists.
        delete p;
        std::lock_guard<std::mutex> lock(live->mutex);
        if (--live->count == 0) live->ended.notify_all();
    });
    c->setPeriod(m_pollPeriod);
    return c;
}

void OptionVss::startVde() {
    if (utils::ClientPoolPtr p = pool()) p->start();
}

bool OptionVss::ownsClient(const OptionClient* client) const {
    const utils::ClientPoolPtr p = pool();
    if (!p) return false;
    for (const utils::BaseClientPtr& c : p->clients())
        if (c.get() == client) return true;
    return false;
}

// Runs fn on the main loop, where the poll timers may be touched. The codes are copied into each
// handler, and calls posted from one thread keep their order, so a subscribe runs before the
// unsubscribe that follows it.
void OptionVss::onEveryClient(void (OptionClient::*fn)(const std::vector<std::string>&),
                              const std::vector<std::string>& codes) {
    for (const OptionClientPtr& c : clients()) {
        // A client replaced before this runs is not kept for it.
        const boost::weak_ptr<OptionClient> weak = c;
        boost::asio::post(m_mainLoop, [weak, fn, codes] {
            if (const OptionClientPtr client = weak.lock()) ((*client).*fn)(codes);
        });
    }
}

bson::BSONObj OptionVss::subscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) {
    const std::string market = pricewell::stringField(params, "market");
    const std::string stock = pricewell::stringField(params, "stock");
    const bson::BSONElement meta = params["metaId"];
    // A meta id that is not a 32-bit integer asks for no answer.
    const int metaId = meta.type() == bson::NumberInt ? meta.numberInt() : 0;
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("client sub %1%, %2% ") % market % stock);
    {
        // Shared while the answer is sent: a newer record is cached (and pushed) only after it.
        boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
        auto it = m_cache.find(stock);
        if (it != m_cache.end()) {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("client sub %1%, %2% has data") % market % stock);
            answerFromCache(it->second, metaId, market, seq, conn);
        } else {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("client sub %1%, %2%") % market % stock);
        }
    }
    // Posted on a cache hit as well: the clients count subscriptions, and unsubscribe below takes
    // one back per call.
    onEveryClient(&OptionClient::subscribe, {stock});
    return bson::BSONObj();
}

void OptionVss::answerFromCache(const CacheEntry& entry, int metaId, const std::string& market, long long seq,
                                const net::NetConnectionPtr& conn) {
    const CThostFtdcDepthMarketDataField& r = *entry.record;
    // Guards the message counters. The order here is m_cacheLock, then m_counterMutex; publishData
    // takes the counter mutex with the cache lock released.
    std::lock_guard<std::mutex> lock(m_counterMutex);
    switch (metaId) {
        case FuturesMeta::META_COMPACT:
            futures::replyCompactQuote(r, text(r.InstrumentID), *this, market, entry.timestamp, seq, conn);
            break;
        case FuturesMeta::META_BID_SIDE:
        case FuturesMeta::META_ASK_SIDE:
            futures::replyOrderBookSide(r, text(r.InstrumentID), *this, market, entry.timestamp, seq, conn, metaId);
            break;
        case FuturesMeta::META_FULL: replyFullQuote(r, market, entry.timestamp, seq, conn); break;
        default: break;
    }
}

// Expects the caller to hold m_counterMutex, since countSubscription runs under it; the mutex is
// not recursive, so it must not be locked again here. The subscription count goes into Q of the
// message, while seq goes to sendReply.
void OptionVss::replyFullQuote(const CThostFtdcDepthMarketDataField& record, const std::string& market,
                               int64_t timestamp, long long seq, const net::NetConnectionPtr& conn) {
    zavodurez::CPriceData q;
    fillPriceData(record, q);
    const std::string code = text(record.InstrumentID);
    const bson::BSONObj message = quoteMessage(market, code, timestamp, countSubscription(FuturesMeta::META_FULL, code), q);
    if (boost::shared_ptr<CVssManager> m = m_manager.lock()) m->sendReply(message, seq, conn);
}

bson::BSONObj OptionVss::unsubscribe(const bson::BSONObj& params, long long, const net::NetConnectionPtr&) {
    const std::string stock = pricewell::stringField(params, "stock");
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("client unsub %1%, ") % stock);
    const boost::shared_ptr<CVssManager> m = m_manager.lock();
    // Kept while another client of the quote service still subscribes it.
    if (!m || m->isUnsubscribed(stock)) {
        boost::unique_lock<boost::shared_mutex> lock(m_cacheLock);
        if (m_cache.erase(stock))
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("remove lastdata %1%") % stock);
    }
    // Not tied to the test above: a client polls the code until its own count falls to 0.
    onEveryClient(&OptionClient::unsubscribe, {stock});
    return bson::BSONObj();
}

void OptionVss::onResponse(const DepthPtr& record) {
    if (!record) return;
    // Called on a client's loop with Link's mutex held, so the work is handed to the worker loop
    // and the mutex is soon free.
    boost::asio::post(m_workerLoop, [this, record] { doHandleData(record); });
}

void OptionVss::doHandleData(const DepthPtr& record) {
    const std::string code = text(record->InstrumentID);
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("handle data %1%") % code);
    const boost::shared_ptr<CVssManager> manager = m_manager.lock();
    // A reply can arrive after the last subscriber has left; caching it would bring back the entry
    // that unsubscribe has erased.
    if (!manager || manager->isUnsubscribed(code)) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("not need %1%") % code);
        return;
    }
    const std::string day = text(record->ActionDay), time = text(record->UpdateTime);
    int d = 0, t = 0;
    if (day.empty())
        d = utils::secondsToDate(utils::currentSeconds());
    else if (!utils::parseDecimalInt(day, d)) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN,
               boost::format("bad lexical cast: the date \"%1%\" of %2% is not a decimal integer") % day % code);
        return;
    }
    if (!utils::parseDecimalInt(time, t)) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN,
               boost::format("bad lexical cast: the time \"%1%\" of %2% is not a decimal integer") % time % code);
        return;
    }
    const int64_t ts = utils::timeToMilliseconds(d, t);
    {
        boost::unique_lock<boost::shared_mutex> lock(m_cacheLock);
        // 0 means that no record has set the date yet; the first one does.
        if (m_nTradeDate == 0) m_nTradeDate = d;
        if (d < m_nTradeDate) {
            const int current = m_nTradeDate;
            lock.unlock();
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN,
                   boost::format("dropped a record of %1% dated %2%, before the trading date %3% of the cache") % code %
                       d % current);
            return;
        }
        if (d > m_nTradeDate) {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("date Changed %1%, %2%") % m_nTradeDate % d);
            // A later day empties the whole cache, so a subscriber is not answered with quotes of
            // an earlier day.
            m_cache.clear();
            m_nTradeDate = d;
        }
        // Times are whole seconds in milliseconds: against a cached 5000, records stamped 5000 or
        // 4000 are dropped and 6000 passes.
        auto it = m_cache.find(code);
        // The first record of a second wins: several clients poll the same code.
        if (it != m_cache.end() && it->second.timestamp >= ts) return;
        m_cache[code] = CacheEntry{record, ts};
    }
    // Runs after the lock is released, so building and posting the message does not hold up
    // subscribe.
    publishData(record, ts);
}

void OptionVss::publishData(const DepthPtr& record, int64_t timestamp) {
    const boost::shared_ptr<CVssManager> manager = m_manager.lock();
    if (!manager) return;
    const std::string code = text(record->InstrumentID);
    long long seq = 0;
    {
        std::lock_guard<std::mutex> lock(m_counterMutex);
        seq = countSubscription(FuturesMeta::META_FULL, code);
    }
    zavodurez::CPriceData q;
    fillPriceData(*record, q);
    // Uses the record's own exchange as the market, where replies use the market the subscriber
    // gave; with an unknown STKEX flag it is empty.
    const bson::BSONObj message = quoteMessage(text(record->ExchangeID), code, timestamp, seq, q);
    if (IMirrorMgrPtr mirror = mirrorMgr())
        mirror->onRealQuote(q.m_strExchangeID, q.m_strInstrumentID, zavodurez::CPriceDataPtr(new zavodurez::CPriceData(q)));
    manager->postData(message, CVssManager::kQuoteKind);
}

void OptionVss::fillPriceData(const CThostFtdcDepthMarketDataField& record, zavodurez::CPriceData& out) const {
    futures::fillPriceData(record, text(record.InstrumentID), *dataCenter(), out);
}

void OptionVss::onPoolStatus(int status) {
    // Status changes can come from the clients' loops as well as the main loop; posting brings the
    // reports onto one loop.
    boost::asio::post(m_mainLoop, [this, status] { reportPoolStatus(status); });
}

void OptionVss::reportPoolStatus(int status) {
    const boost::shared_ptr<CVssManager> manager = m_manager.lock();
    if (!manager) return;
    switch (status) {
        case utils::CONNECTED: manager->updateStatus(REPORT_CONNECTED); break;
        case utils::DISCONNECTED: manager->updateStatus(REPORT_NONE); break;
        case utils::CONNECTING: manager->updateStatus(REPORT_CONNECTING); break;
        default: break;
    }
}

int OptionVss::tradeDate() const {
    boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
    return m_nTradeDate;
}

bool OptionVss::cached(const std::string& code) const {
    boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
    return m_cache.count(code) > 0;
}

std::vector<std::string> OptionVss::cachedCodes() const {
    boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
    std::vector<std::string> out;
    for (const auto& kv : m_cache) out.push_back(kv.first);
    return out;
}

// Callers get their own shared pointer and can walk the pool without the mutex while a reload
// swaps m_pool.
utils::ClientPoolPtr OptionVss::pool() const {
    std::lock_guard<std::mutex> lock(m_poolMutex);
    return m_pool;
}

std::vector<OptionClientPtr> OptionVss::clients() const {
    std::vector<OptionClientPtr> out;
    if (const utils::ClientPoolPtr p = pool())
        for (const utils::BaseClientPtr& c : p->clients())
            if (OptionClientPtr o = boost::dynamic_pointer_cast<OptionClient>(c)) out.push_back(o);
    return out;
}

void OptionVss::drainWorker() {
    // Waits for a marker posted behind the work already queued. Must not be called from the worker
    // loop itself or after it has stopped: the marker would not run and the wait would not end.
    std::promise<void> done;
    boost::asio::post(m_workerLoop, [&done] { done.set_value(); });
    done.get_future().wait();
}

void OptionVss::drainMain() {
    std::promise<void> done;
    // The same marker on the main loop. A handler that posts more work while draining puts it
    // behind the marker, so that work may still be pending on return.
    boost::asio::post(m_mainLoop, [&done] { done.set_value(); });
    done.get_future().wait();
}

}  // namespace optionvss
}  // namespace mdquoter
