#pragma once
// Internal: a short busy poll before a thread sleeps waiting for I/O. Where cores idle, waking
// a sleeping thread costs more than a loopback round trip, so a thread that has just worked
// (sent a request, answered one) polls for a few tens of microseconds first. It does not
// spin where that takes a core from someone: while the machine has no idle core (runnable
// threads at least its cores) or its load average of the last minute leaves fewer than two
// cores free (a spinner holds one while its peer needs another for the answer), for a while
// after the thread lost its core during a spin, and for a while after a streak of spins that
// found nothing came close together (each further streak doubles the pause; a spin that finds
// work, or a quiet while, starts again from the first). Spins that find nothing now and then cost next to nothing and change nothing. A spin
// whose first look finds work saved no wake-up (the work was there): a streak of those pauses
// spinning too, since a thread fed that fast by many peers gathers more per wake-up asleep
// than it does taking each piece as it comes.
#include <chrono>
#include <cstdint>

#include <boost/asio/io_context.hpp>

namespace net {
namespace detail {

// Microseconds a thread polls before it sleeps (0: never); for the whole process.
constexpr int BUSY_POLL_MICROS_DEFAULT = 50;
void setBusyPollMicros(int micros);
int busyPollMicros();

// When a thread may spin; one per thread. Times are given, so the rules can be tried alone.
class SpinGovernor {
public:
    using Clock = std::chrono::steady_clock;
    // Spins in a row that found nothing, all within the window, before the thread pauses
    // spinning (then at least a few percent of a core went to them).
    static constexpr int FAILED_STREAK = 16;
    static constexpr auto STREAK_WINDOW = std::chrono::milliseconds(10);
    static constexpr auto FIRST_PAUSE = std::chrono::milliseconds(20);
    static constexpr auto LONGEST_PAUSE = std::chrono::milliseconds(1000);
    // A poll step this long means another thread had the core (interrupts and the host's
    // blips take less).
    static constexpr auto LOST_CORE_GAP = std::chrono::microseconds(500);

    bool allowed(Clock::time_point now, bool idleCore) const { return idleCore && now >= m_pausedUntil; }
    // After a spin: whether it found work, whether the thread lost its core meanwhile, and
    // whether the work was there at the first look (counted as a spin that won nothing).
    void ended(Clock::time_point now, bool found, bool lostCore, bool atFirstLook = false);
    Clock::time_point pausedUntil() const { return m_pausedUntil; }

private:
    void pause(Clock::time_point now);
    Clock::time_point m_pausedUntil{};
    Clock::time_point m_streakStart{};
    int m_nFailed = 0;
    int m_nPauses = 0;  // pauses since the last spin that found work
};

// Whether the machine has room for a spin (read at most every few milliseconds; yes where the
// load cannot be read).
bool machineHasIdleCore(SpinGovernor::Clock::time_point now);
// Cores a spin needs free on average: its own and one for the peer that answers it.
constexpr int SPIN_SPARE_CORES = 2;
// The rule behind it: `runnable` threads now (this one among them), the load average of the
// last minute, the cores this process may use.
bool roomToSpin(int runnable, double loadAverage, int cores);

// Polls `ready` (cheap, non-blocking; true once there is something to do) for up to the busy
// poll time where the thread's governor allows; whether it said true.
template <class Ready>
bool busyPoll(Ready ready);

// Runs the I/O service on this thread until it is stopped, polling a while after each piece
// of work before it sleeps.
void runWithBusyPoll(boost::asio::io_context& io);

SpinGovernor& spinGovernorOfThisThread();

// Whether a busy poll on this thread would spin now (it is on, and the governor allows it).
bool spinningAllowedNow();

template <class Ready>
bool busyPoll(Ready ready) {
    const int micros = busyPollMicros();
    if (micros <= 0) return false;
    using Clock = SpinGovernor::Clock;
    SpinGovernor& gov = spinGovernorOfThisThread();
    Clock::time_point prev = Clock::now();
    if (!gov.allowed(prev, machineHasIdleCore(prev))) return false;
    const Clock::time_point end = prev + std::chrono::microseconds(micros);
    for (bool first = true;; first = false) {
        if (ready()) {
            gov.ended(Clock::now(), true, false, first);
            return true;
        }
        const Clock::time_point now = Clock::now();
        const bool lost = now - prev > SpinGovernor::LOST_CORE_GAP;
        if (lost || now >= end) {
            gov.ended(now, false, lost);
            return false;
        }
        prev = now;
    }
}

}  // namespace detail
}  // namespace net
