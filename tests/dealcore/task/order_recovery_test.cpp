// A rebuilt task follows its orders again when their account's store is initialised: each order
// is brought up to date from the store's order detail of the same tag and, while unfinished,
// subscribed again once per kind.
#include <gtest/gtest.h>

#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "kit/store/StoreFixture.h"
#include "kit/TestClock.h"
#include "recstore/RecordConstants.h"
#include "kit/task/TaskKit.h"

namespace zavodurez {
namespace {

using tasktest::makeOrder;
using tasktest::makeTask;
using tasktest::makeTaskRecord;

// A test builds order records by hand, puts them into a task through loadedTask, puts the broker's
// view into the store through addDetail, and then calls onAccountInited, which joins the two. The
// store "R1" is registered in SetUp, and the gateway's time stands at 4000, so a completion time
// of 4000 can be told from one set by hand. Subscriptions are counted under m_accountKey. The
// teardown of an ended task is posted to the strand and shows only after runStrand.
class OrderRecoveryTest : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_clock.reset(new testkit::TestClock());
        m_gateway->setNow(4000);
        m_store = makeStore(BROKER_TYPE_STOCK, "R1");
        m_account = m_store->getAccountInfo();
        m_accountKey = genAccountKey(m_account);
    }
    void TearDown() override {
        // Queued strand work runs first, while the tasks, the clock and the store still exist. The
        // base fixture goes last, as it was set up first.
        testkit::TestClock::runStrand();
        tasktest::unlinkTasks();
        m_clock.reset();
        StoreFixture::TearDown();
    }
    // An order detail of the store for the order of that request id.
    COrderDetailPtr addDetail(int taskId, int requestId, int traded, int status, const std::string& sysId) {
        COrderDetailPtr detail = boost::make_shared<COrderDetail>();
        detail->m_accountInfo = m_account;
        detail->m_nFrontID = 1;
        detail->m_nSessionID = 1;
        detail->m_strOrderRef = std::to_string(requestId);
        // This tag ties the detail to an order: task id, day and request id. A detail tagged (7,
        // 3) therefore belongs to no order of task 1.
        detail->m_orderTag = tasktest::makeTag(taskId, "20260302", requestId);
        detail->m_nVolumeTraded = traded;
        detail->m_nOrderStatus = status;
        detail->m_strOrderSysID = sysId;
        m_store->setData(detail);
        return detail;
    }
    // A loaded task of the orders (unfinished, unacknowledged).
    TaskImpPtr loadedTask(int status, const std::vector<COrderInfoPtr>& orders, int businessNum = 0) {
        CTaskDetailPtr record = makeTaskRecord(1, status);
        record->m_nBusinessNum = businessNum;
        record->m_orders = orders;
        for (const COrderInfoPtr& order : orders) {
            // What the broker had answered is wiped, so a response time or system id seen after
            // the recovery can only have come from a store detail.
            order->m_dResponseTime = INVALID_DOUBLE;
            order->m_orderTag = boost::make_shared<COrderTag>();
        }
        TaskImpPtr task = makeTask(record);
        task->load();
        return task;
    }

    std::unique_ptr<testkit::TestClock> m_clock;
    CAccountDataPtr m_store;
    CAccountInfoPtr m_account;
    std::string m_accountKey;
};

TEST_F(OrderRecoveryTest, OrdersAreBroughtUpToDateFromTheirDetailsAndSubscribedAgain) {
    COrderInfoPtr withDetail = makeOrder(1, 1, m_account, 100, 0.0);
    COrderInfoPtr withoutDetail = makeOrder(1, 2, m_account, 0, 0.0);
    TaskImpPtr task = loadedTask(TASK_STATUS_RUNNING, {withDetail, withoutDetail});
    // The detail's 300 replaces the order's own 100. It is a running total, so adding the two to
    // 400 would count trades twice.
    addDetail(1, 1, 300, ENTRUST_STATUS_REPORTED, "X1");
    addDetail(7, 3, 50, ENTRUST_STATUS_REPORTED, "X3");  // another task's order
    task->onAccountInited(m_account);
    EXPECT_EQ(300, withDetail->m_nBusinessNum);
    EXPECT_EQ("X1", withDetail->m_orderTag->m_strOrderSysID);
    EXPECT_EQ(utils::clock(), withDetail->m_dResponseTime);
    EXPECT_EQ(0.0, withDetail->m_dCompleteTime);
    EXPECT_EQ(0, withoutDetail->m_nBusinessNum);
    EXPECT_EQ(INVALID_DOUBLE, withoutDetail->m_dResponseTime);
    // Two unfinished orders give four subscriptions, two for each order, and the one without a
    // detail is followed as well. The second initialisation below must leave the number at four.
    EXPECT_EQ(4u, task->orderSubscriptionCount(m_accountKey));
    EXPECT_EQ(2u, task->orderMapSize());
    task->onAccountInited(m_account);
    EXPECT_EQ(4u, task->orderSubscriptionCount(m_accountKey));
}

TEST_F(OrderRecoveryTest, AFinalDetailFinishesTheOrderWithoutASubscription) {
    COrderInfoPtr order = makeOrder(1, 1, m_account, 0, 0.0);
    TaskImpPtr task = loadedTask(TASK_STATUS_RUNNING, {order});
    addDetail(1, 1, 0, ENTRUST_STATUS_CANCELED_5, "X1");
    task->onAccountInited(m_account);
    // The completion time is the gateway's 4000. Nothing was traded, so it is the cancelled status
    // that ends the order, not a filled volume.
    EXPECT_EQ(4000.0, order->m_dCompleteTime);
    EXPECT_EQ(0u, task->orderSubscriptionCount(m_accountKey));
}

TEST_F(OrderRecoveryTest, NothingForAnotherAccountATaskWithoutOrdersOrAnUnregisteredStore) {
    // Only the account info is made here; no store is registered for "R2".
    CAccountInfoPtr other = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "R2");
    COrderInfoPtr order = makeOrder(1, 1, m_account, 0, 0.0);
    TaskImpPtr task = loadedTask(TASK_STATUS_RUNNING, {order});
    addDetail(1, 1, 300, ENTRUST_STATUS_REPORTED, "X1");
    // The order belongs to "R1" and has a detail waiting, but the event names "R2", so the 300
    // must not be taken over.
    task->onAccountInited(other);
    TaskImpPtr empty = loadedTask(TASK_STATUS_RUNNING, {});
    empty->onAccountInited(m_account);
    EXPECT_EQ(0, order->m_nBusinessNum);
    EXPECT_EQ(0u, task->orderSubscriptionCount(m_accountKey));
    EXPECT_EQ(0u, empty->orderSubscriptionCount(m_accountKey));

    // Here the order's account and the event's account agree, and only the store is missing. The
    // call must return without subscribing.
    COrderInfoPtr unregistered = makeOrder(1, 1, other, 0, 0.0);
    TaskImpPtr elsewhere = loadedTask(TASK_STATUS_RUNNING, {unregistered});
    elsewhere->onAccountInited(other);
    EXPECT_EQ(0u, elsewhere->orderSubscriptionCount(genAccountKey(other)));
}

TEST_F(OrderRecoveryTest, AnEndedSettledTaskIsTornDownOnTheStrand) {
    // The completion time 5.0 marks the order as over, and its 100 traded equal the 100 of the
    // task's record, so nothing is left to recover.
    COrderInfoPtr order = makeOrder(1, 1, m_account, 100, 5.0);
    TaskImpPtr task = loadedTask(TASK_STATUS_COMPLETED, {order}, 100);
    int signals = 0;
    task->sigComplete.connect([&](CTaskDetailPtr) { ++signals; });
    task->onAccountInited(m_account);
    // The call itself only posts the teardown. Listeners hear sigComplete once the strand runs,
    // and the task has let go of its logic by then.
    EXPECT_EQ(0, signals);
    EXPECT_EQ(0u, task->orderSubscriptionCount(m_accountKey));
    testkit::TestClock::runStrand();
    EXPECT_EQ(1, signals);
    EXPECT_FALSE(task->getTaskLogic());
}

}  // namespace
}  // namespace zavodurez
