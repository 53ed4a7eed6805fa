#pragma once
// One-shot waits whose handler runs on a strand.
//
// A wait armed while a test time is set (toolbox/Clock.h) does not use the system timer:
// it fires when setTestTime/advanceTestTime bring the test time to its due time (waits
// due together fire in the order they were armed), and clearTestTime drops it without
// calling its handler. Otherwise a steady timer of the strand's I/O context serves.
//
// Thread-safe: arming and cancel() may be called from any thread; handlers run only on the
// strand. A pending wait keeps itself and its strand alive; it ends when it fires, is
// cancelled or its I/O context is destroyed.
#include <atomic>
#include <cstdint>

#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

namespace utils {

using Strand = boost::asio::io_context::strand;
using StrandPtr = boost::shared_ptr<Strand>;
using TimerHandler = boost::function<void(const boost::system::error_code&)>;

class CStrandTimer : public boost::enable_shared_from_this<CStrandTimer> {
public:
    // Use async_wait_milSeconds / async_wait_seconds.
    CStrandTimer(const StrandPtr& strand, TimerHandler handler);
    CStrandTimer(const CStrandTimer&) = delete;
    CStrandTimer& operator=(const CStrandTimer&) = delete;

    // After cancel() returns the handler is not called, unless it is already running on
    // the strand at that moment. Calling it again, or after the handler ran, does nothing.
    // The strand's I/O context must still exist.
    void cancel();
    bool cancelled() const { return m_cancelled.load(); }

    void start(int64_t ms);  // internal: arms the wait once

private:
    void fire(const boost::system::error_code& ec);

    StrandPtr m_strand;
    TimerHandler m_handler;
    boost::asio::steady_timer m_timer;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_armed{false};  // a system timer wait is pending on the strand
};

using StrandTimerPtr = boost::shared_ptr<CStrandTimer>;

// Waits `ms` milliseconds (zero or less: as soon as the strand runs it), then calls the
// handler on the strand with a cleared error code. Returns the handle for cancel(), which
// callers may drop. A null strand or an empty handler logs an error, does nothing and
// returns a null handle.
StrandTimerPtr async_wait_milSeconds(const StrandPtr& strand, int ms, const TimerHandler& handler);
StrandTimerPtr async_wait_seconds(const StrandPtr& strand, int seconds, const TimerHandler& handler);

}  // namespace utils
