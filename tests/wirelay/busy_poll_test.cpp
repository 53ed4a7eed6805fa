#include <gtest/gtest.h>

#include "wirelay/BusyPoll.h"

using net::detail::SpinGovernor;

namespace {

using Clock = SpinGovernor::Clock;
const Clock::time_point T0 = Clock::time_point() + std::chrono::hours(1);

void failSpins(SpinGovernor& g, int count, Clock::time_point at) {
    for (int i = 0; i < count; ++i) g.ended(at, false, false);
}

TEST(SpinGovernor, NeverSpinsWithoutAnIdleCore) {
    SpinGovernor g;
    EXPECT_TRUE(g.allowed(T0, true));
    EXPECT_FALSE(g.allowed(T0, false));
}

TEST(SpinGovernor, AStreakOfEmptySpinsPausesAndEachFurtherStreakDoublesThePause) {
    SpinGovernor g;
    failSpins(g, SpinGovernor::FAILED_STREAK - 1, T0);
    EXPECT_TRUE(g.allowed(T0, true)) << "a spin that found nothing now and then costs nothing";
    g.ended(T0, false, false);
    EXPECT_FALSE(g.allowed(T0, true));
    EXPECT_EQ(g.pausedUntil(), T0 + SpinGovernor::FIRST_PAUSE);

    Clock::time_point at = g.pausedUntil();
    EXPECT_TRUE(g.allowed(at, true));
    failSpins(g, SpinGovernor::FAILED_STREAK, at);
    EXPECT_EQ(g.pausedUntil(), at + 2 * SpinGovernor::FIRST_PAUSE);

    // Growing no further than the longest pause.
    for (int i = 0; i < 20; ++i) {
        at = g.pausedUntil();
        failSpins(g, SpinGovernor::FAILED_STREAK, at);
    }
    EXPECT_EQ(g.pausedUntil(), at + SpinGovernor::LONGEST_PAUSE);
}

TEST(SpinGovernor, ASpinThatFindsWorkEndsTheStreakAndThePausesGrowth) {
    SpinGovernor g;
    failSpins(g, 2 * SpinGovernor::FAILED_STREAK, T0);  // two pauses
    const Clock::time_point at = g.pausedUntil();
    g.ended(at, true, false);
    failSpins(g, SpinGovernor::FAILED_STREAK - 1, at);
    EXPECT_TRUE(g.allowed(at, true));
    g.ended(at, false, false);
    EXPECT_EQ(g.pausedUntil(), at + SpinGovernor::FIRST_PAUSE);
}

TEST(SpinGovernor, SpinsThatFindWorkAtTheFirstLookPauseLikeEmptyOnes) {
    // Work always there at once (many peers feeding the thread): spinning saves no wake-up.
    SpinGovernor g;
    for (int i = 0; i < SpinGovernor::FAILED_STREAK - 1; ++i) g.ended(T0, true, false, true);
    EXPECT_TRUE(g.allowed(T0, true));
    g.ended(T0, true, false, true);
    EXPECT_FALSE(g.allowed(T0, true));
    EXPECT_EQ(g.pausedUntil(), T0 + SpinGovernor::FIRST_PAUSE);

    // A spin that waited for its work and got it starts the count again.
    const Clock::time_point at = g.pausedUntil();
    for (int i = 0; i < SpinGovernor::FAILED_STREAK - 1; ++i) g.ended(at, true, false, true);
    g.ended(at, true, false, false);
    g.ended(at, true, false, true);
    EXPECT_TRUE(g.allowed(at, true));
}

TEST(SpinGovernor, EmptySpinsFarApartNeverPause) {
    // A thread that works now and then: its spins cost next to nothing.
    SpinGovernor g;
    Clock::time_point at = T0;
    for (int i = 0; i < 10 * SpinGovernor::FAILED_STREAK; ++i) {
        g.ended(at, false, false);
        EXPECT_TRUE(g.allowed(at, true)) << i;
        at += SpinGovernor::STREAK_WINDOW / (SpinGovernor::FAILED_STREAK / 2);
    }
}

TEST(SpinGovernor, AfterAQuietWhileThePausesStartShortAgain) {
    SpinGovernor g;
    failSpins(g, 3 * SpinGovernor::FAILED_STREAK, T0);  // three pauses, the last one four times the first
    const Clock::time_point later = g.pausedUntil() + SpinGovernor::LONGEST_PAUSE + std::chrono::milliseconds(1);
    failSpins(g, SpinGovernor::FAILED_STREAK, later);
    EXPECT_EQ(g.pausedUntil(), later + SpinGovernor::FIRST_PAUSE);
}

TEST(SpinRoom, ASpinNeedsAnIdleCoreNowAndTwoFreeOnAverage) {
    struct Case {
        int runnable;
        double loadAverage;
        int cores;
        bool spins;
    } const cases[] = {
        {3, 2.0, 15, true},
        {14, 13.0, 15, true},   // two cores free on average, one now
        {15, 2.0, 15, false},   // every core taken at this moment
        {20, 13.0, 15, false},
        {5, 13.5, 15, false},   // a quiet moment on a machine busy over the minute
        {5, 15.0, 15, false},
        {1, 0.0, 2, true},
        {1, 0.5, 2, false},     // two cores cannot hold a spinner and its peer beside anyone
        {0, 0.0, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(net::detail::roomToSpin(c.runnable, c.loadAverage, c.cores), c.spins)
            << c.runnable << " runnable, load " << c.loadAverage << " on " << c.cores << " cores";
}

TEST(SpinGovernor, LosingTheCoreWhileSpinningPausesAtOnce) {
    SpinGovernor g;
    g.ended(T0, false, true);
    EXPECT_FALSE(g.allowed(T0, true));
    EXPECT_TRUE(g.allowed(T0 + SpinGovernor::FIRST_PAUSE, true));
}

}  // namespace
