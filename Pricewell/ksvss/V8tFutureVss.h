#pragma once
// The second futures data source: one V8tFutureClient per configured connection, started and
// stopped by daily time windows as the first futures source does. Each depth record gets its
// exchange's code form normalised ("SZ" and "CZCE" codes carry a "1" more at the vendor), is
// tested against its market's trade times (always), kept as the newest of its instrument in
// the last-data cache (a record not newer than the cached one is dropped) and published under
// its local code. A client's subscription is answered at once from the cache and passed to
// the clients as a (market, vendor code) pair. No combinations, no mirrors.
//
// Settings: [validTimeInterval] startTime, endTime ("|"-separated HHMMSS), repeatedTime (5),
// sleepTime (60 s); [fuvss] data_source, l1_data_cache_dir, userdata_dir ("../userdata");
// [v8tfuvss] connect_timeout_ms (30000).
//
// Threads: the main loop runs the client operations, their timers and the reloads, the worker
// loop the accepted records and the client notices; the API threads call handleVdeRawData.
// The cache lock guards the cache and the trade date, the client lock the client and
// connection lists, the flag lock the in-window and started flags.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/thread/shared_mutex.hpp>

#include "Pricewell/VssModule.h"
#include "Pricewell/ksvss/V8tFutureClient.h"

namespace mdquoter {
namespace v8tfuvss {

class V8tFutureVss : public VssModule {
public:
    enum Status { STATUS_NONE = 0, STATUS_LOGGED_IN = 3 };
    enum MetaId { META_COMPACT = 1000, META_BID_SIDE = 1004, META_ASK_SIDE = 1005, META_FULL = 1010 };

    explicit V8tFutureVss(const std::string& name);
    ~V8tFutureVss() override;

    // The vendor's form of a local code: "1" after the first two characters (after the 6th and
    // the 12th of a combination code "<prefix> <leg>&<leg>"); empty for a code too short.
    static std::string toVendorCode(const std::string& code);
    // Back to the local form; empty for a code too short.
    static std::string toLocalCode(const std::string& code);
    // The code a client subscribes for a code of `market`: the vendor's form for "SZ" and
    // "CZCE" (the code itself when it has none).
    static std::string vendorCodeOf(const std::string& market, const std::string& code);

    bool onInit() override;
    void checkIsInTimeInterval() override;
    bson::BSONObj subscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) override;
    bson::BSONObj unsubscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) override;
    void startVde() override;
    void reloadVde(const std::vector<CTPConnInfo>& infos) override;
    void shutdown() override;

    void do_reloadAllVde(const std::vector<CTPConnInfo>& infos);
    void createClients();
    void handleVdeRawData(const KsDepthRecordPtr& record);
    void doHandleData(const KsDepthRecordPtr& record, int64_t updateTime);
    void publishData(const KsDepthRecordPtr& record);
    void fillPriceData(const KingstarAPI::CThostFtdcDepthMarketDataField& record, zavodurez::CPriceData& out) const;

    void onClientLogin(const CTPConnInfo& info);
    void onClientDisconnected(const CTPConnInfo& info);
    std::map<std::string, std::vector<std::string>> getSubscribedCodes() const;

    bool isInTimeInterval() const;
    // One pass of the time checker (the loop sleeps sleepTime between two).
    void checkPass();

    int status() const { return m_nStatus.load(); }
    int tradeDate() const;
    std::vector<V8tFutureClientPtr> clients() const;
    bool cached(const std::string& code) const;
    // Runs what was posted to the worker or main loop before the call (tests).
    void drainWorker();
    void drainMain();

private:
    struct CacheEntry {
        KingstarAPI::CThostFtdcDepthMarketDataField record;
        int64_t timestamp;
    };
    void replyCompactQuote(const KingstarAPI::CThostFtdcDepthMarketDataField& record, int64_t timestamp,
                           const std::string& market, long long seq, const net::NetConnectionPtr& conn);
    void replyOrderBookSide(const KingstarAPI::CThostFtdcDepthMarketDataField& record, int64_t timestamp,
                            const std::string& market, long long seq, const net::NetConnectionPtr& conn, int kind);
    void replyFullQuote(const KingstarAPI::CThostFtdcDepthMarketDataField& record, const std::string& market,
                        long long seq, const net::NetConnectionPtr& conn);
    static bson::BSONObj quoteMessage(const std::string& market, const std::string& code,
                                      const zavodurez::CPriceData& quote);
    void sendReply(const bson::BSONObj& reply, long long seq, const net::NetConnectionPtr& conn);
    void updateStatus(int status);
    // The (market, code) pair the clients take for a request.
    std::vector<MarketCode> pairsOf(const bson::BSONObj& params, std::string& stock) const;

    std::vector<CTPConnInfo> m_connections;
    std::vector<V8tFutureClientPtr> m_vssClientPool;
    mutable std::mutex m_clientMutex;
    std::map<std::string, CacheEntry> m_cache;
    mutable boost::shared_mutex m_cacheLock;
    int m_nTradeDate = 0;
    std::atomic<int> m_nStatus{STATUS_NONE};
    bool m_bInWindow = false;
    bool m_bStarted = false;
    mutable std::mutex m_flagMutex;
    std::vector<int> m_vecStartTime;
    std::vector<int> m_vecEndTime;
    int m_repeatedTimes = 5;
    int m_sleepTime = 60;
    int m_nStartsMade = 0, m_nStopsMade = 0;
};

}  // namespace v8tfuvss
}  // namespace mdquoter
