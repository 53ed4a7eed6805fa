// The price-triggered trade of one instrument on the broker simulator and a scripted clock:
// the trigger wait, one order per cycle, the cancel check of a live order the market has left,
// the retry of a refused cancel, the re-order of an ended remainder, and a pause mid-way.
#include <gtest/gtest.h>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "kit/LogCapture.h"
#include "task/trade/TradeEndToEnd.h"

namespace zavodurez {
namespace {

struct TimerCase {
    double seconds;
    int ms;
};

TEST(TradeTimers, PeriodsBelowTheFloorRunAtTenMilliseconds) {
    const TimerCase cases[] = {{2.5, 2500}, {0.0004, 10}, {0.0, 10}, {-3.0, 10}, {0.011, 11}, {1e12, 0x7fffffff}};
    for (const TimerCase& c : cases) EXPECT_EQ(c.ms, tradeTimerMs(c.seconds)) << c.seconds;
}

struct RetryCase {
    double interval;
    int cancels;
    int seconds;
};

TEST(TradeTimers, CancelRetryIsIntervalTimesCancelsWithinOneToThirty) {
    const RetryCase cases[] = {{5, 1, 5}, {5, 3, 15}, {5, 7, 30}, {0.2, 1, 1}, {5, 0, 1}, {1e300, 1000, 30}};
    for (const RetryCase& c : cases) EXPECT_EQ(c.seconds, cancelRetrySeconds(c.interval, c.cancels)) << c.interval;
}

struct TriggerCase {
    int type;
    double last;
    bool reached;
};

TEST(TradeTimers, TriggerIsMetUnlessMissedByMoreThanTheTolerance) {
    const TriggerCase cases[] = {{TRIGGER_UP, 9.99, false},   {TRIGGER_UP, 9.999995, true},  {TRIGGER_UP, 10.01, true},
                                 {TRIGGER_DOWN, 10.01, false}, {TRIGGER_DOWN, 10.000005, true}, {TRIGGER_DOWN, 9.5, true},
                                 {TRIGGER_NONE, 0.0, true}};
    for (const TriggerCase& c : cases) EXPECT_EQ(c.reached, triggerReached(c.type, 10.0, c.last)) << c.type << " " << c.last;
}

class PriceTriggeredTradeTest : public tradetest::TradeEndToEndFixture {
protected:
    // A buy of 1000 once the last price reaches 10.00 upwards, at the last price, one order per
    // cycle of 1 s, live orders checked every 3 s, remainders re-ordered at the last price.
    CCodeOrderParamPtr upwardBuy() {
        m_account = fundedStore("A1", 1000)->getAccountInfo();
        CCodeOrderParamPtr param = tradetest::makeParam(m_account, "SH", "600000", OPT_BUY, 1000);
        param->m_eTriggerType = TRIGGER_UP;
        param->m_dTriggerPrice = 10.0;
        param->m_dOrderInterval = 1.0;
        param->m_dCancelInterval = 3.0;
        param->m_eUnfilledPriceType = PRICE_TYPE_LATEST;
        param->m_eVolumeType = VOLUME_TYPE_REMAIN;  // each order takes the whole rest
        return param;
    }
    void quote(double last, double ask, int askVolume) { quoteAt("600000", last, ask, askVolume); }
    size_t liveOrders() const { return liveOrdersOf(m_task).size(); }

    CAccountInfoPtr m_account;
    TaskImpPtr m_task;
};

TEST_F(PriceTriggeredTradeTest, WaitsForTheTriggerCancelsAndReordersTheRemainder) {
    m_task = runTask(upwardBuy(), ORDER_TYPE_ALGORITHM);
    ASSERT_TRUE(m_task);
    ASSERT_TRUE(boost::dynamic_pointer_cast<CAlgorithmTrade>(tradeOf(m_task)));
    const CTaskDetailPtr record = m_task->getTaskDetail();
    ASSERT_EQ(TASK_STATUS_RUNNING, record->m_eStatus);

    quote(9.99, 10.0, 0);
    EXPECT_EQ("[A1] [SH____600000] 最新价9.9900, 向上触价10.0000未达到, 暂缓报单!", record->m_strMsg);
    EXPECT_TRUE(m_broker->orders().empty());

    // Reached; the ask is above the order's price, so the order rests.
    quote(10.01, 10.05, 0);
    ASSERT_EQ(1u, m_broker->orders().size());
    advance(1000);
    EXPECT_EQ(1u, m_broker->orders().size()) << "the whole target is on the market";

    // The market leaves the order; 300 trade at the order's price as it moves.
    quote(10.01, 10.01, 300);
    quote(10.3, 10.31, 0);
    // The first check comes 3 s after the order time (gateway clock unchanged): 2000 ms are left;
    // the cancel goes through and the 700 left are ordered again.
    advance(1999);
    EXPECT_TRUE(m_broker->cancels().empty());
    advance(1);
    ASSERT_EQ(1u, m_broker->cancels().size());
    ASSERT_EQ(2u, m_broker->orders().size()) << "one re-order of the remainder";
    const COrderInfoVec orders = m_task->getOrders();
    int reordered = 0;
    for (const COrderInfoPtr& order : orders)
        if (order && order->m_nOrderNum == 700) ++reordered;
    EXPECT_EQ(1, reordered);
    advance(1000);
    EXPECT_EQ(2u, m_broker->orders().size());

    quote(10.3, 10.3, 0);
    for (int i = 0; i < 5 && record->m_eStatus != TASK_STATUS_COMPLETED; ++i) advance(1000);
    EXPECT_EQ(TASK_STATUS_COMPLETED, record->m_eStatus);
    EXPECT_EQ(1000, record->m_nBusinessNum);
    EXPECT_EQ(2u, m_broker->orders().size());
}

TEST_F(PriceTriggeredTradeTest, ARefusedCancelIsRetriedAfterIntervalTimesCancelsAndLeavesTheReorder) {
    m_task = runTask(upwardBuy(), ORDER_TYPE_ALGORITHM);
    ASSERT_TRUE(m_task);
    quote(10.01, 10.05, 0);
    ASSERT_EQ(1u, m_broker->orders().size());
    quote(10.01, 10.01, 300);
    quote(10.3, 10.31, 0);
    host::BrokerSimulator::ScriptedAnswer refusal;
    refusal.error = utils::YVError(host::BROKER_SIM_CANCEL_FAILED, "cancel refused");
    m_broker->scriptCancel(refusal);
    advance(3000);
    ASSERT_EQ(1u, m_broker->cancels().size());
    // floor(3 s x 1 cancel) = 3 s later.
    advance(2999);
    EXPECT_EQ(1u, m_broker->cancels().size());
    advance(1);
    EXPECT_EQ(2u, m_broker->cancels().size());
    // The task filed the refusal in the order record: it is no error of the order, whose ended
    // remainder is ordered again.
    ASSERT_EQ(2u, m_broker->orders().size());
    COrderInfoPtr reorder = boost::dynamic_pointer_cast<COrderInfo>(m_broker->orders().back());
    ASSERT_TRUE(reorder);
    EXPECT_EQ(700, reorder->m_nOrderNum);
    EXPECT_NE("cancel refused", m_task->getTaskDetail()->m_strMsg);
}

TEST_F(PriceTriggeredTradeTest, ARemainderEndingWhilePausedIsReorderedByTheFirstCycleAfter) {
    m_task = runTask(upwardBuy(), ORDER_TYPE_ALGORITHM);
    ASSERT_TRUE(m_task);
    quote(10.01, 10.05, 0);
    quote(10.01, 10.01, 300);
    const COrderInfoVec placed = m_task->getOrders();
    ASSERT_EQ(1u, placed.size());
    m_task->dispatch(tasktest::makeOp(TASK_OP_PAUSE));
    settle();
    // The host's own cancel goes out while the task is paused; the order ends with 700 unfilled.
    ASSERT_LT(0, m_task->cancel(placed.front()));
    settle();
    ASSERT_TRUE(placed.front()->m_dCompleteTime > PRICE_TOLERANCE);
    advance(2000);
    EXPECT_EQ(1u, m_broker->orders().size()) << "nothing placed while paused";

    m_task->dispatch(tasktest::makeOp(TASK_OP_RESUME));
    m_clock->advance(0);
    settle();
    advance(1000);
    ASSERT_EQ(2u, m_broker->orders().size()) << "the remainder is not left counted as ordered";
    COrderInfoPtr reorder = boost::dynamic_pointer_cast<COrderInfo>(m_broker->orders().back());
    ASSERT_TRUE(reorder);
    EXPECT_EQ(700, reorder->m_nOrderNum);
}

TEST_F(PriceTriggeredTradeTest, AStopCancelsTheRestingOrderAndItsEndTearsTheTaskDown) {
    CCodeOrderParamPtr param = upwardBuy();
    param->m_dCancelInterval = 1000.0;  // no cancel check of its own
    m_task = runTask(param, ORDER_TYPE_ALGORITHM);
    ASSERT_TRUE(m_task);
    quote(10.01, 10.05, 0);
    ASSERT_EQ(1u, liveOrders());
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    m_task->dispatch(tasktest::makeOp(TASK_OP_STOP));
    settle();
    EXPECT_EQ(TASK_STATUS_STOPPED, m_task->getTaskDetail()->m_eStatus);
    EXPECT_EQ(1u, m_broker->cancels().size());
    EXPECT_EQ(0u, liveOrders());
    EXPECT_EQ(1u, m_broker->orders().size()) << "nothing is ordered after the stop";
    EXPECT_EQ(1, log.count("[op] complete."));
    EXPECT_EQ(0u, m_broker->liveSubscriptions()) << "its quote subscriptions end with it";
    quote(10.3, 10.3, 0);
    advance(3000);
    EXPECT_EQ(1u, m_broker->orders().size()) << "no cycle runs after the tear-down";
}

TEST_F(PriceTriggeredTradeTest, PauseStopsTheCyclesAndResumeKeepsOneCycleAndOneHandler) {
    CCodeOrderParamPtr param = upwardBuy();
    param->m_eUnfilledPriceType = PRICE_TYPE_NONE;
    param->m_dCancelInterval = 1000.0;  // no cancel check within the test
    m_task = runTask(param, ORDER_TYPE_ALGORITHM);
    ASSERT_TRUE(m_task);
    const CTaskDetailPtr record = m_task->getTaskDetail();

    m_task->dispatch(tasktest::makeOp(TASK_OP_PAUSE));
    settle();
    ASSERT_EQ(TASK_STATUS_PAUSED, record->m_eStatus);
    quote(10.01, 10.05, 0);
    advance(3000);
    EXPECT_TRUE(m_broker->orders().empty()) << "nothing placed while paused";

    m_task->dispatch(tasktest::makeOp(TASK_OP_RESUME));
    m_clock->advance(0);
    settle();
    ASSERT_EQ(TASK_STATUS_RUNNING, record->m_eStatus);
    advance(1000);
    ASSERT_EQ(1u, m_broker->orders().size());
    // One order per cycle: with a second cycle or handler, 100-lot orders would multiply.
    m_task->dispatch(tasktest::makeOp(TASK_OP_PAUSE));
    settle();
    m_task->dispatch(tasktest::makeOp(TASK_OP_RESUME));
    m_clock->advance(0);
    settle();
    advance(3000);
    EXPECT_EQ(1u, m_broker->orders().size());
    EXPECT_EQ(1u, liveOrders());

    quote(10.01, 10.01, 0);
    for (int i = 0; i < 5 && record->m_eStatus != TASK_STATUS_COMPLETED; ++i) advance(1000);
    EXPECT_EQ(TASK_STATUS_COMPLETED, record->m_eStatus);
    EXPECT_EQ(1000, record->m_nBusinessNum);
}

}  // namespace
}  // namespace zavodurez
