#pragma once
// One upstream quote connection: the upstream clients of one platform (one per configured
// address, one of them current), its login, its status pushed to the clients that asked,
// the switch to the next address when the current one fails, and the series requests and
// chained subscriptions handed to its quote engine.
//
// Configuration: [app] "company"; [watchdog] "no_data_seconds" (default 30) and
// "slow_seconds" (a quote older than this when it comes; default 0, no such check).
//
// Lock: m_lock (reader-writer) is exclusive for the status, its subscribers and a
// re-subscription, shared for requests. The RPC engine's threads call the slots and the
// result and notification handlers.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <boost/weak_ptr.hpp>

#include "feedline/DataCenter.h"
#include "feedline/DataHelper.h"
#include "feedline/QSDataImp.h"
#include "feedline/Tickbook.h"
#include "wirelay/RPCClientConfig.h"
#include "wirelay/WireDefs.h"

namespace utils {
class Configuration;
}
namespace quoter {
class CMirrorMgr;
}

namespace pricewell {

class MdQuoterManager;

enum ConnectStatus { CONNECT_NONE = 0, CONNECT_LOGGED_IN = 3 };

// The password as the upstream login sends it: "" stays "", 40 characters are taken as a
// digest already, anything else becomes the hexadecimal SHA-1 digest.
std::string loginPasswordDigest(const std::string& password);

class IDataSourceManager {
public:
    typedef se::QSDataImp::QuoteResultFunc QuoteResultFunc;
    virtual ~IDataSourceManager() = default;
    virtual void init(const std::vector<quoter::ConnectionInfo>& infos) = 0;
    virtual long long requestData(const quoter::TSMetaInfo& meta, const quoter::TRegionInfo& region,
                                  const QuoteResultFunc& result, const QuoteResultFunc& data) = 0;
    virtual void unrequestData(long long id, const quoter::TSMetaInfo& meta) = 0;
    virtual void subscribeStatus(long long seq, const net::NetConnectionPtr& conn) = 0;
    virtual long long subscribeChain(const bson::BSONObj& params, const net::RPCResultFunc& handler) = 0;
    virtual void unsubChain(const bson::BSONObj& params) = 0;
    virtual void subscribeQuoteMirror(const std::string& market, long long seq, const net::NetConnectionPtr& conn,
                                      int compression) = 0;
    virtual void unsubscribeQuoteMirror(const std::string& market, long long seq, const net::NetConnectionPtr& conn) = 0;
    virtual void removeConnection(long long seq, const net::NetConnectionPtr& conn) = 0;
    virtual void initMirror() = 0;
    virtual void onMarketInit(const std::string& market) = 0;
    virtual long long requestByCount(const quoter::TSMetaInfo& meta, const quoter::TRegionInfo& region,
                                     const QuoteResultFunc& result, const QuoteResultFunc& data) = 0;
};

class DataSourceManager : public IDataSourceManager, public boost::enable_shared_from_this<DataSourceManager> {
public:
    // Not logged in: requests are refused with this id and request nothing.
    static constexpr long long kNotLoggedIn = -3;

    DataSourceManager(const boost::shared_ptr<utils::Configuration>& config, const se::DataCenterPtr& center);
    ~DataSourceManager() override;

    void setOwner(const boost::shared_ptr<MdQuoterManager>& owner) { m_owner = owner; }
    void setPlatformId(int id);
    int platformId() const { return m_nPlatformId; }
    void setRPCServer(const net::RPCServerPtr& server) { m_server = server; }
    void setClientConfig(const net::RPCClientConfig& config) { m_clientConfig = config; }
    void setMarkets(const std::vector<std::string>& markets);
    // Where its upstream clients run (the RPC engine's I/O service).
    void setIOService(boost::asio::io_context* io) { m_io = io; }
    std::vector<std::string> markets() const;

    void init(const std::vector<quoter::ConnectionInfo>& infos) override;
    long long requestData(const quoter::TSMetaInfo& meta, const quoter::TRegionInfo& region,
                          const QuoteResultFunc& result, const QuoteResultFunc& data) override;
    long long requestByCount(const quoter::TSMetaInfo& meta, const quoter::TRegionInfo& region,
                             const QuoteResultFunc& result, const QuoteResultFunc& data) override;
    void unrequestData(long long id, const quoter::TSMetaInfo& meta) override;
    void subscribeStatus(long long seq, const net::NetConnectionPtr& conn) override;
    long long subscribeChain(const bson::BSONObj& params, const net::RPCResultFunc& handler) override;
    void unsubChain(const bson::BSONObj& params) override;
    void subscribeQuoteMirror(const std::string& market, long long seq, const net::NetConnectionPtr& conn,
                              int compression) override;
    void unsubscribeQuoteMirror(const std::string& market, long long seq, const net::NetConnectionPtr& conn) override;
    void removeConnection(long long seq, const net::NetConnectionPtr& conn) override;
    void initMirror() override;
    void onMarketInit(const std::string& market) override;

    // Handlers of the upstream clients (public for the tests that drive them).
    void onConnected(const bson::BSONObj& result, const bson::BSONObj& error, const quoter::ConnectionInfo& entry);
    void onLogin(const bson::BSONObj& result, const bson::BSONObj& error, const std::string& address);
    void onNotification(const std::string& name, const bson::BSONObj& params, const quoter::ConnectionInfo& entry);
    // The client set's watchdog: quotes of `market` stopped (event 0, `count` periods of
    // `seconds` in a row) or come too slowly (event 1). On the watchdog's thread.
    void onDataNotArrived(int event, const std::string& market, int count, int seconds);

    int status() const;
    bool loggedIn() const;
    std::size_t statusSubscribers() const;
    se::QSDataImpPtr quoteEngine() const { return m_qs; }
    se::DataHelperPtr clientSet() const { return m_helper; }
    // The whole-market mirrors, empty until initMirror.
    boost::shared_ptr<quoter::CMirrorMgr> mirrors() const;

private:
    void login(const std::string& address, const std::string& user, const std::string& password);
    void switchClient();
    void afterLogin();
    void sendStatus(int status);
    void sendStatusLocked(int status);
    void subscribeConnect(const net::RPCClientPtr& client, const quoter::ConnectionInfo& entry);
    void reconnectCurrent();
    long long request(const quoter::TSMetaInfo& meta, const quoter::TRegionInfo& region, const QuoteResultFunc& result,
                      const QuoteResultFunc& data, int type);
    bool isWholeMarketPlatform() const;

    boost::asio::io_context* m_io = nullptr;
    se::DataHelperPtr m_helper;
    se::QSDataImpPtr m_qs;
    se::DataCenterPtr m_center;
    boost::weak_ptr<MdQuoterManager> m_owner;
    int m_nPlatformId = 0;
    net::RPCServerPtr m_server;
    int m_nStatus = CONNECT_NONE;
    std::map<net::NetConnectionPtr, long long> m_statusSubscribers;
    mutable boost::shared_mutex m_lock;
    net::RPCClientConfig m_clientConfig;
    boost::shared_ptr<utils::Configuration> m_config;
    bool m_bLoggedIn = false;
    double m_dLastResub = 0;
    std::vector<std::string> m_markets;
    std::vector<quoter::ConnectionInfo> m_entries;
    std::map<std::string, std::shared_ptr<class ConnectWatch>> m_watches;  // by address
    boost::shared_ptr<quoter::CMirrorMgr> m_mirrors;
    mutable std::mutex m_entryMutex;  // m_entries, m_markets, m_mirrors
};
typedef boost::shared_ptr<DataSourceManager> DataSourceManagerPtr;

}  // namespace pricewell
