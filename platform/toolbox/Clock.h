#pragma once
// The process's clock. Every "now" of the system is read here so that tests can set it.
//
// A test time, once set, replaces the wall clock for currentSeconds, currentMilliseconds,
// clock and clockMSec until clearTestTime(); it moves only through setTestTime and
// advanceTestTime. Thread-safe: the test time is held in atomics. sleep() always sleeps
// for real.
#include <cstdint>

namespace utils {

// Wall-clock (or test) time since 1970-01-01 00:00:00 UTC.
int64_t currentSeconds();
int64_t currentMilliseconds();
// Seconds since 1970 with the fraction of the second.
double clock();
// Milliseconds for timing: monotonic and of arbitrary origin without a test time; the test
// time's epoch milliseconds while one is set.
double clockMSec();

void setTestTime(int64_t epochMs);
// Moves a set test time on by `ms` (may be negative); does nothing when none is set.
void advanceTestTime(int64_t ms);
void clearTestTime();
bool testTimeSet();

// Called (under no lock of the clock) after every setTestTime, advanceTestTime and
// clearTestTime, with whether a test time is set and its value; the strand timers use it to
// fire the waits that the test time has reached. One listener; a later call replaces it.
using TestTimeListener = void (*)(bool set, int64_t nowMs);
void setTestTimeListener(TestTimeListener listener);

// Blocks the caller for `seconds` (fractions allowed; zero or less returns at once).
void sleep(double seconds);

}  // namespace utils
