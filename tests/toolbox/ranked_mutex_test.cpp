#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "toolbox/RankedMutex.h"

using utils::RankedMutex;

namespace {

typedef std::lock_guard<RankedMutex> Lock;

}  // namespace

TEST(RankedMutex, RisingRanksAndRecursiveTakesPass) {
    RankedMutex low(1, "low"), high(2, "high");
    {
        Lock a(low);
        Lock b(high);
        Lock again(low);  // held already: a recursive take is no new edge
        low.assertHeld();
        high.assertHeld();
        if (utils::RANKED_MUTEX_CHECKS) {
            EXPECT_TRUE(low.heldByThisThread());
        }
    }
    EXPECT_FALSE(low.heldByThisThread());
    // Released in another order than taken, then taken again from the start.
    low.lock();
    high.lock();
    low.unlock();
    high.unlock();
    Lock c(high);
    EXPECT_TRUE(low.try_lock());  // a try never waits, so it is never out of order
    low.unlock();
}

TEST(RankedMutexDeathTest, DebugBuildsAbortOnATakeOutOfOrderOrAnUnheldLock) {
    const std::string style = ::testing::FLAGS_gtest_death_test_style;
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    RankedMutex low(1, "conditional records"), high(2, "Lua state");
    EXPECT_DEBUG_DEATH(
        {
            Lock a(high);
            Lock b(low);
        },
        "lock order violated: taking \"conditional records\" \\(rank 1\\) while holding \"Lua state\" \\(rank 2\\)");
    RankedMutex same(2, "another at rank 2");
    EXPECT_DEBUG_DEATH(
        {
            Lock a(high);
            Lock b(same);
        },
        "lock order violated");
    EXPECT_DEBUG_DEATH(low.assertHeld(), "lock \"conditional records\" \\(rank 1\\) is not held by this thread");
    ::testing::FLAGS_gtest_death_test_style = style;
}
