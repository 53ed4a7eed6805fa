/*
 * Reads the time from the system clocks or, while a test time is set, from one shared millisecond
 * value. Each change of the test time ends by calling the listener, on the thread that made the
 * change.
 */
#include "toolbox/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace utils {

namespace {
std::atomic<bool> g_testSet{false};
std::atomic<int64_t> g_testMs{0};
std::atomic<TestTimeListener> g_listener{nullptr};

void notify() {
    // Loaded once, so the pointer tested is the pointer called even if another thread replaces the
    // listener.
    if (TestTimeListener l = g_listener.load()) l(g_testSet.load(), g_testMs.load());
}

int64_t wallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

int64_t currentMilliseconds() { return g_testSet.load() ? g_testMs.load() : wallMs(); }

int64_t currentSeconds() {
    int64_t ms = currentMilliseconds();
    // Rounds down for times before 1970 too, where plain division would round towards zero: -1500
    // gives -2 and -1000 gives -1.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

double clock() {
    if (g_testSet.load()) return static_cast<double>(g_testMs.load()) / 1000.0;
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

double clockMSec() {
    if (g_testSet.load()) return static_cast<double>(g_testMs.load());
    using namespace std::chrono;
    // The steady clock keeps measured intervals free of wall-clock adjustments.
    return duration_cast<duration<double, std::milli>>(steady_clock::now().time_since_epoch()).count();
}

void setTestTime(int64_t epochMs) {
    // The value goes in before the flag, so a reader that sees the flag never gets the value from
    // before this call.
    g_testMs.store(epochMs);
    g_testSet.store(true);
    notify();
}

void advanceTestTime(int64_t ms) {
    if (!g_testSet.load()) return;
    g_testMs.fetch_add(ms);
    notify();
}

void clearTestTime() {
    g_testSet.store(false);
    notify();
}

void setTestTimeListener(TestTimeListener listener) { g_listener.store(listener); }

bool testTimeSet() { return g_testSet.load(); }

void sleep(double seconds) {
    // Written as a negation so that NaN also returns at once.
    if (!(seconds > 0)) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace utils
