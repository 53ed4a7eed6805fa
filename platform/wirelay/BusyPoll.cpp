#include "wirelay/BusyPoll.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace net {
namespace detail {

namespace {
// How long a reading of the machine's runnable threads is trusted.
constexpr auto LOAD_READ_EVERY = std::chrono::milliseconds(10);

std::atomic<int> g_busyPollMicros{BUSY_POLL_MICROS_DEFAULT};

int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

// The load average of the last minute and the threads runnable on the machine now (the first
// and the fourth field, "R/T"); false when they cannot be read.
bool readLoad(double& loadAverage, int& runnable) {
    const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[128];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return false;
    buf[n] = '\0';
    char* end = nullptr;
    loadAverage = std::strtod(buf, &end);
    if (end == buf) return false;
    const char* p = buf;
    for (int field = 0; field < 3; ++field) {
        while (*p && *p != ' ') ++p;
        while (*p == ' ') ++p;
    }
    const long r = std::strtol(p, &end, 10);
    if (end == p || *end != '/') return false;
    runnable = static_cast<int>(r);
    return true;
}
}  // namespace

bool roomToSpin(int runnable, double loadAverage, int cores) {
    // A spinner keeps its core while the peer that makes its answer needs another one: both
    // must fit now and, on average, over the last minute (builds beside it start and end
    // their jobs faster than the readings come).
    return runnable < cores && loadAverage <= cores - SPIN_SPARE_CORES;
}

void setBusyPollMicros(int micros) { g_busyPollMicros = std::max(0, micros); }

int busyPollMicros() { return g_busyPollMicros.load(std::memory_order_relaxed); }

void SpinGovernor::ended(Clock::time_point now, bool found, bool lostCore, bool atFirstLook) {
    if (found && !atFirstLook) {
        m_nFailed = 0;
        m_nPauses = 0;
        return;
    }
    if (lostCore) {
        pause(now);
        return;
    }
    if (m_nFailed == 0 || now - m_streakStart > STREAK_WINDOW) {
        // Failures far apart: a new streak; after a quiet while the pauses start short again.
        if (now - m_pausedUntil > LONGEST_PAUSE) m_nPauses = 0;
        m_streakStart = now;
        m_nFailed = 0;
    }
    if (++m_nFailed >= FAILED_STREAK) pause(now);
}

void SpinGovernor::pause(Clock::time_point now) {
    m_nFailed = 0;
    auto length = FIRST_PAUSE;
    for (int i = 0; i < m_nPauses && length < LONGEST_PAUSE; ++i) length *= 2;
    m_pausedUntil = now + std::min<Clock::duration>(length, LONGEST_PAUSE);
    ++m_nPauses;
}

bool machineHasIdleCore(SpinGovernor::Clock::time_point now) {
    static const int cores = usableCores();
    static std::atomic<SpinGovernor::Clock::rep> nextRead{0};
    static std::atomic<bool> idle{true};
    const auto at = now.time_since_epoch().count();
    auto due = nextRead.load(std::memory_order_relaxed);
    // One thread reads at a time; the others take the last reading.
    if (at >= due &&
        nextRead.compare_exchange_strong(due, (now + LOAD_READ_EVERY).time_since_epoch().count(),
                                         std::memory_order_relaxed)) {
        double loadAverage = 0;
        int runnable = 0;
        idle.store(!readLoad(loadAverage, runnable) || roomToSpin(runnable, loadAverage, cores),
                   std::memory_order_relaxed);
    }
    return idle.load(std::memory_order_relaxed);
}

SpinGovernor& spinGovernorOfThisThread() {
    static thread_local SpinGovernor governor;
    return governor;
}

bool spinningAllowedNow() {
    if (busyPollMicros() <= 0) return false;
    const auto now = SpinGovernor::Clock::now();
    return spinGovernorOfThisThread().allowed(now, machineHasIdleCore(now));
}

void runWithBusyPoll(boost::asio::io_context& io) {
    while (!io.stopped()) {
        // No spin to come: the service's own wait, without a look that finds nothing before it
        // (one system call less per wake-up).
        if (!spinningAllowedNow()) {
            io.run_one();
            continue;
        }
        if (io.poll() > 0) continue;
        if (io.stopped()) break;
        if (busyPoll([&io] { return io.poll() > 0; })) continue;
        io.run_one();
    }
}

}  // namespace detail
}  // namespace net
