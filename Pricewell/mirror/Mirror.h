#pragma once
// CMirror: the image of one market held in the quote server, the latest quote of each of its
// instruments as a mirror entry. A new subscriber gets the whole image (the snapshot); every
// 500 ms every subscriber gets one increment of the instruments whose quote changed since the
// last one, against the state the subscribers already have.
//
// Threads: every handler (initial entries, quotes, subscriptions taken in, re-initialisation,
// the periodic send) runs on the mirror's own worker thread, one at a time, so the stock
// list, the entries, the counts and the ready flag need no lock. The subscriber lock guards
// the four subscriber tables; subscribe, unsubscribe and removeConnection take it on the
// caller's thread. stop() (also the destructor) ends the timer and joins the worker.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/shared_ptr.hpp>

#include "Pricewell/mirror/MirrorDocuments.h"
#include "feedline/DataCenter.h"
#include "feedline/QuoteLists.h"
#include "recstore/records/CPriceData.h"
#include "wirelay/WireDefs.h"

namespace utils {
class Configuration;
}

namespace quoter {

class CMirror {
public:
    static constexpr int kPeriodMs = 500;

    explicit CMirror(const se::DataCenterPtr& center);
    ~CMirror();
    CMirror(const CMirror&) = delete;
    CMirror& operator=(const CMirror&) = delete;

    // Set-up, in this order, before any other call: the market's instruments from the data
    // centre, then their initial entries, the send timer and the worker.
    void init(const std::string& market);
    void start();
    // Ends the periodic send and joins the worker; later posts are dropped.
    void stop();

    // Post to the worker and return.
    void onInitQuote(const std::string& code, double priceTick, const bson::BSONObj& doc);
    void onRealQuote(const std::string& code, const zavodurez::CPriceDataPtr& quote);
    void onRealQuote(const std::string& code, const QuoterAllDataPtr& quote);
    void postReInit(const std::string& market, const boost::shared_ptr<utils::Configuration>& config);

    void subscribe(long long seq, const net::NetConnectionPtr& conn, int type);
    void unsubscribe(long long seq, const net::NetConnectionPtr& conn);
    void removeConnection(const net::NetConnectionPtr& conn);

    // For tests: runs fn on the worker after everything posted before it and waits for it.
    void runOnWorker(const std::function<void()>& fn);
    // For tests: the send of one period at once, on the worker (as the timer does).
    void sendNow();
    const std::string& market() const { return m_strMarket; }
    bool ready() const { return m_bReady.load(); }
    std::size_t subscriberCount() const;

    // Builders of the documents over the mirror's own entries (worker thread only).
    bson::BSONObj buildSnapshot() const;
    bson::BSONObj buildIncrement() const;
    bson::BSONObj buildStockList() const;

private:
    struct Pending {
        long long seq;
        net::NetConnectionPtr conn;
        int type;
    };

    void post(std::function<void()> fn);
    void do_onInitQuote(const std::string& code, double priceTick);
    template <class Quote>
    void do_onRealQuote(const std::string& code, const Quote& quote);
    void reInit(const std::string& market);
    void becomeReady();
    void assignIds();
    void processPending();
    void do_subscribe(long long seq, const net::NetConnectionPtr& conn, int type);
    void sendMirrorData(const boost::system::error_code& error);
    void armTimer();
    void do_sendMirrorData();
    void commitChanges();
    void resendSnapshots();
    bool sendSnapshot(long long seq, const net::NetConnectionPtr& conn, int type);
    // The compression type of a subscription, zlib when none was kept; under the subscriber lock.
    int typeOfLocked(const net::NetConnectionPtr& conn, long long seq) const;

    se::DataCenterPtr m_center;
    boost::asio::io_context m_io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_guard;
    boost::asio::steady_timer m_timer;
    std::thread m_worker;
    std::atomic<bool> m_bStopped{false};

    std::string m_strMarket;  // set by init, read on any thread afterwards

    // Worker thread only.
    std::unordered_map<std::string, se::RPCStockCodeInfo> m_stockList;
    MirrorEntries m_stored;   // what the subscribers have
    MirrorEntries m_changes;  // newest state of each instrument changed since the last send
    std::set<std::string> m_knownCodes;
    bool m_bListChanged = false;   // a re-initialisation moved instruments: subscribers need a new image
    bool m_bFailureLogged = false;  // one line per run of failed compressions
    // Written on the worker, read by subscribe and the timer.
    std::atomic<int> m_nStockCount{0};
    std::atomic<int> m_nResponseCount{0};
    std::atomic<bool> m_bReady{false};

    mutable std::mutex m_subscriberLock;  // the four tables below
    std::map<net::NetConnectionPtr, std::vector<long long>> m_subscribers;
    std::map<net::NetConnectionPtr, std::vector<long long>> m_cancelled;
    std::map<net::NetConnectionPtr, std::map<long long, int>> m_types;
    std::vector<Pending> m_pending;
};
typedef boost::shared_ptr<CMirror> CMirrorPtr;

}  // namespace quoter
