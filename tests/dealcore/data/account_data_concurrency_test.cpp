// Records pushed from several host threads while subscribers, the price path and readers run
// on other threads. Run under ThreadSanitizer (the TS_TSAN build) to check for races.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kit/store/StoreFixture.h"
#include "support/Wait.h"

namespace zavodurez {
namespace {

using testkit::makeDeal;
using testkit::makeOrder;
using testkit::makePosition;
using testkit::makePrice;

class ConcurrencyTest : public testkit::StoreFixture {};

TEST_F(ConcurrencyTest, HostThreadsSubscribersAndQuotesShareOneStore) {
    const int kWriters = 4;
    const int kPerWriter = 300;
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "race-1", true, 0);
    const CAccountInfoPtr account = store->getAccountInfo();
    store->setData(makePosition(account, "SH", "600000", 100));
    store->setInitialized(true);
    ASSERT_EQ(1u, m_gateway->liveSubscriptions());

    testkit::PushRecorder recorder(m_dataCenter);
    std::atomic<int> orderCalls(0), quoteCalls(0);
    SubRequestPtr orders = store->subscribe(COrderDetail::TYPE_ID, "", [&](const IDataPtr& d) {
        ++orderCalls;
        // Subscribers call back into the store, as the task framework does.
        store->getOrderById(boost::dynamic_pointer_cast<COrderDetail>(d)->m_strOrderSysID);
    });
    SubRequestPtr quotes = store->subscribe(CPriceData::TYPE_ID, "", [&](const IDataPtr&) { ++quoteCalls; });

    std::atomic<bool> stop(false);
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < kPerWriter; ++i) {
                const std::string ref = std::to_string(w) + "-" + std::to_string(i);
                m_dataCenter->updateData(account->getKey(), makeOrder(account, ref, "S" + ref));
                store->updateData(makeDeal(account, "T" + ref, "S" + ref, 1));
                if (i % 50 == 0) {
                    // A calculation step: cache, change, flush, as the calculator does.
                    CAccountData::Lock lock(store);
                    store->startCacheDatas();
                    store->updateData(makePosition(account, "SH", "600000", 100 + i));
                    store->flushDatas();
                }
            }
        });
    }
    threads.emplace_back([&] {
        double last = 10.0;
        while (!stop) m_gateway->deliver(makePrice("SH", "600000", last += 0.01));
    });
    threads.emplace_back([&] {
        while (!stop) {
            std::vector<CDealDetailPtr> deals;
            store->getDeals(std::string("S0-0"), std::string("SH"), deals);
            store->getUnRevDealVolume(store->getOrderById("S1-1"));
            store->getVector(CPositionDetail::TYPE_ID);
        }
    });
    for (int w = 0; w < kWriters; ++w) threads[w].join();
    // The quote thread may not have been scheduled while the writers ran.
    EXPECT_TRUE(testsupport::waitUntil([&] { return quoteCalls.load() > 0; }));
    stop = true;
    for (size_t t = kWriters; t < threads.size(); ++t) threads[t].join();

    EXPECT_EQ(kWriters * kPerWriter, orderCalls.load());
    EXPECT_GT(quoteCalls.load(), 0);
    EXPECT_EQ(size_t(kWriters * kPerWriter), store->getMapData(COrderDetail::TYPE_ID).size());
    EXPECT_TRUE(store->getOrderById("S3-299"));
    // Another writer's update may land in the cache after a flush; the last flush sends it.
    store->flushDatas();
    std::vector<IDataPtr> pushed = recorder.singles();
    for (const auto& batch : recorder.batches()) pushed.insert(pushed.end(), batch.begin(), batch.end());
    size_t ordersAndDeals = 0;
    for (const IDataPtr& d : pushed)
        ordersAndDeals += d->getBaseId() == COrderDetail::TYPE_ID || d->getBaseId() == CDealDetail::TYPE_ID;
    EXPECT_EQ(size_t(2 * kWriters * kPerWriter), ordersAndDeals) << "every order and deal reaches the host once";
}

}  // namespace
}  // namespace zavodurez
