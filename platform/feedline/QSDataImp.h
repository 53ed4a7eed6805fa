#pragma once
// The upstream quote engine of one platform: series requests and chained subscriptions sent
// to the client set's current upstream as "subscribeByCount" (answered by pushes
// {"data": quote fields} under the request's sequence number) and ended with "unsubscribe".
// Series requests of one series (market, code, meta id, period and region) share one
// upstream subscription: each push is read once and handed to every request of the series,
// one after another, with the same records; a request that joins gets the latest push at
// once, as a new upstream subscription would send it. The upstream subscription ends with
// the last of its requests.
// A request made while there is no connected upstream is kept without an upstream part; the
// owner requests again after the next login (unrequestAllData, then new requests).
// Thread-safe: one mutex over the table of requests; handlers are called without it, on the
// upstream client's thread.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>

#include "feedline/DataHelper.h"
#include "feedline/Tickbook.h"
#include "wirelay/WireDefs.h"

namespace utils {
class Configuration;
}

namespace se {

class QSDataImp : public boost::enable_shared_from_this<QSDataImp> {
public:
    // (two integers the engine does not use, the quote records of one answer)
    typedef boost::function<void(int, int, const std::vector<quoter::QuoterBasePtr>&)> QuoteResultFunc;
    typedef boost::function<void(const std::string& exchange,
                                 const std::map<std::string, quoter::QuoterAllDataPtr>& quotes)>
        WholeQuoteFunc;
    enum RequestType { REQUEST_DATA = 2, REQUEST_BY_COUNT = 3 };

    QSDataImp(const DataHelperPtr& helper, const boost::shared_ptr<utils::Configuration>& config);

    void setMarketQuoterCacheMode(bool on) { m_bCache = on; }
    void initLRUCache(const boost::shared_ptr<utils::Configuration>& config) {}
    void setMarkets(const std::vector<std::string>& markets);
    std::vector<std::string> markets() const;
    // The platform id sent upstream with every request.
    void setPlatformId(int id) { m_nPlatformId = id; }

    long long request_async(const quoter::TSMetaRequest& request, const QuoteResultFunc& result,
                            const QuoteResultFunc& data);
    void unrequestData(long long id, const quoter::TSMetaInfo& meta, const std::string& unused);
    void unrequestAllData();
    // Forwards the client's parameters upstream; every answer goes to the handler as it came.
    long long subscribeChain(const bson::BSONObj& params, const net::RPCResultFunc& handler);
    // Ends the chained subscription whose id is params "seq".
    void unsubChain(const bson::BSONObj& params);
    void subWholeQuoterForAllMarket(int platform);
    void unsubWholeQuoterForAllMarket(int platform);
    bool wholeQuoterSubscribed() const;
    void clearQuoterSub(const net::NetConnectionPtr& connection) {}
    void setWholeQuoterHandler(const WholeQuoteFunc& func);

    // Requests with an upstream part, and all requests held.
    std::size_t liveRequests() const;
    std::size_t requests() const;
    // Series subscriptions held for the requests (each one upstream subscription at most).
    std::size_t upstreamSubscriptions() const;

    // The quote of a push document {"data": {...}}; empty when it holds none.
    static quoter::QuoterAllDataPtr quoteFromPush(const bson::BSONObj& push);

private:
    struct Request {
        long long upstreamSeq = -1;  // -1: no upstream part
        std::string address;
        std::string market;  // for the client set's watchdog
        int platformId = 0;
        QuoteResultFunc result;
        net::RPCResultFunc chain;
        std::string series;  // the shared subscription it belongs to; "" for none
    };
    typedef std::vector<QuoteResultFunc> Fanout;
    // One upstream subscription of a series and its requests.
    struct Shared {
        Request upstream;            // its upstream part
        long long generation = 0;    // the answers of an earlier subscription of the series are not its
        std::map<long long, QuoteResultFunc> members;
        std::shared_ptr<const Fanout> fanout;  // the members' handlers, remade when they change
        std::vector<quoter::QuoterBasePtr> last;
        // Held over each hand-out (not m_mutex): a request that joins gets the latest push in
        // its order with the pushes after it.
        std::shared_ptr<std::mutex> delivery = std::make_shared<std::mutex>();
    };
    static std::string seriesKey(const quoter::TSMetaRequest& request);
    static void remakeFanout(Shared& shared);
    long long send(long long id, const std::string& name, const bson::BSONObj& params, bool oneShot);
    long long joinSeries(const quoter::TSMetaRequest& request, const QuoteResultFunc& result);
    void sendSeries(const std::string& key, long long generation, const bson::BSONObj& params);
    void onSeriesAnswer(const std::string& key, long long generation, const bson::BSONObj& result,
                        const bson::BSONObj& error);
    void onAnswer(long long id, const bson::BSONObj& result, const bson::BSONObj& error, bool oneShot);
    void cancelUpstream(const Request& r);

    DataHelperPtr m_helper;
    boost::shared_ptr<utils::Configuration> m_config;
    bool m_bCache = false;
    int m_nPlatformId = 0;
    mutable std::mutex m_mutex;
    long long m_nNextId = 0;
    std::map<long long, Request> m_requests;
    std::map<std::string, Shared> m_series;
    std::vector<std::string> m_markets;
    bool m_bWhole = false;
    WholeQuoteFunc m_whole;
};
typedef boost::shared_ptr<QSDataImp> QSDataImpPtr;

}  // namespace se
