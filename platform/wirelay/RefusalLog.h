#pragma once
// Internal: the log lines of a server's refused connections (peers without the secret, peers
// over a limit), so that a flood of them cannot flood the log. After a quiet while the first
// refusals are logged one line each (the first of each reason, a few at most); the rest of the
// interval is counted and told in one line with the count of each reason when it ends, and
// while the refusals go on, every interval is that one line alone. Any thread.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

namespace net {
namespace detail {

class RefusalLog : public std::enable_shared_from_this<RefusalLog> {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto DEFAULT_INTERVAL = std::chrono::milliseconds(1000);
    // Lines of their own after a quiet while, within one interval.
    static constexpr int MAX_FULL_LINES = 4;
    // Reasons counted apart in a summary; further ones are counted together.
    static constexpr std::size_t MAX_REASONS = 8;

    typedef Clock::time_point (*Now)();
    // `server` names the listening end in the summaries; `now` is the clock (given, so that
    // the rules can be tried alone).
    RefusalLog(boost::asio::io_context& io, std::string server, Now now = &Clock::now);

    void setInterval(Clock::duration interval);
    // One refusal: "refusing connection PEER: WHY", or "closing connection PEER: WHY" for a
    // connection taken in and then closed.
    void note(bool closing, const std::string& peer, const std::string& why);
    // Logs what is counted and not yet told (the server stops).
    void flush();

    // Refusals noted so far.
    long long total() const;

private:
    struct Counted {
        std::string reason;
        long long count;
    };
    // Under m_mutex: the summary of the interval, or "" when nothing was counted; resets it.
    std::string takeSummaryLocked(Clock::time_point now);
    void armLocked(Clock::time_point at);
    void onTimer();

    const std::string m_server;
    const Now m_now;
    mutable std::mutex m_mutex;
    boost::asio::steady_timer m_timer;
    Clock::duration m_interval = DEFAULT_INTERVAL;
    bool m_busy = false;  // an interval is open (refusals came in the last one)
    Clock::time_point m_since;
    int m_nFull = 0;
    std::vector<std::string> m_fullReasons;  // logged in full this interval
    std::vector<Counted> m_counted;
    long long m_nCounted = 0;  // this interval, not logged in full
    long long m_nTotal = 0;
};

}  // namespace detail
}  // namespace net
