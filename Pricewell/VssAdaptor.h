#pragma once
// The bridge between the data-source module of one platform and the clients of the quote
// service: it keeps the client subscriptions per connection, passes each subscribe and
// unsubscribe on to the module, completes the derived prices of every quote the module posts
// (change, ratio, average price, a missing last price) and sends it to each matching
// subscription, keeps the status subscribers and pushes status changes to them, and answers
// the module's questions (is a code still wanted, which codes are wanted).
//
// The subscriptions are also indexed by (stock, meta id, period), so a quote costs its
// matches, not the platform's subscriptions. One reader/writer lock guards the tables and the
// status; no module call is made while it is held.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <boost/weak_ptr.hpp>

#include "recstore/records/CPriceData.h"
#include "toolbox/Bson.h"
#include "wirelay/WireDefs.h"

namespace se {
class DataCenter;
}

namespace mdquoter {

class CVssManager;
class VssModule;

struct VssSubscription {
    std::string market;
    std::string stock;
    int metaId = 0;
    std::vector<std::string> fields;
    long long period = 0;
    long long seq = 0;
};
typedef boost::shared_ptr<VssSubscription> VssSubscriptionPtr;

class VssAdaptor {
public:
    VssAdaptor(const boost::shared_ptr<CVssManager>& manager, const boost::shared_ptr<se::DataCenter>& center);

    bson::BSONObj subscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj unsubscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj subscribeStatus(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    void sendSubscribeData(const bson::BSONObj& message, int kind);
    void sendSubscribeDataContractList(const bson::BSONObj& message, int kind);
    void sendStatus(int status);
    void handleConnectionError(const bson::BSONObj& error, const net::NetConnectionPtr& conn);
    bool isUnsubscribed(const std::string& code) const;
    std::vector<std::string> getSubscriptionList() const;
    std::map<std::string, std::vector<std::string>> getSubscriptionsByMarket() const;
    boost::shared_ptr<VssModule> getModule(const std::string& market) const;

    // Completes the derived prices of a quote of market `mkt` (the data centre's market code).
    void completePrices(zavodurez::CPriceData& record, const std::string& mkt) const;
    // Whether a completed last price is wrong (zero, or beyond any real price).
    static bool isWrongPrice(double last);
    std::size_t subscriptionCount() const;
    std::size_t statusSubscriberCount() const;

private:
    typedef std::tuple<std::string, int, long long> Key;  // stock, meta id, period
    struct Entry {
        net::NetConnectionPtr conn;
        VssSubscriptionPtr sub;
    };
    void indexAdd(const net::NetConnectionPtr& conn, const VssSubscriptionPtr& sub);
    void indexRemove(const VssSubscriptionPtr& sub);
    void sendToMatches(const bson::BSONObj& message, bool complete);
    void reply(const bson::BSONObj& doc, long long seq, const net::NetConnectionPtr& conn) const;

    boost::weak_ptr<CVssManager> m_manager;
    boost::shared_ptr<se::DataCenter> m_center;
    mutable boost::shared_mutex m_lock;
    std::map<net::NetConnectionPtr, std::vector<VssSubscriptionPtr>> m_subscriptions;
    std::map<Key, std::vector<Entry>> m_index;
    std::map<std::string, int> m_stockCounts;   // subscriptions per stock
    std::map<std::string, int> m_combinations;  // subscriptions per stock holding "&"
    std::map<net::NetConnectionPtr, long long> m_statusSubscribers;
    int m_nLastStatus = 0;
    bool m_bStatusPending = false;
};
typedef boost::shared_ptr<VssAdaptor> VssAdaptorPtr;

}  // namespace mdquoter
