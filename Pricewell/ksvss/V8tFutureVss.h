#pragma once
// The second futures data source: one V8tFutureClient per configured connection, started and
// stopped by daily time windows (the futures base, FuturesSource). Each depth record gets its
// exchange's code form normalised ("SZ" and "CZCE" codes carry a "1" more at the vendor), is
// tested against its market's trade times (always), kept as the newest of its instrument in
// the last-data cache (a record not newer than the cached one is dropped) and published under
// its local code. A client's subscription is answered at once from the cache and passed to
// the clients as a (market, vendor code) pair. No combinations, no mirrors.
//
// Settings: those of the base; [fuvss] data_source, l1_data_cache_dir, userdata_dir
// ("../userdata"); [v8tfuvss] connect_timeout_ms (30000).
//
// Threads: as the base's; the main loop also runs the clients' timers and restarts, and the
// API threads call handleVdeRawData.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Pricewell/futuresbase/FuturesSource.h"
#include "Pricewell/ksvss/V8tFutureClient.h"

namespace mdquoter {
namespace v8tfuvss {

class V8tFutureVss : public futures::FuturesSource<V8tFutureClient, KingstarAPI::CThostFtdcDepthMarketDataField> {
public:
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

    bson::BSONObj subscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) override;
    bson::BSONObj unsubscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) override;

    void handleVdeRawData(const KsDepthRecordPtr& record);
    void doHandleData(const KsDepthRecordPtr& record, int64_t updateTime);
    void publishData(const KsDepthRecordPtr& record);
    void fillPriceData(const KingstarAPI::CThostFtdcDepthMarketDataField& record, zavodurez::CPriceData& out) const;

    std::map<std::string, std::vector<std::string>> getSubscribedCodes() const;

protected:
    V8tFutureClientPtr makeClient(const CTPConnInfo& info) override;
    // The stops' releases of their API objects end before the loops do.
    void afterClientsStopped() override;

private:
    void replyFullQuote(const KingstarAPI::CThostFtdcDepthMarketDataField& record, const std::string& market,
                        long long seq, const net::NetConnectionPtr& conn);
    // The (market, code) pair the clients take for a request.
    std::vector<MarketCode> pairsOf(const bson::BSONObj& params, std::string& stock) const;
};

}  // namespace v8tfuvss
}  // namespace mdquoter
