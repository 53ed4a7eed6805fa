#pragma once
// The upstream client set of one platform: its clients by address, one of them current, a
// usable mark per address and the upstream's time. Thread-safe (one mutex).
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "wirelay/WireDefs.h"

namespace se {

class DataHelper {
public:
    enum ClientStatus { STATUS_UNKNOWN = -1, STATUS_UNUSABLE = 0, STATUS_USABLE = 1 };
    // Watchdog events: 0 no data pushed for `seconds` (`count` times in a row), 1 data too slow.
    typedef boost::function<void(int event, const std::string& market, int count, int seconds)> WatchFunc;

    DataHelper() = default;
    ~DataHelper();

    // The first client added becomes the current one.
    void addClient(const std::string& address, const net::RPCClientPtr& client);
    net::RPCClientPtr getClient() const;
    net::RPCClientPtr getClient(const std::string& address) const;
    // Closes and drops every client.
    void clearClient();
    // Closes and drops the client of one address; the next one (in the order added) becomes
    // current when it was the current one.
    void removeClient(const std::string& address);
    void addSeq(const std::string& address, long long id);
    // The current client's address; "" when there is none.
    std::string getKey() const;
    void updateClientStatus(const std::string& address, int status);
    int clientStatus(const std::string& address) const;
    void setServerTime(const std::string& address, int64_t time);
    int64_t serverTime(const std::string& address) const;
    // Makes the next client (in the order added) not marked unusable the current one; false
    // when there is no other such client.
    bool changeClient();
    // When the current client is marked unusable, `address` (usable) becomes the current one:
    // an upstream that came back takes over from a dead one. True when it did.
    bool takeOver(const std::string& address);
    std::vector<std::string> addresses() const;

    void registerCallback(const WatchFunc& func);
    void startTimer();
    bool timerStarted() const;

private:
    struct Entry {
        net::RPCClientPtr client;
        int status = STATUS_UNKNOWN;
        long long seq = 0;
        int64_t serverTime = 0;
    };
    mutable std::mutex m_mutex;
    std::vector<std::string> m_order;
    std::map<std::string, Entry> m_clients;
    std::string m_current;
    WatchFunc m_watch;
    bool m_bTimerStarted = false;
};
typedef boost::shared_ptr<DataHelper> DataHelperPtr;

}  // namespace se
