#pragma once
// CMirrorMgr: the whole-market mirrors of one owner (an upstream connection or a data-source
// module), one CMirror per market of its list. Set up once (setMarkets, createMirrors,
// start) before any other call; the map and list are not changed afterwards, so the manager
// needs no lock. Quotes, subscriptions and lost connections arrive on the callers' threads
// and are handed to the mirror of their market.
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Pricewell/mirror/Mirror.h"

namespace quoter {

class CMirrorMgr {
public:
    explicit CMirrorMgr(const se::DataCenterPtr& center = se::getDataCenterInstance());
    ~CMirrorMgr();

    void setMarkets(const std::vector<std::string>& markets);
    void createMirrors();
    void start();
    // Stops every mirror (their timers and workers).
    void stop();

    void onRealQuote(const std::string& exchange, const std::string& code, const zavodurez::CPriceDataPtr& quote);
    void onRealQuote(const std::string& exchange, const std::string& code, const QuoterAllDataPtr& quote);
    void onQuoterData(const std::string& exchange, const std::map<std::string, QuoterAllDataPtr>& quotes);
    // Without a mirror for the market: {"error": "market is not support"} with status 1.
    void subscribe(const std::string& market, long long seq, const net::NetConnectionPtr& conn, int type);
    void unsubscribe(long long seq, const net::NetConnectionPtr& conn);
    void removeConnection(const net::NetConnectionPtr& conn);
    // Re-reads the market's instruments, only before [server] restart (HHMMSS, 92500).
    void onMarketInit(const std::string& market, const boost::shared_ptr<utils::Configuration>& config);

    CMirrorPtr mirror(const std::string& market) const;

private:
    se::DataCenterPtr m_center;
    std::map<std::string, CMirrorPtr> m_mirrors;
    std::vector<std::string> m_markets;
};
typedef boost::shared_ptr<CMirrorMgr> CMirrorMgrPtr;

}  // namespace quoter
