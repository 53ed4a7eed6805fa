#pragma once
// The upstream stand-in: a quote server of the upstream protocol that replays a quote file.
// It answers "login" (checked when credentials are given), the trading-day and instrument
// lists ("requestByCount" with "traderDate", "requestByDaily"), "subscribeStatus" (always
// logged in, {"status": 3}), "subscribeByCount" (the instrument's latest quote at once,
// then every replayed quote of it) and "unsubscribe" ({"seq": the subscription's seq});
// and for the tests and benchmarks that drive it: "standinStats" (subscriptions held, made
// and ended), "standinNotify" ({"name", "params"}: a notification to every client) and
// "standinBurst" ({"count"}: that many replayed quotes at once).
//
// Quote file: one quote a line, "market,code,name,preClose,last,volume,turnover"; blank
// lines and lines starting with '#' are skipped. The replay walks the lines in a loop, one
// line every interval (0: only bursts), on a thread of its own, joined by stop().
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "feedline/QuoteLists.h"
#include "wirelay/RPCServer.h"

namespace pricewell {

struct ReplayQuote {
    std::string market, code, name;
    double preClose = 0, last = 0, turnover = 0;
    long long volume = 0;
};

// The lines of a quote file; false (with the line number in `error`) at the first bad line.
bool readQuoteFile(const std::string& path, std::vector<ReplayQuote>& quotes, std::string& error);

class QuoteReplayServer {
public:
    // Its connections run on an I/O service and thread of its own.
    QuoteReplayServer(const std::vector<ReplayQuote>& quotes, unsigned short port, int intervalMs);
    ~QuoteReplayServer();

    // Accepted logins; empty user: every login is accepted.
    void setCredentials(const std::string& user, const std::string& password);
    void start();
    void stop();
    unsigned short port() const { return m_nPort; }

    // The push document of one quote, as a quote server of the protocol sends it.
    static bson::BSONObj pushOf(const ReplayQuote& q, long long nowMs);
    // Pushes the next `count` lines of the file.
    void burst(long long count);

private:
    struct Subscription {
        net::NetConnectionPtr conn;
        long long seq;
    };
    bson::BSONObj handle(const std::string& name, const bson::BSONObj& params, long long seq,
                         const net::NetConnectionPtr& conn);
    void replayLoop();
    void pushLine(std::size_t line);
    void dropConnection(const net::NetConnectionPtr& conn);

    std::vector<ReplayQuote> m_quotes;
    std::map<std::string, std::vector<se::RPCStockCodeInfo>> m_lists;
    std::map<std::string, std::size_t> m_latest;  // key -> line of its latest quote
    unsigned short m_nPort = 0;
    int m_nIntervalMs;
    boost::asio::io_context m_io;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_work;
    std::thread m_ioThread;
    boost::shared_ptr<net::RPCServer> m_server;
    std::string m_user, m_password;

    std::mutex m_mutex;
    std::map<std::string, std::vector<Subscription>> m_subs;  // market____code -> subscriptions
    std::size_t m_nNext = 0;
    long long m_nSubscribes = 0, m_nUnsubscribes = 0;
    std::mutex m_pushMutex;  // one pusher at a time: a push shares its frame over the subscribers
    std::condition_variable m_cv;
    bool m_bStop = false;
    std::thread m_replay;
};

}  // namespace pricewell
