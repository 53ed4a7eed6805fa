// End to end through the root object's task centre, the broker simulator and the persistence
// file: a task places two orders, the broker accepts both, the test's pushes fill one and
// refuse the other, the task follows
// both, reports, completes, and its record and orders come back after a restart.
#include <gtest/gtest.h>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "kit/store/PersistFile.h"
#include "recstore/records/COrderError.h"
#include "host/broker_sim/BrokerSimulator.h"
#include "kit/task/TaskCenterFixture.h"

namespace zavodurez {
namespace {

// Each test runs the real task centre against a simulated broker. An order goes from the task to
// the broker, whose answer comes back through the strand. Fills and refusals are written into the
// account's store by the test itself, so their content and moment are fixed. The restart is played
// by emptying the centre and loading it again from the same persistence file.
class TaskRoadEndToEndTest : public tasktest::TaskCenterFixture {
protected:
    void SetUp() override {
        TaskCenterFixture::SetUp();
        // The broker's own pushes are dropped: the test pushes what it follows.
        m_broker = boost::make_shared<host::BrokerSimulator>([](const std::string&, IDataPtr) {});
        m_broker->setNow(3000);
        m_broker->start();
        m_core->setPrimitive(m_broker);
    }
    // The broker is drained first so that no answer is still under way while the tasks are taken
    // down. The tasks are collected before removeAll(), while the centre can still list them.
    // m_root stays null if a test ends before fetching the centre.
    void TearDown() override {
        m_broker->drain();
        if (m_root) {
            m_root->stopServices();
            for (const TaskImpPtr& task : m_root->getTasks()) tasktest::linkedTasks().push_back(task);
            m_root->removeAll();
        }
        TaskCenterFixture::TearDown();
        m_broker.reset();
    }
    // The order matters: draining the broker lets its answers reach the strand, and running the
    // strand then delivers them. The other way round, answers could still be queued when the
    // expectations are checked.
    void settle() {
        m_broker->drain();
        testkit::TestClock::runStrand();
    }

    boost::shared_ptr<host::BrokerSimulator> m_broker;
    TaskCenterPtr m_root;
};

TEST_F(TaskRoadEndToEndTest, ATaskPlacesTwoOrdersFollowsThemCompletesAndComesBack) {
    testkit::PersistFile file;
    m_root = m_core->getTaskCenter();
    m_root->load({});
    TaskImpPtr task = m_root->createTask("task/run.lua", dayTag(), bson::BSONObj(), false, SCRIPT_RUN_CALLBACK);
    ASSERT_TRUE(task);
    // Recorded here as well as in TearDown(), because the restart below empties the centre and
    // TearDown() then finds only the reloaded task.
    tasktest::linkedTasks().push_back(task);
    const CTaskDetailPtr record = task->getTaskDetail();
    task->dispatch(tasktest::makeOp(TASK_OP_RUN));
    m_clock->advance(0);
    ASSERT_EQ(TASK_STATUS_RUNNING, record->m_eStatus);

    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "E2E");
    store->setInitialized(true);
    const CAccountInfoPtr account = store->getAccountInfo();
    m_broker->addAccount(account, 1e9, 0.0);
    std::vector<COrderInfoPtr> orders;
    int answered = 0;
    for (int i = 0; i < 2; ++i) {
        COrderInfoPtr order = boost::make_shared<COrderInfo>();
        order->m_accountInfo = account;
        order->m_strExchangeId = "SH";
        order->m_strInstrumentId = "600000";
        order->m_eOperationType = OPT_OPEN_LONG;
        order->m_nDirection = ENTRUST_BUY;
        order->m_nOrderNum = 100;
        order->m_eBrokerPriceType = BROKER_PRICE_LIMIT;
        order->m_dPrice = 10.0;
        // Only successes are counted, so 2 means that both orders were accepted; a refused one
        // would add 0. The lambda holds a reference to the local counter, so the answers must
        // arrive before the test returns.
        task->order_async(order, [&](IDataPtr, const utils::YVError& error) { answered += error.isSuccess(); });
        orders.push_back(order);
    }
    settle();
    EXPECT_EQ(2, answered);
    ASSERT_EQ(2u, record->m_orders.size());

    // The first is filled, the second refused.
    COrderDetailPtr filled = testkit::makeOrder(account, orders[0]->m_orderTag->m_strOrderRef, "X1");
    // The pushed record carries a copy of the order's own tag, which ties it to the order without
    // sharing the tag object.
    filled->m_orderTag = boost::dynamic_pointer_cast<CZwOrderTag>(orders[0]->m_zwTag->copy());
    filled->m_nVolumeTotalOriginal = 100;
    filled->m_nVolumeTraded = 100;
    filled->m_nOrderStatus = ENTRUST_STATUS_FINAL_8;
    CDealDetailPtr deal = testkit::makeDeal(account, "T1", "X1", 100);
    // 100 shares at the order's limit price of 10.0 make 1000.0.
    deal->m_dTradeAmount = 1000.0;
    deal->m_orderTag = filled->m_orderTag;
    store->updateData(deal);
    store->updateData(filled);
    boost::shared_ptr<COrderError> refused = boost::make_shared<COrderError>();
    refused->m_accountInfo = account;
    // Apart from the account, this tag is all that says which order was refused: the error is
    // given no order reference.
    refused->m_zwTag = boost::dynamic_pointer_cast<CZwOrderTag>(orders[1]->m_zwTag->copy());
    refused->ErrorID = 31;
    refused->ErrorMsg = "no funds";
    store->updateData(refused);
    settle();
    EXPECT_EQ(100, orders[0]->m_nDealNum);
    EXPECT_GT(orders[0]->m_dCompleteTime, 0.0);
    EXPECT_EQ(31, orders[1]->m_nErrorID);
    EXPECT_GT(orders[1]->m_dCompleteTime, 0.0);
    // The task's total is 100 from the filled order plus 0 from the refused one.
    EXPECT_EQ(100, record->m_nBusinessNum);

    int ended = 0;
    // Connected before the completion so that the signal cannot be missed; the counter also shows
    // a second emission.
    task->sigComplete.connect([&](CTaskDetailPtr) { ++ended; });
    task->setCompleted(false, "");
    settle();
    EXPECT_EQ(TASK_STATUS_COMPLETED, record->m_eStatus);
    EXPECT_EQ(1, ended);
    m_clock->advance(1000);  // the flush of the record and its orders

    // A new process on the same file.
    m_root->stopFlushing();
    m_root->removeAll();
    m_clock->advance(0);
    file.restart();
    m_root->load({});
    TaskImpPtr back = m_root->getTaskById(record->m_nTaskId);
    ASSERT_TRUE(back);
    // The old task is still held by its pointer, so its address cannot be reused and a different
    // pointer proves a newly built object.
    ASSERT_NE(task, back);
    const CTaskDetailPtr again = back->getTaskDetail();
    EXPECT_EQ(TASK_STATUS_COMPLETED, again->m_eStatus);
    ASSERT_EQ(2u, again->m_orders.size());
    EXPECT_EQ(100, again->m_orders[0]->m_nBusinessNum);
    EXPECT_EQ(31, again->m_orders[1]->m_nErrorID);
    EXPECT_EQ(orders[0]->getKey(), again->m_orders[0]->getKey());
}

}  // namespace
}  // namespace zavodurez
