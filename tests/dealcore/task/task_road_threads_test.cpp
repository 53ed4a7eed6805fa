// The task road's threads together: the broker answers on its own thread and pushes order
// records from another, the strand runs the task's handlers on a third, while the host places
// and cancels. Meant for the ThreadSanitizer tree as much as for the normal one.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kit/task/TaskRoadFixture.h"

namespace zavodurez {
namespace {

class TaskRoadThreadsTest : public tasktest::TaskRoadFixture {};

TEST_F(TaskRoadThreadsTest, GatewayStrandAndHostMeetOnlyUnderTheTaskLock) {
    const int kOrders = 40;
    std::atomic<int> answered(0);
    std::atomic<int> handed(0);
    m_task->subscribe(COrderInfo::TYPE_ID, [&](const IDataPtr&) { ++handed; });
    std::atomic<bool> stop(false);
    std::thread strand([&]() {
        while (!stop.load())
            if (runStrand() == 0) std::this_thread::yield();
    });

    std::vector<COrderInfoPtr> orders;
    for (int i = 0; i < kOrders; ++i) {
        COrderInfoPtr order = newOrder();
        orders.push_back(order);
        m_task->order_async(order, [&](IDataPtr, const utils::YVError&) { ++answered; });
    }
    // The broker's pushes of every order, from a thread of their own.
    std::thread pushes([&]() {
        for (const COrderInfoPtr& order : orders) {
            COrderDetailPtr detail = testkit::makeOrder(m_account, "P" + order->getKey(), "S" + order->getKey());
            detail->m_orderTag = boost::dynamic_pointer_cast<CZwOrderTag>(order->m_zwTag->copy());
            detail->m_nVolumeTraded = 10;
            m_store->updateData(detail);
        }
    });
    // The host cancels by key meanwhile; some orders are not yet identified and are refused.
    for (const COrderInfoPtr& order : orders) {
        utils::YVError error;
        m_task->cancelByKey(order->getKey(), error);
        EXPECT_TRUE(error.isSuccess());
        m_task->reportRunningStatus("working");
    }
    pushes.join();
    m_broker->drain();
    stop = true;
    strand.join();
    runStrand();

    EXPECT_EQ(kOrders, answered.load());
    EXPECT_EQ(kOrders, m_task->requestCount());
    EXPECT_EQ(kOrders, handed.load());
    for (const COrderInfoPtr& order : orders) EXPECT_EQ(10, order->m_nBusinessNum);
    EXPECT_EQ(size_t(kOrders), m_record->m_orders.size());
}

}  // namespace
}  // namespace zavodurez
