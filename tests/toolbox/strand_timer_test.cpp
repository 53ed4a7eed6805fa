#include <gtest/gtest.h>

#include <vector>

#include <boost/make_shared.hpp>

#include "toolbox/Clock.h"
#include "toolbox/StrandTimer.h"

namespace {

// An I/O context run on the test thread and one strand on it.
class StrandTimerTest : public ::testing::Test {
protected:
    void TearDown() override { utils::clearTestTime(); }

    utils::TimerHandler record(int id) {
        return [this, id](const boost::system::error_code& ec) {
            EXPECT_TRUE(strand->running_in_this_thread());
            EXPECT_FALSE(ec);
            fired.push_back(id);
        };
    }
    void runReady() {
        io.restart();
        io.poll();
    }

    boost::asio::io_context io;
    utils::StrandPtr strand = boost::make_shared<utils::Strand>(io);
    std::vector<int> fired;
};

TEST_F(StrandTimerTest, RealWaitsFireOnTheStrandInDueOrder) {
    utils::async_wait_milSeconds(strand, 500, record(2));
    utils::async_wait_milSeconds(strand, 1, record(1));
    utils::async_wait_seconds(strand, 0, record(0));
    io.run();
    EXPECT_EQ(fired, (std::vector<int>{0, 1, 2}));
}

TEST_F(StrandTimerTest, CancelledWaitNeverCallsItsHandler) {
    utils::StrandTimerPtr a = utils::async_wait_milSeconds(strand, 5, record(1));
    utils::StrandTimerPtr b = utils::async_wait_milSeconds(strand, 10, record(2));
    ASSERT_TRUE(a && b);
    a->cancel();
    a->cancel();
    io.run();
    EXPECT_EQ(fired, (std::vector<int>{2}));
    b->cancel();  // after it ran: no effect
    EXPECT_EQ(fired, (std::vector<int>{2}));
}

TEST_F(StrandTimerTest, NullStrandOrHandlerArmsNothing) {
    EXPECT_FALSE(utils::async_wait_milSeconds(utils::StrandPtr(), 1, record(1)));
    EXPECT_FALSE(utils::async_wait_seconds(strand, 1, utils::TimerHandler()));
    EXPECT_EQ(io.run(), 0u);
}

TEST(StrandTimerShutdown, PendingWaitEndsWithItsContext) {
    bool called = false;
    {
        boost::asio::io_context io;
        utils::StrandPtr strand = boost::make_shared<utils::Strand>(io);
        utils::async_wait_seconds(strand, 3600, [&](const boost::system::error_code&) { called = true; });
        io.poll();
    }
    EXPECT_FALSE(called);
}

TEST_F(StrandTimerTest, TestTimeFiresWaitsWithoutSleeping) {
    utils::setTestTime(1700000000000LL);
    utils::async_wait_seconds(strand, 3600, record(3600));
    utils::async_wait_milSeconds(strand, 500, record(1));
    utils::async_wait_milSeconds(strand, 500, record(2));
    utils::StrandTimerPtr dropped = utils::async_wait_milSeconds(strand, 600, record(99));
    dropped->cancel();
    runReady();
    EXPECT_TRUE(fired.empty());

    utils::advanceTestTime(499);
    runReady();
    EXPECT_TRUE(fired.empty());
    utils::advanceTestTime(1);
    runReady();
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    utils::advanceTestTime(3600 * 1000);
    runReady();
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3600}));
}

TEST_F(StrandTimerTest, RearmingFromTheHandlerAndClearingTestTime) {
    utils::setTestTime(0);
    int ticks = 0;
    utils::TimerHandler tick;
    tick = [&](const boost::system::error_code&) {
        if (++ticks < 3) utils::async_wait_milSeconds(strand, 1000, tick);
    };
    utils::async_wait_milSeconds(strand, 1000, tick);
    for (int i = 0; i < 5; ++i) {
        utils::advanceTestTime(1000);
        runReady();
    }
    EXPECT_EQ(ticks, 3);

    utils::async_wait_milSeconds(strand, 10, record(7));
    utils::clearTestTime();  // the pending test-time wait is dropped
    utils::setTestTime(1000000);
    runReady();
    EXPECT_TRUE(fired.empty());
}

}  // namespace
