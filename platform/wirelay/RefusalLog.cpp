/*
 * Turns a stream of refusals into a few log lines per interval. The first note() opens an interval
 * and arms the timer; later calls take one of the full lines or add to per-reason counts, which
 * onTimer(), a late note() or flush() turns into a summary. One mutex guards counters, interval
 * and timer, and lines are written after it is released. A shared_ptr must own the object before
 * note(), since arming calls shared_from_this().
 */
#include "wirelay/RefusalLog.h"

#include <algorithm>
#include <cstdio>

#include <boost/format.hpp>

#include "toolbox/LogCenter.h"

namespace net {
namespace detail {

namespace {
const char* const OTHER_REASONS = "other reasons";
}

RefusalLog::RefusalLog(boost::asio::io_context& io, std::string server, Now now)
    : m_server(std::move(server)), m_now(now), m_timer(io) {}

void RefusalLog::setInterval(Clock::duration interval) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A zero or negative interval would count as elapsed at every check.
    m_interval = std::max<Clock::duration>(interval, std::chrono::milliseconds(1));
}

long long RefusalLog::total() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nTotal;
}

void RefusalLog::note(bool closing, const std::string& peer, const std::string& why) {
    std::string summary;
    bool full = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nTotal;
        const Clock::time_point now = m_now();
        if (!m_busy) {
            m_busy = true;
            m_since = now;
            m_nFull = 0;
            m_fullReasons.clear();
            armLocked(now + m_interval);
        } else if (now - m_since >= m_interval) {
            // The timer is late (its thread is the one the refusals keep busy): told here. An
            // interval without counted refusals was a quiet one.
            summary = takeSummaryLocked(now);
            // Moved only after the summary is taken, which measures its seconds from the old
            // start.
            m_since = now;
            m_nFull = summary.empty() ? 0 : MAX_FULL_LINES;
            m_fullReasons.clear();
        }
        // A repeated reason is counted even while full lines remain: A, A, B after a quiet while
        // give one line each for A and B, and a count of 1 for A.
        if (m_nFull < MAX_FULL_LINES &&
            std::find(m_fullReasons.begin(), m_fullReasons.end(), why) == m_fullReasons.end()) {
            full = true;
            ++m_nFull;
            m_fullReasons.push_back(why);
        } else {
            ++m_nCounted;
            auto it = std::find_if(m_counted.begin(), m_counted.end(), [&](const Counted& c) { return c.reason == why; });
            // With the limit of 8, seven reasons get entries of their own and the next new one
            // creates the shared entry, so a full list holds it and this second search finds it.
            if (it == m_counted.end() && m_counted.size() >= MAX_REASONS)
                it = std::find_if(m_counted.begin(), m_counted.end(),
                                  [](const Counted& c) { return c.reason == OTHER_REASONS; });
            if (it != m_counted.end())
                ++it->count;
            else
                m_counted.push_back(Counted{m_counted.size() + 1 >= MAX_REASONS ? OTHER_REASONS : why, 1});
        }
    }
    // The text goes in as an argument, so a percent sign in a reason is not read as a format
    // directive.
    if (!summary.empty()) YV_LOG_WARN(boost::format("%1%") % summary);
    if (full)
        YV_LOG_WARN(boost::format("wirelay: %1% connection %2%: %3%") % (closing ? "closing" : "refusing") % peer % why);
}

void RefusalLog::flush() {
    std::string summary;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        summary = takeSummaryLocked(m_now());
        m_busy = false;
        // A wait that has already expired cannot be cancelled; its onTimer() then finds m_busy
        // false and returns.
        m_timer.cancel();
    }
    if (!summary.empty()) YV_LOG_WARN(boost::format("%1%") % summary);
}

std::string RefusalLog::takeSummaryLocked(Clock::time_point now) {
    if (m_nCounted == 0) return std::string();
    std::string reasons;
    for (const Counted& c : m_counted) {
        if (!reasons.empty()) reasons += "; ";
        reasons += c.reason + ": " + std::to_string(c.count);
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", std::chrono::duration<double>(now - m_since).count());
    std::string text = (boost::format("wirelay: %1% connections to %2% refused in the last %3% s, not logged one by "
                                      "one (%4%)") %
                        m_nCounted % m_server % seconds % reasons)
                           .str();
    m_nCounted = 0;
    m_counted.clear();
    return text;
}

void RefusalLog::armLocked(Clock::time_point at) {
    m_timer.expires_at(at);
    std::weak_ptr<RefusalLog> weak = shared_from_this();
    m_timer.async_wait([weak](const boost::system::error_code& ec) {
        if (ec) return;
        if (auto self = weak.lock()) self->onTimer();
    });
}

void RefusalLog::onTimer() {
    std::string summary;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_busy) return;
        const Clock::time_point now = m_now();
        // With 1000 ms: begun at 0 and restarted by a late note() at 1300, a handler run at 1350
        // sees 50 ms and waits until 2300.
        if (now - m_since < m_interval) {
            armLocked(m_since + m_interval);  // the interval began again meanwhile
            return;
        }
        summary = takeSummaryLocked(now);
        if (summary.empty()) {
            m_busy = false;  // a quiet interval: the next refusal has a line of its own
        } else {
            m_since = now;
            m_nFull = MAX_FULL_LINES;
            armLocked(now + m_interval);
        }
    }
    if (!summary.empty()) YV_LOG_WARN(boost::format("%1%") % summary);
}

}  // namespace detail
}  // namespace net
