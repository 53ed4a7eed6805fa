// The price-triggered trades, of one instrument and of a basket, restarted from the persistence
// file at each point of a cancel and re-order: a live order, a cancel the broker never carried
// out, a cancel the broker carried out that the task never heard of, an ended order whose
// remainder waits (the task paused), and a remainder already ordered. Each restarted task takes
// its orders up as they are and ends as planned, with no order placed twice.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "kit/store/PersistFile.h"
#include "task/trade/TradeEndToEnd.h"

namespace zavodurez {
namespace {

const char* const kCode = "600000";

class PriceTriggeredRestartTest;

// Where the process is killed, reached from an order of 1000 resting at 10.01 with 300 dealt
// and the market gone up to 10.30.
struct KillPoint {
    const char* name;
    void (PriceTriggeredRestartTest::*reach)();
    size_t cancels;  // cancel requests the broker has received by the end
};

struct RestartCase {
    KillPoint point;
    bool basket;
};

void PrintTo(const RestartCase& c, std::ostream* os) { *os << (c.basket ? "basket, " : "one instrument, ") << c.point.name; }

class PriceTriggeredRestartTest : public tradetest::TradeEndToEndFixture,
                                  public ::testing::WithParamInterface<RestartCase> {
public:
    void liveOrder() {}
    void cancelSentNotCarriedOut() {
        // The broker takes the cancel and the process dies before it is carried out: the order
        // stays live at the broker.
        m_broker->scriptCancel(host::BrokerSimulator::ScriptedAnswer());
        advance(3000);
        ASSERT_EQ(1u, m_broker->cancels().size());
    }
    void cancelCarriedOutUnheard() {
        // The broker cancels and pushes the order; the task's strand never runs the push.
        COrderInfoPtr order = firstOrder();
        ASSERT_TRUE(order);
        ASSERT_LT(0, m_task->cancel(order));
        m_broker->drain();
        ASSERT_FALSE(order->m_dCompleteTime > PRICE_TOLERANCE);
    }
    void endedWhilePaused() {
        m_task->dispatch(tasktest::makeOp(TASK_OP_PAUSE));
        settle();
        COrderInfoPtr order = firstOrder();
        ASSERT_TRUE(order);
        ASSERT_LT(0, m_task->cancel(order));
        settle();
        ASSERT_TRUE(order->m_dCompleteTime > PRICE_TOLERANCE);
        ASSERT_EQ(std::vector<int>({1000}), orderedVolumes());
    }
    void remainderOrdered() {
        advance(3000);
        ASSERT_EQ(std::vector<int>({1000, 700}), orderedVolumes());
    }

protected:
    // A buy of 1000 at the last price once it reaches 10.00 upwards, each order the whole rest,
    // live orders checked 3 s after their order time, remainders re-ordered at the last price.
    CCodeOrderParamPtr buy() {
        CCodeOrderParamPtr param = tradetest::makeParam(m_account, "SH", kCode, OPT_BUY, 1000);
        param->m_dOrderInterval = 1.0;
        param->m_dCancelInterval = 3.0;
        param->m_eUnfilledPriceType = PRICE_TYPE_LATEST;
        param->m_eVolumeType = VOLUME_TYPE_REMAIN;
        if (GetParam().basket) {
            param->m_eMITType = TRIGGER_UP;
            param->m_dMITPrice = 10.0;
        } else {
            param->m_eTriggerType = TRIGGER_UP;
            param->m_dTriggerPrice = 10.0;
        }
        return param;
    }
    TaskImpPtr start() {
        m_account = fundedStore("A1", 1000)->getAccountInfo();
        if (GetParam().basket) return runBasket({buy()}, ORDER_TYPE_ALGORITHM);
        return runTask(buy(), ORDER_TYPE_ALGORITHM);
    }
    COrderInfoPtr firstOrder() const {
        const COrderInfoVec orders = m_task->getOrders();
        return orders.empty() ? COrderInfoPtr() : orders.front();
    }
    // The process killed after its last flush: none of its tasks acts again (no stop, no
    // cancel of their orders). A new process on the same file reads the task record and its
    // orders back, brings the orders up to date from the account's store and runs the task
    // again (resumes it when it was paused).
    void restart(testkit::PersistFile& file) {
        const int id = m_task->getTaskDetail()->m_nTaskId;
        m_root->flushQueues();
        m_root->stopFlushing();
        for (const TaskImpPtr& task : m_root->getTasks()) {
            tasktest::unlinkTask(task);
            task->setTaskLogic(BaseTaskLogicPtr());
        }
        file.restart();
        // The load drops the dead process's tasks from the centre.
        m_root->load({});
        TaskImpPtr back = m_root->getTaskById(id);
        ASSERT_TRUE(back);
        ASSERT_NE(m_task, back);
        tasktest::linkedTasks().push_back(back);
        m_task = back;
        back->onAccountInited(m_account);
        const bool paused = back->getTaskDetail()->m_eStatus == TASK_STATUS_PAUSED;
        back->dispatch(tasktest::makeOp(paused ? TASK_OP_RESUME : TASK_OP_RUN));
        m_clock->advance(0);
        settle();
        ASSERT_EQ(TASK_STATUS_RUNNING, back->getTaskDetail()->m_eStatus);
    }

    CAccountInfoPtr m_account;
    TaskImpPtr m_task;
};

TEST_P(PriceTriggeredRestartTest, EndsAsPlannedWithNoOrderTwice) {
    testkit::PersistFile file;
    m_task = start();
    ASSERT_TRUE(m_task);
    quoteAt(kCode, 10.01, 10.05);
    quoteAt(kCode, 10.01, 10.01, 300);
    quoteAt(kCode, 10.3, 10.31);
    ASSERT_EQ(std::vector<int>({1000}), orderedVolumes());
    (this->*GetParam().point.reach)();
    if (HasFatalFailure()) return;

    restart(file);
    if (HasFatalFailure()) return;
    // A live order is watched as the trade's own: its check cancels it and the rest goes again.
    advance(3000);
    EXPECT_EQ(std::vector<int>({1000, 700}), orderedVolumes());
    quoteAt(kCode, 10.3, 10.3);
    const CTaskDetailPtr record = m_task->getTaskDetail();
    for (int i = 0; i < 5 && record->m_eStatus == TASK_STATUS_RUNNING; ++i) advance(1000);
    EXPECT_EQ(TASK_STATUS_COMPLETED, record->m_eStatus);
    EXPECT_EQ(1000, record->m_nBusinessNum);
    advance(10000);
    EXPECT_EQ(std::vector<int>({1000, 700}), orderedVolumes()) << "nothing ordered twice";
    EXPECT_EQ(GetParam().point.cancels, m_broker->cancels().size());
}

const KillPoint kKillPoints[] = {
    {"LiveOrder", &PriceTriggeredRestartTest::liveOrder, 1},
    {"CancelSent", &PriceTriggeredRestartTest::cancelSentNotCarriedOut, 2},
    {"CancelAnswered", &PriceTriggeredRestartTest::cancelCarriedOutUnheard, 1},
    {"RemainderWaiting", &PriceTriggeredRestartTest::endedWhilePaused, 1},
    {"RemainderOrdered", &PriceTriggeredRestartTest::remainderOrdered, 1},
};

std::vector<RestartCase> restartCases() {
    std::vector<RestartCase> cases;
    for (bool basket : {false, true})
        for (const KillPoint& point : kKillPoints) cases.push_back({point, basket});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(KillPoints, PriceTriggeredRestartTest, ::testing::ValuesIn(restartCases()),
                         [](const ::testing::TestParamInfo<RestartCase>& info) {
                             return std::string(info.param.basket ? "Basket" : "Single") + info.param.point.name;
                         });

}  // namespace
}  // namespace zavodurez
