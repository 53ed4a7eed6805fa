#pragma once
// The option source: quotes of market "SHO" polled from option quote gateways through a pool
// of OptionClients, one per connection entry. Each record a client hands back is kept when a
// client of the quote service wants its code and it is newer than the cached one of that code
// (the first record of a second wins), turned into a quote record, posted to the manager
// (1010) and fed to the mirrors. A subscription is answered at once from the cache (1000,
// 1004, 1005, 1010) and passed on to every client. The pool's combined status reaches the
// manager as 3 (connected), 1 (connecting) or 0 (disconnected).
//
// The cache belongs to one trading date: a record of a later date empties it first; a record
// dated before the cache's date is dropped with one line (a late answer of a gateway that has
// not rolled over must not throw the day's quotes away).
//
// Settings: [optionvss] pollMilliseconds, the clients' poll period and reconnect delay
// (3000). Connections come only from the manager's reloads; each accepted reload replaces the
// pool and its clients as a whole and starts them.
//
// Threads: the main loop runs the reloads, the status reports and every call on a client; the
// worker loop the records, one at a time; subscribe and unsubscribe come from the manager's
// threads. The cache lock guards the cache and the trading date (shared while replies are
// sent from it); the counter lock serialises the per-code sequence counters of the base; the
// pool lock the pool pointer. Lock order: cache, counter.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "Pricewell/VssModule.h"
#include "Pricewell/futuresbase/FuturesQuotes.h"
#include "Pricewell/optionvss/OptionClient.h"
#include "toolbox/ClientPool.h"

namespace mdquoter {
namespace optionvss {

class OptionVss : public VssModule {
public:
    // What the manager is told of the pool's status.
    enum Report { REPORT_NONE = 0, REPORT_CONNECTING = 1, REPORT_CONNECTED = 3 };
    static const char* const kSection;        // "optionvss"
    static const char* const kPollSetting;    // "pollMilliseconds"
    static const char* const kInitPoolName;   // "conn"
    static const char* const kPoolName;       // "optionVss-client-pool"
    // How long shutdown waits for the clients still finishing a callback on their own loops.
    static constexpr int kClientEndSeconds = 10;

    explicit OptionVss(const std::string& name);
    ~OptionVss() override;

    bool onInit() override;
    bson::BSONObj subscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) override;
    bson::BSONObj unsubscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) override;
    void startVde() override;
    void reloadVde(const std::vector<CTPConnInfo>& infos) override;
    // After stop and the end of the module threads: the clients go quiet and are released
    // before the loops they use end.
    void shutdown() override;

    void doReloadVde(const std::vector<CTPConnInfo>& infos);
    void initClientPool();
    utils::BaseClientPtr createClient(const std::string& name);
    // A record of a client (its own loop): moved to the worker loop.
    void onResponse(const DepthPtr& record);
    void doHandleData(const DepthPtr& record);
    void publishData(const DepthPtr& record, int64_t timestamp);
    void replyFullQuote(const CThostFtdcDepthMarketDataField& record, const std::string& market, int64_t timestamp,
                        long long seq, const net::NetConnectionPtr& conn);
    void onPoolStatus(int status);
    void reportPoolStatus(int status);

    // The quote record of a depth record, as the futures sources make it.
    void fillPriceData(const CThostFtdcDepthMarketDataField& record, zavodurez::CPriceData& out) const;

    int tradeDate() const;
    bool cached(const std::string& code) const;
    std::vector<std::string> cachedCodes() const;
    utils::ClientPoolPtr pool() const;
    std::vector<OptionClientPtr> clients() const;
    std::chrono::milliseconds pollPeriod() const { return m_pollPeriod; }
    // Runs what was posted to the worker or main loop before the call (tests).
    void drainWorker();
    void drainMain();

private:
    class Link;
    struct CacheEntry {
        DepthPtr record;  // not changed once cached
        int64_t timestamp;
    };
    bool ownsClient(const OptionClient* client) const;
    // Posts fn(client) to the main loop for every client of the current pool.
    void onEveryClient(void (OptionClient::*fn)(const std::vector<std::string>&), const std::vector<std::string>& codes);
    void answerFromCache(const CacheEntry& entry, int metaId, const std::string& market, long long seq,
                         const net::NetConnectionPtr& conn);

    std::vector<CTPConnInfo> m_connections;  // main loop
    utils::ClientPoolPtr m_pool;             // under m_poolMutex
    mutable std::mutex m_poolMutex;
    mutable boost::shared_mutex m_cacheLock;
    std::map<std::string, CacheEntry> m_cache;
    int m_nTradeDate = 0;
    std::mutex m_counterMutex;
    boost::shared_ptr<Link> m_link;
    std::chrono::milliseconds m_pollPeriod{std::chrono::seconds(kOptionPollSeconds)};
    // Clients made and not yet destroyed (their poll timers run on the main loop); shared with
    // the clients' deleters, which may run after the module.
    struct LiveClients {
        std::mutex mutex;
        std::condition_variable ended;
        int count = 0;
    };
    std::shared_ptr<LiveClients> m_live;
};
typedef boost::shared_ptr<OptionVss> OptionVssPtr;

}  // namespace optionvss
}  // namespace mdquoter
