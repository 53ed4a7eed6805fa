#pragma once
// The futures data source: one FutureClient per configured connection, started and stopped by
// daily time windows (the futures base, FuturesSource). Each depth record a client receives is
// checked (usable prices and time, trade time, trading day, settlement), kept as the newest of
// its instrument in the last-data cache (older or repeated records are dropped), turned into a
// quote record and posted to the manager, and fed to the mirrors; combination codes
// "<prefix> <leg1>&<leg2>" are built from their legs. A client's subscription is answered at
// once from the cache.
//
// Settings: those of the base; [arbitrage] start; [setting] isFilter (1; read at start and at
// each reload); [fuvss] data_source, l1_data_cache_dir, userdata_dir ("../userdata").
//
// Threads: as the base's; the API threads call handleVdeRawData. The cache lock also guards
// the combination map. A record costs no INFO line: counters and a summary every
// kSummarySeconds.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/steady_timer.hpp>

#include "Pricewell/fuvss/FutureClient.h"
#include "Pricewell/futuresbase/FuturesSource.h"

namespace mdquoter {
namespace fuvss {

class FutureVss : public futures::FuturesSource<FutureClient, CThostFtdcDepthMarketDataField> {
public:
    static constexpr int kSummarySeconds = 60;

    // What happened to the records that came, since the start.
    struct Counts {
        uint64_t received = 0, published = 0, unusable = 0, outOfTime = 0, unwanted = 0, stale = 0, repeated = 0;
    };

    explicit FutureVss(const std::string& name);
    ~FutureVss() override;

    bool onInit() override;
    bson::BSONObj subscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) override;
    bson::BSONObj unsubscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) override;
    void shutdown() override;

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

    std::vector<std::string> getSubscribedCodes() const;

    Counts counts() const;
    std::set<std::string> combinationsOf(const std::string& leg) const;

protected:
    FutureClientPtr makeClient(const CTPConnInfo& info) override;
    void beforeReload() override { readFilterSetting(); }
    void afterReload() override;

private:
    // Why a record is not usable; empty when it is.
    static std::string unusableReason(const CThostFtdcDepthMarketDataField& record);
    // A full or combination quote answered to one subscriber; a full one feeds the mirrors too.
    void postQuoteTo(const std::string& market, const std::string& code, const zavodurez::CPriceData& quote,
                     long long seq, const net::NetConnectionPtr& conn, bool mirror);
    void feedMirror(const zavodurez::CPriceData& quote);
    void readFilterSetting();
    // Counts a dropped record; its line is written once per kind and summary period.
    void noteDrop(std::atomic<uint64_t>& counter, const char* kind, int level, const std::string& line);
    void armSummary();

    std::map<std::string, std::set<std::string>> m_combinations;
    int m_nArbitrage = 0;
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
