#pragma once
// The futures data source: one FutureClient per configured connection, started and stopped by
// daily time windows. Each depth record a client receives is checked (usable prices and time,
// trade time, trading day, settlement), kept as the newest of its instrument in the last-data
// cache (older or repeated records are dropped), turned into a quote record and posted to the
// manager, and fed to the mirrors; combination codes "<prefix> <leg1>&<leg2>" are built from
// their legs. A client's subscription is answered at once from the cache.
//
// Settings: [validTimeInterval] startTime, endTime ("|"-separated HHMMSS), repeatedTime (5),
// sleepTime (60 s); [arbitrage] start; [setting] isFilter (1; read at start and at each
// reload); [fuvss] data_source, l1_data_cache_dir, userdata_dir ("../userdata").
//
// Threads: the main loop runs the client operations and the reloads, the worker loop the
// accepted records and the client notices; the API threads call handleVdeRawData. The cache
// lock guards the cache, the combination map and the trade date; the client lock the client
// and connection lists; the flag lock the in-window and started flags. A record costs no
// INFO line: counters and a summary every kSummarySeconds.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "Pricewell/VssModule.h"
#include "Pricewell/fuvss/FutureClient.h"

namespace mdquoter {
namespace fuvss {

// The bid (1004) or ask (1005) side of a cached record's five levels, answered to one
// subscriber of `module`.
void replyOrderBookSide(const CThostFtdcDepthMarketDataField& record, VssModule& module, const std::string& market,
                        int64_t timestamp, long long seq, const net::NetConnectionPtr& conn, int kind);

class FutureVss : public VssModule {
public:
    enum Status { STATUS_NONE = 0, STATUS_LOGGED_IN = 3 };
    enum MetaId { META_COMPACT = 1000, META_BID_SIDE = 1004, META_ASK_SIDE = 1005, META_FULL = 1010 };
    static constexpr int kSummarySeconds = 60;

    // What happened to the records that came, since the start.
    struct Counts {
        uint64_t received = 0, published = 0, unusable = 0, outOfTime = 0, unwanted = 0, stale = 0, repeated = 0;
    };

    explicit FutureVss(const std::string& name);
    ~FutureVss() override;

    bool onInit() override;
    void checkIsInTimeInterval() override;
    bson::BSONObj subscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) override;
    bson::BSONObj unsubscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) override;
    void startVde() override;
    void reloadVde(const std::vector<CTPConnInfo>& infos) override;
    void shutdown() override;

    void do_reloadAllVde(const std::vector<CTPConnInfo>& infos);
    void createClients();
    void handleVdeRawData(const DepthRecordPtr& record);
    void doHandleData(const DepthRecordPtr& record, int64_t updateTime);
    void publishData(const DepthRecordPtr& record);
    void fillPriceData(const CThostFtdcDepthMarketDataField& record, zavodurez::CPriceData& out) const;
    void buildCombinationQuote(const CThostFtdcDepthMarketDataField& leg1, const CThostFtdcDepthMarketDataField& leg2,
                               const std::string& code, zavodurez::CPriceData& out) const;
    void replyCompactQuote(const CThostFtdcDepthMarketDataField& record, int64_t timestamp, const std::string& market,
                           long long seq, const net::NetConnectionPtr& conn);
    void replyFullQuote(const CThostFtdcDepthMarketDataField& record, const std::string& market, long long seq,
                        const net::NetConnectionPtr& conn);
    void replyCombinationQuote(const CThostFtdcDepthMarketDataField& leg1, const CThostFtdcDepthMarketDataField& leg2,
                               const std::string& code, const std::string& market, long long seq,
                               const net::NetConnectionPtr& conn);

    void onClientLogin(const CTPConnInfo& info);
    void onClientDisconnected(const CTPConnInfo& info);
    std::vector<std::string> getSubscribedCodes() const;

    bool isInTimeInterval() const;
    // One pass of the time checker (the loop sleeps sleepTime between two).
    void checkPass();

    int status() const { return m_nStatus.load(); }
    int tradeDate() const;
    Counts counts() const;
    std::vector<FutureClientPtr> clients() const;
    bool cached(const std::string& code) const;
    std::set<std::string> combinationsOf(const std::string& leg) const;
    const std::vector<int>& startTimes() const { return m_vecStartTime; }
    const std::vector<int>& endTimes() const { return m_vecEndTime; }
    // Runs what was posted to the worker or main loop before the call (tests).
    void drainWorker();
    void drainMain();

private:
    struct CacheEntry {
        CThostFtdcDepthMarketDataField record;
        int64_t timestamp;
    };
    // Why a record is not usable; empty when it is.
    static std::string unusableReason(const CThostFtdcDepthMarketDataField& record);
    static bson::BSONObj quoteMessage(const std::string& market, const std::string& code,
                                      const zavodurez::CPriceData& quote);
    // A full or combination quote answered to one subscriber; a full one feeds the mirrors too.
    void postQuoteTo(const std::string& market, const std::string& code, const zavodurez::CPriceData& quote,
                     long long seq, const net::NetConnectionPtr& conn, bool mirror);
    void feedMirror(const zavodurez::CPriceData& quote);
    void readFilterSetting();
    // Counts a dropped record; its line is written once per kind and summary period.
    void noteDrop(std::atomic<uint64_t>& counter, const char* kind, int level, const std::string& line);
    void armSummary();
    void sendReply(const bson::BSONObj& reply, long long seq, const net::NetConnectionPtr& conn);
    void updateStatus(int status);

    std::vector<CTPConnInfo> m_connections;
    std::vector<FutureClientPtr> m_vssClientPool;
    mutable std::mutex m_clientMutex;
    std::map<std::string, CacheEntry> m_cache;
    mutable boost::shared_mutex m_cacheLock;
    int m_nTradeDate = 0;
    std::atomic<int> m_nStatus{STATUS_NONE};
    std::map<std::string, std::set<std::string>> m_combinations;
    int m_nArbitrage = 0;
    bool m_bInWindow = false;
    bool m_bStarted = false;
    mutable std::mutex m_flagMutex;
    std::vector<int> m_vecStartTime;
    std::vector<int> m_vecEndTime;
    int m_repeatedTimes = 5;
    int m_sleepTime = 60;
    int m_nStartsMade = 0, m_nStopsMade = 0;
    std::atomic<int> m_nIsFilter{1};
    std::mutex m_counterMutex;  // m_counterMutex guards the next two
    Counts m_reported;          // counts at the last summary
    std::set<std::string> m_linedThisPeriod;
    std::atomic<uint64_t> m_nReceived{0}, m_nPublished{0}, m_nUnusable{0}, m_nOutOfTime{0}, m_nUnwanted{0}, m_nStale{0},
        m_nRepeated{0};
    std::unique_ptr<boost::asio::steady_timer> m_summary;
};

}  // namespace fuvss
}  // namespace mdquoter
