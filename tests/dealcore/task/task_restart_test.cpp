// End to end through the root object's task centre and the persistence file: a task's orders
// are flushed, the task comes back after a restart paused with both, follows them again once
// their account's store is initialised, and is torn down once when they are settled.
#include <gtest/gtest.h>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "kit/store/PersistFile.h"
#include "recstore/records/CDealDetail.h"
#include "kit/task/TaskCenterFixture.h"

namespace zavodurez {
namespace {

class TaskRestartTest : public tasktest::TaskCenterFixture {
protected:
    void TearDown() override {
        if (m_root) {
            m_root->stopServices();
            for (const TaskImpPtr& task : m_root->getTasks()) tasktest::linkedTasks().push_back(task);
            m_root->removeAll();
        }
        TaskCenterFixture::TearDown();
    }
    COrderDetailPtr detailOf(const COrderInfoPtr& order, int status, const std::string& sysId) {
        COrderDetailPtr detail = boost::make_shared<COrderDetail>();
        detail->m_accountInfo = order->m_accountInfo;
        detail->m_nFrontID = 1;
        detail->m_nSessionID = 1;
        detail->m_strOrderRef = std::to_string(order->m_zwTag->m_nRequestID);
        detail->m_orderTag = order->m_zwTag;
        detail->m_nVolumeTraded = 0;
        detail->m_nOrderStatus = status;
        detail->m_strOrderSysID = sysId;
        return detail;
    }

    TaskCenterPtr m_root;
};

TEST_F(TaskRestartTest, ATaskComesBackWithItsOrdersAndIsTornDownOnceSettled) {
    testkit::PersistFile file;
    m_root = m_core->getTaskCenter();
    m_root->load({});  // start-up of the first process: nothing stored yet
    TaskImpPtr task = m_root->createTask("task/run.lua", dayTag(), bson::BSONObj(), false, SCRIPT_RUN_CALLBACK);
    ASSERT_TRUE(task);
    tasktest::linkedTasks().push_back(task);
    const int id = task->getTaskDetail()->m_nTaskId;
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "E1");
    const CAccountInfoPtr account = store->getAccountInfo();
    for (int request : {1, 2}) {
        COrderInfoPtr order = tasktest::makeOrder(id, request, account, 0, 0.0, m_day);
        order->m_orderTag = boost::make_shared<COrderTag>();
        task->getTaskDetail()->m_orders.push_back(order);
        task->saveOrder(order);
    }
    task->dispatch(tasktest::makeOp(TASK_OP_RUN));
    m_clock->advance(1000);
    ASSERT_EQ(TASK_STATUS_RUNNING, task->getTaskDetail()->m_eStatus);

    // A new process on the same file.
    m_root->stopFlushing();
    m_root->removeAll();
    m_clock->advance(0);
    file.restart();
    m_root->load({});
    TaskImpPtr back = m_root->getTaskById(id);
    ASSERT_TRUE(back);
    ASSERT_NE(task, back);
    const CTaskDetailPtr record = back->getTaskDetail();
    EXPECT_EQ(TASK_STATUS_PAUSED, record->m_eStatus);
    ASSERT_EQ(2u, record->m_orders.size());
    EXPECT_EQ(2u, back->orderMapSize());

    const COrderInfoPtr first = record->m_orders[0];
    const COrderInfoPtr second = record->m_orders[1];
    store->setData(detailOf(first, ENTRUST_STATUS_CANCELED_5, "X1"));
    COrderDetailPtr open = detailOf(second, ENTRUST_STATUS_REPORTED, "X2");
    store->setData(open);
    back->onAccountInited(account);
    back->onAccountInited(account);
    EXPECT_GT(first->m_dCompleteTime, 0.0);
    EXPECT_EQ("X2", second->m_orderTag->m_strOrderSysID);
    EXPECT_EQ(0.0, second->m_dCompleteTime);
    EXPECT_EQ(4u, back->orderSubscriptionCount(genAccountKey(account)));

    int signals = 0;
    back->sigComplete.connect([&](CTaskDetailPtr) { ++signals; });
    back->dispatch(tasktest::makeOp(TASK_OP_STOP));
    testkit::TestClock::runStrand();
    EXPECT_EQ(TASK_STATUS_STOPPED, record->m_eStatus);
    EXPECT_EQ(0, signals);  // the second order is still working

    open->m_nOrderStatus = ENTRUST_STATUS_CANCELED_5;
    back->onAccountInited(account);
    EXPECT_GT(second->m_dCompleteTime, 0.0);
    back->onAccountInited(account);  // ended and settled: torn down on the strand
    testkit::TestClock::runStrand();
    back->complete();
    EXPECT_EQ(1, signals);
    EXPECT_FALSE(back->getTaskLogic());
}

}  // namespace
}  // namespace zavodurez
