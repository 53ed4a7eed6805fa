// The second futures source: code forms, clients, subscriptions, replies. The record path is
// in V8tFutureVssRecords.cpp; connections, windows and client notices are the futures base's.
#include "Pricewell/ksvss/V8tFutureVss.h"

#include <boost/asio/post.hpp>

#include "Pricewell/MarketCodes.h"
#include "Pricewell/VssManager.h"
#include "feedline/DataCenter.h"
#include "toolbox/LogCenter.h"
#include "wirelay/NetConnection.h"

namespace mdquoter {
namespace v8tfuvss {

namespace ks = KingstarAPI;
using futures::fieldText;

namespace {
const char* const kCombinationMark = "&";
// Markets whose codes carry a "1" more at the vendor.
const char* const kConvertedMarkets[] = {"SZ", "CZCE"};
// The vendor inserts its "1" after this many characters of a code, and of each leg of a
// combination ("<3-letter prefix> <leg>&<leg>").
const std::size_t kPlainHead = 2;
// The three prefix letters, the blank and the two letters of the first leg, as in "SPD SR".
const std::size_t kComboHead = 6;
// From the digits of the first leg to the letters of the second, as "405&SR" in "SPD SR405&SR409";
// the positions fit legs with three digits.
const std::size_t kComboLeg = 6;

bool isCombination(const std::string& code) { return code.find(kCombinationMark) != std::string::npos; }
}  // namespace

V8tFutureVss::V8tFutureVss(const std::string& name)
    : FuturesSource(name, "disconnected with all v8t future, reconnecting...") {}

// While this destructor runs, virtual calls still reach the overrides of this class, such as
// afterClientsStopped. From the base's destructor they would not, so the shutdown has to happen
// here.
V8tFutureVss::~V8tFutureVss() { shutdown(); }

// "SR405" becomes "SR1405", and "SPD SR405&SR409" becomes "SPD SR1405&SR1409". A plain code needs
// at least 4 characters and a combination 14; the empty result tells the caller that there is no
// vendor form.
std::string V8tFutureVss::toVendorCode(const std::string& code) {
    if (!isCombination(code)) return code.size() > kPlainHead + 1 ? code.substr(0, kPlainHead) + "1" + code.substr(kPlainHead) : "";
    if (code.size() <= kComboHead + kComboLeg + 1) return std::string();
    return code.substr(0, kComboHead) + "1" + code.substr(kComboHead, kComboLeg) + "1" +
           code.substr(kComboHead + kComboLeg);
}

// Drops characters by position without looking at them, so the input has to be a vendor code:
// "SR1405" gives "SR405", but "SR405" would give "SR05". The shortest inputs are 5 and 16
// characters, since the inserted ones count too.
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
        // A code too short to convert, such as "SR4", is subscribed unchanged.
        return vendor.empty() ? code : vendor;
    }
    return code;
}

V8tFutureClientPtr V8tFutureVss::makeClient(const CTPConnInfo& info) {
    V8tFutureClientPtr c(new V8tFutureClient(m_mainLoop, m_logger, m_config));
    // The callback holds a bare this, so the source has to outlive the calls its clients make.
    c->setDataCallback([this](const KsDepthRecordPtr& r) { handleVdeRawData(r); });
    c->setConnection(info);
    c->setModule(this);
    c->clearSubscriptions();
    return c;
}

void V8tFutureVss::afterClientsStopped() {
    // A stopped io_context runs nothing until it is restarted; without this the poll would return
    // at once. The poll runs the handlers that are ready and does not block for more. Tasks queued
    // by subscribe and unsubscribe hold client pointers and let go of them there, before the wait
    // for the releases.
    m_mainLoop.restart();
    m_mainLoop.poll();
    V8tFutureClient::waitForReleases();
}

// stock is an output: the local code as requested, which is the key of the cache, while the pair
// holds the vendor's form. The result has exactly one element, so callers may use front(). A
// market field that is present but empty is not looked up.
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
        // e refers into the cache, so the lock is held until the reply is made; unsubscribe erases
        // entries under the unique lock.
        boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
        auto it = m_cache.find(stock);
        if (it == m_cache.end()) {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("client sub %1%, %2%") % market % stock);
        } else {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("client sub %1%, %2% has data") % market % stock);
            const CacheEntry& e = it->second;
            const std::string code = fieldText(e.record.ExchangeInstID);
            if (metaId == META_COMPACT)
                futures::replyCompactQuote(e.record, code, *this, market, e.timestamp, seq, conn);
            else if (metaId == META_BID_SIDE || metaId == META_ASK_SIDE)
                futures::replyOrderBookSide(e.record, code, *this, market, e.timestamp, seq, conn, metaId);
            else if (metaId == META_FULL)
                replyFullQuote(e.record, market, seq, conn);
        }
    }
    // The task copies the pointer and the pairs, because the locals of this call may be gone when
    // the main loop runs it.
    for (const V8tFutureClientPtr& c : clients()) boost::asio::post(m_mainLoop, [c, pairs] { c->subscribe(pairs); });
    return bson::BSONObj();
}

bson::BSONObj V8tFutureVss::unsubscribe(const bson::BSONObj& params, long long, const net::NetConnectionPtr& conn) {
    std::string stock;
    const std::vector<MarketCode> pairs = pairsOf(params, stock);
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG,
           boost::format("client unsub %1%, %2%") % stock % (conn ? conn->peerAddress() : std::string()));
    boost::shared_ptr<CVssManager> m = m_manager.lock();
    // A manager that is gone counts as no interest left. While it still reports the stock as
    // subscribed, the cached record stays to answer later subscriptions.
    if (!m || m->isUnsubscribed(stock)) {
        boost::unique_lock<boost::shared_mutex> lock(m_cacheLock);
        if (m_cache.erase(stock)) YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("remove lastdata %1%") % stock);
    }
    for (const V8tFutureClientPtr& c : clients()) boost::asio::post(m_mainLoop, [c, pairs] { c->unsubscribe(pairs); });
    return bson::BSONObj();
}

// Fills the prices with the same fillPriceData as publishData. The market is the one of the
// request, where publishData takes the record's ExchangeID.
void V8tFutureVss::replyFullQuote(const ks::CThostFtdcDepthMarketDataField& record, const std::string& market,
                                  long long seq, const net::NetConnectionPtr& conn) {
    zavodurez::CPriceData q;
    fillPriceData(record, q);
    sendReply(futures::quoteMessage(market, fieldText(record.ExchangeInstID), q), seq, conn);
}

std::map<std::string, std::vector<std::string>> V8tFutureVss::getSubscribedCodes() const {
    boost::shared_ptr<CVssManager> m = m_manager.lock();
    return m ? m->getSubscriptionsByMarket() : std::map<std::string, std::vector<std::string>>();
}

}  // namespace v8tfuvss
}  // namespace mdquoter
