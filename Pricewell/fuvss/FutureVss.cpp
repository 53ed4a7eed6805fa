// The futures source: its settings, clients, subscriptions, replies. The record path is in
// FutureVssRecords.cpp; connections, windows and client notices are the futures base's.
#include "Pricewell/fuvss/FutureVss.h"

#include <boost/asio/post.hpp>

#include "Pricewell/MarketCodes.h"
#include "Pricewell/VssManager.h"
#include "toolbox/Configuration.h"
#include "toolbox/LogCenter.h"
#include "wirelay/NetConnection.h"

namespace mdquoter {
namespace fuvss {

using futures::fieldText;

namespace {
const char* const kCombinationMark = "&";

// Looks at the text alone; whether combinations are split at all is m_nArbitrage, which callers
// test where it matters.
bool isCombination(const std::string& code) { return code.find(kCombinationMark) != std::string::npos; }
}  // namespace

FutureVss::FutureVss(const std::string& name)
    : FuturesSource(name, "disconnected with all future, reconnecting...") {
    m_markets = {"DF", "ZF", "SF", "IF"};
}

// Inside a destructor this call reaches this class's shutdown, not an override further down, so
// the timer is gone before the members its handler uses.
FutureVss::~FutureVss() { shutdown(); }

// The default is 1 both without a configuration and without the key. Atomic because the API
// threads read it while a reload may write it.
void FutureVss::readFilterSetting() { m_nIsFilter.store(m_config ? m_config->readInt("setting", "isFilter", 1) : 1); }

bool FutureVss::onInit() {
    // Read ahead of the base's onInit, so that both settings are in place when it runs.
    // beforeReload reads the filter flag again but not this one.
    m_nArbitrage = m_config ? m_config->readInt("arbitrage", "start", 0) : 0;
    readFilterSetting();
    FuturesSource::onInit();
    armSummary();
    return true;
}

void FutureVss::shutdown() {
    FuturesSource::shutdown();
    // Destroying the timer cancels its pending wait; the handler then gets an error code and does
    // not arm it again.
    m_summary.reset();
}

void FutureVss::afterReload() {
    if (mirrorMgr()) initMirror();
}

FutureClientPtr FutureVss::makeClient(const CTPConnInfo& info) {
    FutureClientPtr c(new FutureClient(m_logger, m_config));
    // Set before the client is started, because the API's thread reads the callback without a
    // lock. It holds a bare pointer to this source, which must therefore outlive the client's
    // callbacks.
    c->setDataCallback([this](const DepthRecordPtr& r) { handleVdeRawData(r); });
    c->init(info, this);
    c->setPlatformId(platformId());
    return c;
}

// Answers from the cache first, through seq and conn, and then passes the code to the clients; the
// returned object stays empty. A code with no cached record gets no quote here and has to wait for
// the next record.
bson::BSONObj FutureVss::subscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) {
    const std::string market = pricewell::stringField(params, "market");
    const std::string stock = pricewell::stringField(params, "stock");
    const bson::BSONElement meta = params["metaId"];
    // A meta id that is not a 32-bit integer asks for no answer.
    const int metaId = meta.type() == bson::NumberInt ? meta.numberInt() : 0;
    const int pid = platformId();
    if (conn)
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("[sub]client sub %1%, %2%, %3%") % market % stock % pid);
    // With splitting off, a code like "SPD a&b" is handled as an ordinary instrument and looked up
    // under its full text.
    const bool combination = m_nArbitrage == 1 && isCombination(stock);
    std::string leg1, leg2;
    if (combination) {
        splitCombination(stock, leg1, leg2);
        boost::unique_lock<boost::shared_mutex> lock(m_cacheLock);
        // Both legs point to the combination, so a new record of either one makes publishData
        // rebuild it. This is done before the clients are asked, so the first leg record already
        // finds the entry. The exclusive lock ends with this block; taking the shared one below
        // while still holding it would deadlock.
        m_combinations[leg1].insert(stock);
        m_combinations[leg2].insert(stock);
    }
    {
        // Held until the replies are made, since they read the records inside the cache through
        // iterators.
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
                futures::replyOrderBookSide(it->second.record, fieldText(it->second.record.InstrumentID), *this, market, it->second.timestamp, seq, conn, metaId);
            } else if (metaId == META_FULL && !combination && have) {
                replyFullQuote(it->second.record, market, seq, conn);
            } else if (metaId == META_FULL && combination) {
                // The quote is a difference of the two legs, so with one of them not yet cached
                // there is no answer.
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
    // The clients change their counts on the main loop, so the work is posted there. The lambda
    // holds the client's shared pointer, which keeps it alive until the task has run. The code
    // goes over unsplit; the client splits it itself.
    for (const FutureClientPtr& c : pool) boost::asio::post(m_mainLoop, [c, codes] { c->subscribe(codes); });
    return bson::BSONObj();
}

bson::BSONObj FutureVss::unsubscribe(const bson::BSONObj& params, long long, const net::NetConnectionPtr& conn) {
    const std::string stock = pricewell::stringField(params, "stock");
    const int pid = platformId();
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
           boost::format("[sub]client unsub %1%, %2% %3%") % stock % (conn ? conn->peerAddress() : std::string()) % pid);
    // With the manager gone nobody can want the code, and it is treated as unsubscribed.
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
            // A leg that some client subscribes by its own code keeps its cached record.
            for (const std::string* leg : {&leg1, &leg2})
                if ((!m || m->isUnsubscribed(*leg)) && m_cache.erase(*leg))
                    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("remove lastdata %1%") % *leg);
            for (const std::string* leg : {&leg1, &leg2}) {
                auto it = m_combinations.find(*leg);
                // Just the combination is taken out. A leg whose set becomes empty keeps its
                // entry, over which publishData loops zero times.
                if (it != m_combinations.end()) it->second.erase(stock);
            }
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("unsubscribe %1%") % stock);
        }
    }
    const std::vector<std::string> codes = {stock};
    // Posted even when others still want the code, because the clients count requests: two
    // subscriptions need two unsubscriptions before the front is told.
    for (const FutureClientPtr& c : clients()) boost::asio::post(m_mainLoop, [c, codes] { c->unsubscribe(codes); });
    return bson::BSONObj();
}

void FutureVss::replyCompactQuote(const CThostFtdcDepthMarketDataField& r, int64_t timestamp, const std::string& market,
                                  long long seq, const net::NetConnectionPtr& conn) {
    futures::replyCompactQuote(r, fieldText(r.InstrumentID), *this, market, timestamp, seq, conn);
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
    // The true sends the quote to the mirrors as well, which publishData does not do for the
    // combinations it rebuilds.
    postQuoteTo(market, code, q, seq, conn, true);
}

// Called from a client's login on the API's thread, to fill in codes subscribed before that client
// existed. Empty once the manager is gone.
std::vector<std::string> FutureVss::getSubscribedCodes() const {
    boost::shared_ptr<CVssManager> m = m_manager.lock();
    return m ? m->getSubscriptionList() : std::vector<std::string>();
}

// Returns a copy, so the caller can go through it without the cache lock.
std::set<std::string> FutureVss::combinationsOf(const std::string& leg) const {
    boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
    auto it = m_combinations.find(leg);
    return it == m_combinations.end() ? std::set<std::string>() : it->second;
}

}  // namespace fuvss
}  // namespace mdquoter
