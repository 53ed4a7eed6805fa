#include "toolbox/StrandTimer.h"

#include <chrono>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>

#include "toolbox/Clock.h"
#include "toolbox/LogCenter.h"

namespace utils {

namespace {

// Waits armed under a test time, by due time then arming order.
class TestTimeQueue {
public:
    static TestTimeQueue& instance() {
        static TestTimeQueue* q = new TestTimeQueue();  // never destroyed: used until exit
        return *q;
    }

    void add(int64_t due, const StrandTimerPtr& t) {
        {
            std::lock_guard<std::mutex> lk(m_mutex);
            m_waits.emplace(std::make_pair(due, m_seq++), t);
        }
        // The test time may already be at or past the due time.
        onTime(testTimeSet(), currentMilliseconds());
    }

    void onTime(bool set, int64_t now) {
        std::vector<StrandTimerPtr> taken;
        {
            std::lock_guard<std::mutex> lk(m_mutex);
            auto end = set ? m_waits.upper_bound(std::make_pair(now, UINT64_MAX)) : m_waits.end();
            for (auto it = m_waits.begin(); it != end; ++it) taken.push_back(it->second);
            m_waits.erase(m_waits.begin(), end);
        }
        // Outside the lock: a handler may arm the next wait at once.
        for (const StrandTimerPtr& t : taken) {
            if (set)
                t->start(-1);
            else
                t->cancel();
        }
    }

private:
    TestTimeQueue() { setTestTimeListener(&TestTimeQueue::listener); }
    static void listener(bool set, int64_t now) { instance().onTime(set, now); }

    std::mutex m_mutex;
    uint64_t m_seq = 0;
    std::map<std::pair<int64_t, uint64_t>, StrandTimerPtr> m_waits;
};

}  // namespace

CStrandTimer::CStrandTimer(const StrandPtr& strand, TimerHandler handler)
    : m_strand(strand), m_handler(std::move(handler)), m_timer(strand->context()) {}

void CStrandTimer::start(int64_t ms) {
    StrandTimerPtr self = shared_from_this();
    if (ms < 0) {  // due now
        boost::asio::post(*m_strand, [self] { self->fire(boost::system::error_code()); });
        return;
    }
    m_armed.store(true);
    m_timer.expires_after(std::chrono::milliseconds(ms));
    m_timer.async_wait(boost::asio::bind_executor(
        *m_strand, [self](const boost::system::error_code& ec) { self->fire(ec); }));
}

void CStrandTimer::cancel() {
    if (m_cancelled.exchange(true)) return;
    if (!m_armed.load()) return;  // a test-time wait: nothing armed on the strand
    // The timer object is touched only on the strand.
    StrandTimerPtr self = shared_from_this();
    boost::asio::post(*m_strand, [self] { self->m_timer.cancel(); });
}

void CStrandTimer::fire(const boost::system::error_code& ec) {
    if (m_cancelled.exchange(true)) return;
    TimerHandler h;
    h.swap(m_handler);  // release what the handler holds once it has run
    h(ec);
}

namespace {
StrandTimerPtr armWait(const StrandPtr& strand, int64_t ms, const TimerHandler& handler) {
    if (!strand || !handler) {
        YV_LOG_ERROR(boost::format("strand timer: %1%, wait of %2% ms not armed") %
                     (strand ? "empty handler" : "null strand") % ms);
        return StrandTimerPtr();
    }
    StrandTimerPtr t(new CStrandTimer(strand, handler));
    if (testTimeSet()) {
        TestTimeQueue::instance().add(currentMilliseconds() + (ms > 0 ? ms : 0), t);
    } else {
        t->start(ms > 0 ? ms : 0);
    }
    return t;
}
}  // namespace

StrandTimerPtr async_wait_milSeconds(const StrandPtr& strand, int ms, const TimerHandler& handler) {
    return armWait(strand, ms, handler);
}

StrandTimerPtr async_wait_seconds(const StrandPtr& strand, int seconds, const TimerHandler& handler) {
    return armWait(strand, int64_t(seconds) * 1000, handler);
}

}  // namespace utils
