#pragma once
// The upstream client set of one platform: its clients by address, one of them current, a
// usable mark per address, the upstream's time, and the watchdog of its quotes. Thread-safe
// (one mutex).
//
// Watchdog: once started (startTimer), a thread of its own watches every market that has
// had a quote (noteQuote). A market without a quote for the no-data period is told as event 0
// with the count of such periods in a row (reset by its next quote); a quote older than the
// slow bound when it comes (its own time against the clock) is told as event 1. Each event
// stops the watch until the next startTimer; the handler runs on the watch thread, without
// the lock. The destructor ends the thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "wirelay/WireDefs.h"

namespace se {

class DataHelper {
public:
    enum ClientStatus { STATUS_UNKNOWN = -1, STATUS_UNUSABLE = 0, STATUS_USABLE = 1 };
    // Watchdog events: 0 no data pushed for `seconds` (`count` times in a row), 1 data too slow.
    enum WatchEvent { EVENT_NO_DATA = 0, EVENT_TOO_SLOW = 1 };
    typedef boost::function<void(int event, const std::string& market, int count, int seconds)> WatchFunc;
    static constexpr int kDefaultNoDataSeconds = 30;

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
    // The no-data period and the slow bound (0: no slow events), in milliseconds.
    void setWatchPeriods(int64_t noDataMs, int64_t slowMs);
    // A quote of `market` came, stamped `quoteTimeMs` (epoch milliseconds, 0: unknown).
    void noteQuote(const std::string& market, int64_t quoteTimeMs);

private:
    struct Entry {
        net::RPCClientPtr client;
        int status = STATUS_UNKNOWN;
        long long seq = 0;
        int64_t serverTime = 0;
    };
    // Shared with the watch thread, which may outlive the set when its handler drops the
    // set's last owner.
    struct Watch {
        struct Market {
            std::chrono::steady_clock::time_point last;
            int count = 0;  // no-data periods in a row
        };
        std::mutex mutex;
        std::condition_variable wake;
        bool end = false, started = false;
        int64_t noDataMs = kDefaultNoDataSeconds * 1000;
        int64_t slowMs = 0;
        std::map<std::string, Market> markets;
        WatchFunc func;
    };
    static void watchLoop(const std::shared_ptr<Watch>& watch);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_order;
    std::map<std::string, Entry> m_clients;
    std::string m_current;
    std::shared_ptr<Watch> m_watch = std::make_shared<Watch>();
    std::thread m_watchThread;  // under m_watch->mutex
};
typedef boost::shared_ptr<DataHelper> DataHelperPtr;

}  // namespace se
