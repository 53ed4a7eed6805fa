// The basket price-triggered trade on the broker simulator and a scripted clock: the basket's
// market-if-touched wait, both legs ordered in one cycle, each leg finished by its own target,
// a failed leg, one cycle chain through quotes and a pause, the cancel check with a refused
// cancel and the re-order of an ended remainder.
#include <gtest/gtest.h>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "task/trade/TradeEndToEnd.h"

namespace zavodurez {
namespace {

const char* const kCodeA = "600000";
const char* const kCodeB = "600036";

class BasketPriceTriggeredTradeTest : public tradetest::TradeEndToEndFixture {
protected:
    // Account A1 trading both codes, orders of at most maxOrder.
    void fund(int maxOrder) {
        CAccountDataPtr store = fundedStore("A1", maxOrder);
        tradeInstrument(store, kCodeB, maxOrder);
        m_account = store->getAccountInfo();
    }
    // A buy of `num` at the last price, each order the whole rest, no cancel check in the test.
    CCodeOrderParamPtr leg(const std::string& code, int num) {
        CCodeOrderParamPtr p = tradetest::makeParam(m_account, "SH", code, OPT_BUY, num);
        p->m_dOrderInterval = 1.0;
        p->m_dCancelInterval = 1000.0;
        p->m_eVolumeType = VOLUME_TYPE_REMAIN;
        return p;
    }
    TaskImpPtr runBasket(const CCodeOrderParamVec& legs) {
        m_task = TradeEndToEndFixture::runBasket(legs, ORDER_TYPE_ALGORITHM);
        if (m_task) m_trade = boost::dynamic_pointer_cast<CBatchAlgorithmTrade>(tradeOf(m_task));
        return m_task;
    }
    void quote(const std::string& code, double last, double ask, int askVolume = 0) {
        quoteAt(code, last, ask, askVolume);
    }
    size_t ordersOf(const std::string& code) const {
        size_t n = 0;
        for (const IDataPtr& data : m_broker->orders()) {
            COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(data);
            if (order && order->m_strInstrumentId == code) ++n;
        }
        return n;
    }
    std::string keyOf(const std::string& code) const {
        return CBatchAlgorithmTrade::instrumentKey(m_account, "SH", code);
    }
    void pause() {
        m_task->dispatch(tasktest::makeOp(TASK_OP_PAUSE));
        settle();
    }
    void resume() {
        m_task->dispatch(tasktest::makeOp(TASK_OP_RESUME));
        m_clock->advance(0);
        settle();
    }
    void advanceUntilEnded(int rounds) {
        const CTaskDetailPtr record = m_task->getTaskDetail();
        for (int i = 0; i < rounds && record->m_eStatus == TASK_STATUS_RUNNING; ++i) advance(1000);
    }

    CAccountInfoPtr m_account;
    TaskImpPtr m_task;
    boost::shared_ptr<CBatchAlgorithmTrade> m_trade;
};

TEST_F(BasketPriceTriggeredTradeTest, WaitsForTheTouchThenOrdersBothLegsInOneCycleAndCompletes) {
    fund(1000);
    CCodeOrderParamPtr a = leg(kCodeA, 200);
    a->m_eMITType = TRIGGER_UP;
    a->m_dMITPrice = 10.0;
    ASSERT_TRUE(runBasket({a, leg(kCodeB, 100)}));
    ASSERT_TRUE(m_trade);
    const CTaskDetailPtr record = m_task->getTaskDetail();
    EXPECT_EQ("篮子触价不满足 [A1] [SH____600000] 最新价非法, 暂缓报单!", record->m_strMsg);

    quote(kCodeB, 20.0, 20.0);
    quote(kCodeA, 9.99, 10.0);
    EXPECT_EQ("篮子触价不满足 [A1] [SH____600000] 最新价9.9900, 触价未达到10.0000, 暂缓报单!", record->m_strMsg);
    advance(3000);
    EXPECT_TRUE(m_broker->orders().empty()) << "B has no touch price but waits with the basket";

    quote(kCodeA, 9.999995, 10.0);
    EXPECT_EQ(1u, ordersOf(kCodeA));
    EXPECT_EQ(1u, ordersOf(kCodeB)) << "both legs in the cycle the touch started";
    EXPECT_TRUE(m_trade->isTriggered());

    // Each leg is finished by its own target (200 and 100), not by the basket's 300.
    advanceUntilEnded(3);
    EXPECT_EQ(TASK_STATUS_COMPLETED, record->m_eStatus);
    EXPECT_EQ(300, record->m_nBusinessNum);
    EXPECT_EQ(BASKET_LEG_FINISHED, m_trade->legState(keyOf(kCodeA)));
    EXPECT_EQ(BASKET_LEG_FINISHED, m_trade->legState(keyOf(kCodeB)));
    EXPECT_EQ(0, m_trade->pendingCount());
    EXPECT_EQ(2u, m_broker->orders().size());
}

TEST_F(BasketPriceTriggeredTradeTest, QuotesAndAResumeLeaveOneCycleAndAPauseOrdersNothing) {
    // Orders of 100 that rest: each cycle adds one per leg, so a second cycle chain would show.
    fund(100);
    CCodeOrderParamPtr a = leg(kCodeA, 1000);
    a->m_eMITType = TRIGGER_UP;
    a->m_dMITPrice = 10.0;
    const CCodeOrderParamVec legs = {a, leg(kCodeB, 1000)};
    ASSERT_TRUE(runBasket(legs));
    ASSERT_TRUE(m_trade);
    const CTaskDetailPtr record = m_task->getTaskDetail();
    quote(kCodeB, 20.0, 20.5);
    for (int i = 0; i < 5; ++i) quote(kCodeA, 9.9 + i * 0.01, 10.5);
    EXPECT_TRUE(m_broker->orders().empty());

    quote(kCodeA, 10.01, 10.5);
    ASSERT_EQ(1u, ordersOf(kCodeA));
    ASSERT_EQ(1u, ordersOf(kCodeB));
    advance(1000);
    EXPECT_EQ(2u, ordersOf(kCodeA)) << "one cycle chain, whatever the quotes that ran cycles";
    EXPECT_EQ(2u, ordersOf(kCodeB));

    pause();
    ASSERT_EQ(TASK_STATUS_PAUSED, record->m_eStatus);
    quote(kCodeA, 10.02, 10.5);
    advance(3000);
    EXPECT_EQ(4u, m_broker->orders().size()) << "nothing placed while paused";

    resume();
    ASSERT_EQ(TASK_STATUS_RUNNING, record->m_eStatus);
    const size_t afterResume = m_broker->orders().size();
    advance(1000);
    EXPECT_EQ(afterResume + 2, m_broker->orders().size()) << "one cycle per second after the resume";

    // The callback logic runs the trade again after a stop of the logic: its own cycle orders once
    // more, and the counts and the cycle chain stay single.
    CCodeOrderParamListPtr again = boost::make_shared<CCodeOrderParamList>();
    again->m_params = legs;
    m_trade->init(again);
    settle();
    EXPECT_EQ(2, m_trade->pendingCount()) << "counted afresh, not added to the last run's";
    const size_t afterInit = m_broker->orders().size();
    EXPECT_EQ(afterResume + 4, afterInit);
    advance(1000);
    EXPECT_EQ(afterInit + 2, m_broker->orders().size()) << "still one cycle chain";

    // Everything fills; each later cycle places the next 100 until both targets are dealt.
    quote(kCodeA, 10.5, 10.0);
    quote(kCodeB, 20.5, 20.0);
    advanceUntilEnded(20);
    EXPECT_EQ(TASK_STATUS_COMPLETED, record->m_eStatus);
    EXPECT_EQ(2000, record->m_nBusinessNum);
    EXPECT_EQ(0, m_trade->pendingCount());
}

TEST_F(BasketPriceTriggeredTradeTest, AFailedLegEndsTheBasketWithAnExceptionStopOnceTheOtherFills) {
    fund(1000);
    CCodeOrderParamPtr b = leg(kCodeB, 100);
    b->m_nMaxCancelTimes = 0;  // refused for good by the order decision
    quote(kCodeA, 10.0, 10.0);
    quote(kCodeB, 20.0, 20.0);
    ASSERT_TRUE(runBasket({leg(kCodeA, 100), b}));
    ASSERT_TRUE(m_trade);
    EXPECT_EQ(BASKET_LEG_FAILED, m_trade->legState(keyOf(kCodeB)));
    EXPECT_EQ(0u, ordersOf(kCodeB));
    advanceUntilEnded(3);
    const CTaskDetailPtr record = m_task->getTaskDetail();
    EXPECT_EQ(TASK_STATUS_EXCEPTION_STOPPED, record->m_eStatus);
    EXPECT_EQ("任务结束, 部分委托异常", record->m_strMsg);
    EXPECT_EQ(100, record->m_nBusinessNum);
    EXPECT_EQ(0, m_trade->pendingCount()) << "each leg leaves the count once";
}

struct StartCase {
    const char* what;
    bool withLeg;
    bool withAccount;
    int status;
    const char* message;  // nullptr: the completion's own text
};

TEST_F(BasketPriceTriggeredTradeTest, ABasketWithNothingToTradeEndsAtOnce) {
    fund(1000);
    const StartCase cases[] = {
        {"empty list", false, false, TASK_STATUS_COMPLETED, nullptr},
        {"leg without account", true, false, TASK_STATUS_EXCEPTION_STOPPED, "运行参数出错, 账号为空"},
    };
    for (const StartCase& c : cases) {
        CCodeOrderParamVec legs;
        if (c.withLeg) {
            legs.push_back(leg(kCodeA, 100));
            if (!c.withAccount) legs.back()->m_account.reset();
        }
        ASSERT_TRUE(runBasket(legs)) << c.what;
        EXPECT_EQ(c.status, m_task->getTaskDetail()->m_eStatus) << c.what;
        if (c.message) {
            EXPECT_EQ(c.message, m_task->getTaskDetail()->m_strMsg) << c.what;
        }
    }
    EXPECT_TRUE(m_broker->orders().empty());
}

TEST_F(BasketPriceTriggeredTradeTest, ARefusedCancelIsRetriedAndTheEndedRemainderReordered) {
    fund(1000);
    CCodeOrderParamPtr a = leg(kCodeA, 1000);
    a->m_dCancelInterval = 3.0;
    a->m_eUnfilledPriceType = PRICE_TYPE_LATEST;
    quote(kCodeA, 10.01, 10.05);
    ASSERT_TRUE(runBasket({a}));
    ASSERT_EQ(1u, m_broker->orders().size());
    // 300 trade at the order's price, then the market leaves the order.
    quote(kCodeA, 10.01, 10.01, 300);
    quote(kCodeA, 10.3, 10.31);
    host::BrokerSimulator::ScriptedAnswer refusal;
    refusal.error = utils::YVError(host::BROKER_SIM_CANCEL_FAILED, "cancel refused");
    m_broker->scriptCancel(refusal);
    advance(3000);
    ASSERT_EQ(1u, m_broker->cancels().size());
    EXPECT_EQ(1u, m_broker->orders().size());
    // Retried after floor(3 s x 1 cancel); this one goes through and the 700 left are ordered.
    advance(2999);
    EXPECT_EQ(1u, m_broker->cancels().size());
    advance(1);
    ASSERT_EQ(2u, m_broker->cancels().size());
    ASSERT_EQ(2u, m_broker->orders().size()) << "the refused cancel is no error of the order";
    COrderInfoPtr reorder = boost::dynamic_pointer_cast<COrderInfo>(m_broker->orders().back());
    ASSERT_TRUE(reorder);
    EXPECT_EQ(700, reorder->m_nOrderNum);

    quote(kCodeA, 10.3, 10.3);
    advanceUntilEnded(5);
    EXPECT_EQ(TASK_STATUS_COMPLETED, m_task->getTaskDetail()->m_eStatus);
    EXPECT_EQ(1000, m_task->getTaskDetail()->m_nBusinessNum);
}

TEST_F(BasketPriceTriggeredTradeTest, ARemainderEndingWhilePausedIsReorderedByTheFirstCycleAfter) {
    fund(1000);
    CCodeOrderParamPtr a = leg(kCodeA, 1000);
    a->m_eUnfilledPriceType = PRICE_TYPE_LATEST;
    quote(kCodeA, 10.01, 10.05);
    ASSERT_TRUE(runBasket({a}));
    quote(kCodeA, 10.01, 10.01, 300);
    const COrderInfoVec placed = m_task->getOrders();
    ASSERT_EQ(1u, placed.size());
    pause();
    // The host's own cancel goes out while the task is paused; the order ends with 700 unfilled.
    ASSERT_LT(0, m_task->cancel(placed.front()));
    settle();
    advance(2000);
    EXPECT_EQ(1u, m_broker->orders().size()) << "nothing placed while paused";

    resume();
    advance(1000);
    ASSERT_EQ(2u, m_broker->orders().size()) << "the remainder is not left counted as ordered";
    COrderInfoPtr reorder = boost::dynamic_pointer_cast<COrderInfo>(m_broker->orders().back());
    ASSERT_TRUE(reorder);
    EXPECT_EQ(700, reorder->m_nOrderNum);
}

}  // namespace
}  // namespace zavodurez
