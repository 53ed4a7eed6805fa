#pragma once
// The quote server's request and subscription manager: routes every subscription by its
// platform id to the upstream connection of the platform (ids 1 to 20000 and mapped ids) or
// to the module manager of the platform (all others), keeps a record of each client
// subscription per connection and sequence number so that it can cancel, request again and
// clean up, and turns upstream quotes into pushes. Its settings, "reloadConfig", "reload" and
// the market-status notifications are in MdQuoterSettings.cpp.
//
// Threads: the remote functions run on the RPC engine's threads; re-subscriptions and market
// re-initialisations run on the manager's own strand (one worker thread, joined by stop()).
// m_mutex guards both record tables and is held during the upstream calls of "unsubscribe",
// of the connection loss and of a re-subscription. The tables of connections and module
// managers and the platform map are fixed once init has returned.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/enable_shared_from_this.hpp>

#include "Pricewell/DataSourceManager.h"
#include "Pricewell/IVssManager.h"
#include "feedline/DataCenter.h"
#include "feedline/Tickbook.h"
#include "recstore/records/CPriceData.h"
#include "wirelay/RPCClientConfig.h"
#include "wirelay/WireDefs.h"

namespace utils {
class Configuration;
}

namespace pricewell {

class LuaConfig;

// One client subscription; its sequence number is its key.
struct SubscriptionRecord {
    int platformId = 0;
    long long requestId = 0;  // 0 for module-manager subscriptions
    std::string market;       // mirror subscriptions
    bson::BSONObj params;     // owned copy
    quoter::TSMetaInfo series;
    int model = 0;            // the push model the client asked for
};
typedef boost::shared_ptr<SubscriptionRecord> SubscriptionRecordPtr;
typedef std::map<long long, SubscriptionRecordPtr> SeqRecords;

class MdQuoterManager : public boost::enable_shared_from_this<MdQuoterManager> {
public:
    // Push models: plain quote records, and the compressed form.
    enum PushModel { MODEL_PLAIN = 0, MODEL_COMPRESSED = 1 };
    // Ids that go upstream without a platform-map row.
    static constexpr int kUpstreamFirst = 1;
    static constexpr int kUpstreamLast = 20000;
    // The module manager made when no platform is listed.
    static constexpr int kDefaultVssPlatform = 20001;

    // `io` runs the upstream clients (the RPC engine's I/O service).
    MdQuoterManager(const boost::shared_ptr<utils::Configuration>& config, const net::RPCServerPtr& server,
                    const se::DataCenterPtr& center, boost::asio::io_context& io);
    ~MdQuoterManager();

    // Before init: how module managers are made (none without it).
    void setVssFactory(const VssManagerFactory& factory) { m_vssFactory = factory; }
    // Reads the settings, makes the upstream connections and module managers, starts the
    // worker thread. `lua` may be null (module managers then get an empty configuration).
    void init(LuaConfig* lua);
    void postInit();
    // Stops and joins the worker thread; idempotent.
    void stop();

    // Remote functions.
    bson::BSONObj subscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn, bool erase);
    bson::BSONObj unsubscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn, bool erase);
    bson::BSONObj subscribeStatus(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj subscribeQuoteMirror(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj unsubscribeQuoteMirror(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj requestByCount(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj reloadConfig(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj reload(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);

    bson::BSONObj onConnectionError(long long seq, const net::NetConnectionPtr& conn);
    void onConnected(const net::NetConnectionPtr& conn);
    // Posts the re-request of every recorded subscription of the platform to the strand.
    void resubscribe(int platform);
    void onNotification(const std::string& name, const bson::BSONObj& params, const std::string& server);
    void reconnect(int kind, const std::string& text, const std::string& name, const bson::BSONObj& params);
    void onMarketInit(const std::string& market);
    void reloadUpstream(int platform, const std::vector<quoter::ConnectionInfo>& infos);

    int mapPlatformId(int id) const;
    bool isMappedPlatform(int id) const;
    bool isChainPlatform(int p) const;
    // A mapped id served by an upstream connection (rather than by module managers).
    bool isUpstreamPlatform(int p) const;
    DataSourceManagerPtr getDataSourceManager(int platform) const;
    IVssManagerPtr getVssManager(int platform) const;
    std::map<int, DataSourceManagerPtr> dataSourceManagers() const { return m_upstreams; }
    std::map<int, IVssManagerPtr> vssManagers() const { return m_vss; }
    std::vector<std::string> marketsOfPlatform(int platform) const;
    void readSeriesRequest(const bson::BSONObj& params, quoter::TSMetaInfo& series, quoter::TRegionInfo& region) const;
    // The access rule of "reloadConfig" and "reload" for the caller's host.
    bool isAllowedReloadCaller(const std::string& host) const;
    bool islast() const { return m_bIslast; }
    const net::RPCClientConfig& clientConfig() const { return m_clientConfig; }

    // The quote record pushed for an upstream quote of the series.
    static zavodurez::CPriceDataPtr toPriceData(const quoter::QuoterAllData& quote, const quoter::TSMetaInfo& series,
                                                const se::RPCStockCodeInfo& info);

    // Test probes: the records of a connection, and a wait until the strand has run what was
    // posted before the call.
    SeqRecords records(const net::NetConnectionPtr& conn) const;
    SeqRecords mirrorRecords(const net::NetConnectionPtr& conn) const;
    std::size_t connectionsWithRecords() const;
    void drainStrand();

private:
    void subscribeUpstream(const bson::BSONObj& params, int p, long long seq, const net::NetConnectionPtr& conn);
    void subscribeSources(const bson::BSONObj& params, int p, long long seq, const net::NetConnectionPtr& conn);
    void unsubscribeUpstream(const bson::BSONObj& params, int p, const net::NetConnectionPtr& conn, bool erase);
    void requestUpstream(const net::NetConnectionPtr& conn, int p, const bson::BSONObj& params, long long seq);
    void recordSubscription(const net::NetConnectionPtr& conn, long long seq, const SubscriptionRecordPtr& record);
    // Ends the upstream part of a record (a chain subscription or a series request).
    void cancelUpstream(const DataSourceManagerPtr& upstream, const SubscriptionRecord& record) const;
    long long requestUpstreamQuote(const DataSourceManagerPtr& upstream, int p, long long seq,
                                   const net::NetConnectionPtr& conn, const SubscriptionRecord& record) const;
    void doResubscribe(int platform);
    void pushQuote(const std::vector<quoter::QuoterBasePtr>& results, int p, long long seq, int model,
                   const quoter::TSMetaInfo& series, const net::NetConnectionPtr& conn) const;
    void sendRequestResult(const std::vector<quoter::QuoterBasePtr>& results, int p, long long seq, int t,
                           const quoter::TSMetaInfo& series, const net::NetConnectionPtr& conn) const;
    void onChainResponse(const bson::BSONObj& data, const bson::BSONObj& error, long long seq,
                         const net::NetConnectionPtr& conn) const;
    void readClientConfig();
    // The refusal of a reload call from a caller the access rule does not admit.
    bool refused(const net::NetConnectionPtr& conn, const char* what) const;

    boost::shared_ptr<utils::Configuration> m_config;
    net::RPCServerPtr m_server;
    se::DataCenterPtr m_center;
    boost::asio::io_context& m_upstreamIO;
    VssManagerFactory m_vssFactory;

    std::map<int, DataSourceManagerPtr> m_upstreams;
    std::map<int, IVssManagerPtr> m_vss;
    std::map<int, int> m_platformMap;
    std::map<std::string, std::string> m_vssFuncs;
    bool m_bIslast = true;
    int m_nSubFromWholeQuoter = 0;
    int m_nFutureWholeQuoter = 0;
    std::string m_reloadIpPrefix;
    net::RPCClientConfig m_clientConfig;

    mutable std::mutex m_mutex;
    std::map<net::NetConnectionPtr, boost::shared_ptr<SeqRecords>> m_records;
    std::map<net::NetConnectionPtr, boost::shared_ptr<SeqRecords>> m_mirrorRecords;

    boost::asio::io_context m_io;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_work;
    boost::asio::io_context::strand m_strand;
    std::thread m_worker;
};
typedef boost::shared_ptr<MdQuoterManager> MdQuoterManagerPtr;

}  // namespace pricewell
