/*
 * Routes quotes, subscriptions and lost connections to the mirror of their market. Quotes name an
 * exchange, which is translated to a market first; subscriptions name the market itself. Lookups
 * run without a lock, which holds only while the map and market list stay as set-up left them.
 */
#include "Pricewell/mirror/MirrorMgr.h"

#include <boost/format.hpp>

#include "Pricewell/MarketCodes.h"
#include "toolbox/Configuration.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"
#include "wirelay/RPCServer.h"

namespace quoter {

namespace {
constexpr int kDefaultRestart = 92500;  // HHMMSS: re-initialisations only before the day's open
}

CMirrorMgr::CMirrorMgr(const se::DataCenterPtr& center) : m_center(center) {}

CMirrorMgr::~CMirrorMgr() { stop(); }

void CMirrorMgr::setMarkets(const std::vector<std::string>& markets) { m_markets = markets; }

// Needs setMarkets first, and start must follow, since init alone does not start a mirror. A
// market listed twice would keep just its second mirror.
void CMirrorMgr::createMirrors() {
    for (const std::string& market : m_markets) {
        CMirrorPtr mirror(new CMirror(m_center));
        mirror->init(market);
        m_mirrors[market] = mirror;
    }
}

void CMirrorMgr::start() {
    for (const std::string& market : m_markets)
        if (CMirrorPtr m = mirror(market)) m->start();
}

// Also runs from the destructor, so a mirror can be stopped more than once. Stopped mirrors stay
// in the map and are still found.
void CMirrorMgr::stop() {
    for (auto& kv : m_mirrors) kv.second->stop();
}

// Uses find, not operator[], so an unknown market adds no entry while other threads are reading
// the map.
CMirrorPtr CMirrorMgr::mirror(const std::string& market) const {
    const auto it = m_mirrors.find(market);
    return it == m_mirrors.end() ? CMirrorPtr() : it->second;
}

void CMirrorMgr::onRealQuote(const std::string& exchange, const std::string& code,
                             const zavodurez::CPriceDataPtr& quote) {
    // A quote whose exchange maps to no mirrored market is dropped silently.
    if (CMirrorPtr m = mirror(pricewell::exchangeToMarket(exchange))) m->onRealQuote(code, quote);
}

void CMirrorMgr::onRealQuote(const std::string& exchange, const std::string& code, const QuoterAllDataPtr& quote) {
    if (CMirrorPtr m = mirror(pricewell::exchangeToMarket(exchange))) m->onRealQuote(code, quote);
}

void CMirrorMgr::onQuoterData(const std::string& exchange, const std::map<std::string, QuoterAllDataPtr>& quotes) {
    for (const auto& kv : quotes) onRealQuote(exchange, kv.first, kv.second);
}

void CMirrorMgr::subscribe(const std::string& market, long long seq, const net::NetConnectionPtr& conn, int type) {
    CMirrorPtr m = mirror(market);
    if (!m) {
        net::RPCServer::sendData(BSON("error" << "market is not support"), seq, conn, net::ANSWER_ERROR, 0);
        return;
    }
    m->subscribe(seq, conn, type);
}

// The request carries no market, so it goes to each mirror in the list.
void CMirrorMgr::unsubscribe(long long seq, const net::NetConnectionPtr& conn) {
    for (const std::string& market : m_markets)
        if (CMirrorPtr m = mirror(market)) m->unsubscribe(seq, conn);
}

void CMirrorMgr::removeConnection(const net::NetConnectionPtr& conn) {
    for (const std::string& market : m_markets)
        if (CMirrorPtr m = mirror(market)) m->removeConnection(conn);
}

void CMirrorMgr::onMarketInit(const std::string& market, const boost::shared_ptr<utils::Configuration>& config) {
    CMirrorPtr m = mirror(market);
    if (!m) return;
    const int restart = config ? config->readInt("server", "restart", kDefaultRestart) : kDefaultRestart;
    const int seconds = utils::d8_getSecondFromZero();
    // Seconds since midnight become HHMMSS: 33300 gives 9 * 10000 + 15 * 100 + 0 = 91500, which is
    // before 92500 and passes. At exactly the restart time the call is already ignored.
    const int hhmmss = seconds / 3600 * 10000 + seconds % 3600 / 60 * 100 + seconds % 60;
    if (hhmmss >= restart) return;
    YV_LOG_DEBUG(boost::format("--[CMirrorMgr::onMarketInit]-- market reinitialization:%1%") % market);
    m->postReInit(market, config);
}

}  // namespace quoter
