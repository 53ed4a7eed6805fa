#pragma once
// OptionClient: one connection to an option quote gateway. It connects to the first address of
// its connection entry, polls every contract of its table every period (3 s unless set) with one
// "request" each, turns each record of a reply into a depth record and hands it to its owner.
// It reconnects by itself (a period after a failed attempt, at once when polling finds it
// disconnected).
//
// Threads: the connection, its callbacks and the reconnect timer run on the client's own loop;
// the poll timer, subscribe and unsubscribe on the owner's main loop (the callbacks post what
// they do to the poll timer there). The table is locked.
// A client does nothing more once its owner no longer counts it as its own (a reload made a
// new pool) or the owner is gone.
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/deadline_timer.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "Pricewell/CTPConnInfo.h"
#include "Pricewell/optionvss/OptionGateway.h"
#include "mdapi/MdApi.h"
#include "toolbox/ClientPool.h"

namespace net {
class RPCClient;
}
namespace se {
class DataCenter;
}

namespace mdquoter {
namespace optionvss {

class OptionClient;
typedef boost::shared_ptr<CThostFtdcDepthMarketDataField> DepthPtr;

// What a client needs of the module that owns it.
class OptionClientOwner {
public:
    virtual ~OptionClientOwner() = default;
    // Whether the client is one of the owner's current pool.
    virtual bool ownsClient(const OptionClient* client) const = 0;
    // A record of a reply; called on the client's loop, the record is not touched afterwards.
    virtual void onResponse(const DepthPtr& record) = 0;
};

extern const char* const kOptionMarket;  // "SHO": where codes are looked up
constexpr int kOptionPollSeconds = 3;

class OptionClient : public utils::base_client, public boost::enable_shared_from_this<OptionClient> {
public:
    OptionClient(const std::string& logger, boost::asio::io_context& mainLoop,
                 const boost::shared_ptr<se::DataCenter>& center);
    ~OptionClient() override;

    void init(const CTPConnInfo& entry, const boost::weak_ptr<OptionClientOwner>& owner);
    // Period of the poll and of the reconnect delay (kOptionPollSeconds unless set).
    void setPeriod(std::chrono::milliseconds period) { m_period.store(period.count()); }
    std::chrono::milliseconds period() const { return std::chrono::milliseconds(m_period.load()); }
    void connect() override;
    // Nothing to close: a client left out of its owner's pool goes quiet by itself.
    void close() override {}

    void subscribe(const std::vector<std::string>& codes);
    // Enters the codes as subscribe does, without asking now: the first poll after the
    // connection asks for them (the codes a new client takes over).
    void watch(const std::vector<std::string>& codes);
    void unsubscribe(const std::vector<std::string>& codes);

    // The reply to one "request" (the client's loop).
    void onResponse(const bson::BSONObj& result, const bson::BSONObj& error);

    // The depth record of one reply record: the gateway's texts, then the time of day and the
    // code's limits and previous prices from the data centre. A field the record lacks (or
    // gives as no text) stays unset; a text that is not a number throws.
    void fillDepth(CThostFtdcDepthMarketDataField& depth, const bson::BSONObj& record) const;

    std::map<std::string, int> table() const;
    const std::string& host() const { return m_strHost; }
    int port() const { return m_nPort; }

private:
    bool belongs() const;
    void onConnected(const bson::BSONObj& result, const bson::BSONObj& error);
    void onTimer(const boost::system::error_code& ec);
    void armPoll();
    // Runs fn on the poll timer's loop (the owner's main loop) for a live client.
    void onPollLoop(void (OptionClient::*fn)());
    void cancelPoll() { m_pollTimer.cancel(); }
    void subscMktData(const std::string& code, const OptionReq& req);
    OptionReq request() const { return OptionReq{m_entry.investorId}; }

    std::string m_logger;
    CTPConnInfo m_entry;
    boost::weak_ptr<OptionClientOwner> m_owner;
    boost::asio::deadline_timer m_pollTimer;
    boost::asio::deadline_timer m_reconnectTimer;
    boost::shared_ptr<net::RPCClient> m_client;
    boost::shared_ptr<se::DataCenter> m_center;
    std::map<std::string, int> m_table;  // under m_tableMutex
    mutable std::mutex m_tableMutex;
    std::string m_strHost;
    int m_nPort = 0;
    int m_nAddressIndex = -1;
    std::atomic<long long> m_period{std::chrono::milliseconds(std::chrono::seconds(kOptionPollSeconds)).count()};
};
typedef boost::shared_ptr<OptionClient> OptionClientPtr;

}  // namespace optionvss
}  // namespace mdquoter
