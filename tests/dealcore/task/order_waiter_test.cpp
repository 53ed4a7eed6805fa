// The order waiter: no wake-up is lost, a wake-up ends the longest wait, a condition that no
// longer holds does not block.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "Dealcore/base/task/OrderWaiter.h"

namespace zavodurez {
namespace {

// A day, the wait of a script's order on a paused task.
const int kDayMs = 24 * 60 * 60 * 1000;

TEST(OrderWaiterTest, NotifyEndsADayLongWaitAtOnce) {
    OrderWaiter waiter;
    std::atomic<bool> done(false);
    std::thread waiting([&]() {
        waiter.wait(kDayMs);
        done = true;
    });
    // The waiter counts only wake-ups after its wait began: wake until it has returned.
    while (!done) {
        waiter.notify();
        std::this_thread::yield();
    }
    waiting.join();
    EXPECT_TRUE(done);
}

TEST(OrderWaiterTest, AConditionClearedBeforeOrDuringTheWaitEndsIt) {
    struct Row {
        const char* name;
        bool clearedBefore;
    };
    const Row rows[] = {{"resumed just before the wait", true}, {"resumed while waiting", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OrderWaiter waiter;
        std::atomic<bool> paused(true);
        if (row.clearedBefore) {
            paused = false;
            waiter.notify();  // nobody waits yet: this wake-up alone would be lost
        }
        std::atomic<bool> done(false);
        std::thread waiting([&]() {
            waiter.waitWhile(kDayMs, [&]() { return paused.load(); });
            done = true;
        });
        if (!row.clearedBefore) {
            paused = false;
            waiter.notify();
        }
        waiting.join();
        EXPECT_TRUE(done);
    }
}

TEST(OrderWaiterTest, AWaitNobodyEndsReturnsAfterItsTime) {
    OrderWaiter waiter;
    waiter.wait(1);
    waiter.waitWhile(1, []() { return true; });
    SUCCEED();
}

}  // namespace
}  // namespace zavodurez
