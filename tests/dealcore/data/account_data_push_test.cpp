// Pushes to the host: only the registered, initialised store of an account pushes; the push
// cache turns one calculation step into one batch with the funds record last.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/store/StoreFixture.h"

namespace zavodurez {
namespace {

using testkit::makeAccountDetail;
using testkit::makeOrder;
using testkit::makePosition;
using testkit::PushRecorder;

class PushTest : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_recorder.reset(new PushRecorder(m_dataCenter));
    }
    void TearDown() override {
        m_recorder.reset();
        StoreFixture::TearDown();
    }
    std::unique_ptr<PushRecorder> m_recorder;
};

TEST_F(PushTest, StoresThatMayNotPushStayQuiet) {
    struct Case {
        const char* name;
        bool registerIt;
        bool initialise;
    } cases[] = {
        {"unregistered", false, true},
        {"registered, not initialised", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, std::string("quiet-") + c.name, c.registerIt);
        if (c.initialise) store->setInitialized(true);
        int typeCalls = 0;
        SubRequestPtr sub = store->subscribe(COrderDetail::TYPE_ID, "", [&](const IDataPtr&) { ++typeCalls; });
        store->startCacheDatas();
        store->updateData(makeOrder(store->getAccountInfo(), "1"));
        store->flushDatas();
        store->updateData(makeOrder(store->getAccountInfo(), "2"));
        EXPECT_EQ(2, typeCalls) << "records are still stored and published";
        EXPECT_EQ(2u, store->getMapData(COrderDetail::TYPE_ID).size());
    }
    EXPECT_TRUE(m_recorder->singles().empty());
    EXPECT_TRUE(m_recorder->batches().empty());
}

TEST_F(PushTest, GlobalStoreNeverPushes) {
    CAccountDataPtr global = m_dataCenter->getGlobalData();
    global->setInitialized(true);
    global->updateData(makeOrder(testkit::makeAccountInfo(BROKER_TYPE_STOCK, "g"), "1"));
    global->setInitialized(false);
    EXPECT_TRUE(m_recorder->singles().empty());
    global->removeData(makeOrder(testkit::makeAccountInfo(BROKER_TYPE_STOCK, "g"), "1"));
}

TEST_F(PushTest, DirectModeRaisesOneSignalPerUpdate) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "direct");
    store->setInitialized(true);
    COrderDetailPtr order = makeOrder(store->getAccountInfo(), "1");
    store->updateData(order);
    ASSERT_EQ(1u, m_recorder->singles().size());
    EXPECT_EQ(order, m_recorder->singles()[0]);
    EXPECT_TRUE(m_recorder->batches().empty());
}

TEST_F(PushTest, CachedUpdatesLeaveInOneBatchOrderedByTypeWithFundsLast) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "batch");
    store->setInitialized(true);
    const CAccountInfoPtr account = store->getAccountInfo();
    IDataPtr detail = makeAccountDetail(account);
    IDataPtr position = makePosition(account, "SH", "600000", 100);
    IDataPtr orderB = makeOrder(account, "b");
    IDataPtr orderA = makeOrder(account, "a");
    IDataPtr orderAgain = makeOrder(account, "a", "S-later");

    store->startCacheDatas();
    for (const IDataPtr& record : {detail, position, orderB, orderA, orderAgain}) store->updateData(record);
    EXPECT_TRUE(m_recorder->singles().empty());
    store->flushDatas();

    ASSERT_EQ(1u, m_recorder->batches().size());
    const std::vector<IDataPtr> batch = m_recorder->batches()[0];
    ASSERT_EQ(4u, batch.size()) << "the order updated twice goes once, as its later version";
    EXPECT_EQ(orderAgain, batch[0]);
    EXPECT_EQ(orderB, batch[1]);
    EXPECT_EQ(position, batch[2]);
    EXPECT_EQ(detail, batch[3]);

    store->updateData(makeOrder(account, "c"));
    EXPECT_EQ(1u, m_recorder->singles().size()) << "flushDatas ends caching";
}

TEST_F(PushTest, FlushWithNothingCachedRaisesNothing) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "empty-flush");
    store->setInitialized(true);
    store->startCacheDatas();
    store->flushDatas();
    EXPECT_TRUE(m_recorder->batches().empty());
}

TEST_F(PushTest, DeferredPushWaitsForTheNextFlush) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "defer");
    store->setInitialized(true);
    COrderDetailPtr order = makeOrder(store->getAccountInfo(), "1");
    store->updateData(order, true);
    EXPECT_TRUE(m_recorder->singles().empty());
    store->flushDatas();
    ASSERT_EQ(1u, m_recorder->batches().size());
    EXPECT_EQ(std::vector<IDataPtr>({order}), m_recorder->batches()[0]);
}

TEST_F(PushTest, CacheOfAStoreThatLostItsRegistrationWaitsUntilItIsBack) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "reregister");
    store->setInitialized(true);
    const std::string key = store->getAccountInfo()->getKey();
    store->startCacheDatas();
    COrderDetailPtr order = makeOrder(store->getAccountInfo(), "1");
    store->updateData(order);
    m_dataCenter->removeAccount(key);
    store->flushDatas();
    EXPECT_TRUE(m_recorder->batches().empty());
    store->updateData(makeOrder(store->getAccountInfo(), "2"));
    EXPECT_TRUE(m_recorder->singles().empty());

    m_dataCenter->addAccount(key, store);
    store->flushDatas();
    ASSERT_EQ(1u, m_recorder->batches().size());
    EXPECT_EQ(std::vector<IDataPtr>({order}), m_recorder->batches()[0]);
}

TEST_F(PushTest, DataCentreRoutesPushesToTheRegisteredStore) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "routed");
    store->setInitialized(true);
    COrderDetailPtr order = makeOrder(store->getAccountInfo(), "1");
    m_dataCenter->updateData(store->getAccountInfo()->getKey(), order);
    EXPECT_EQ(order, store->getData(COrderDetail::TYPE_ID, order->getKey()));
    EXPECT_EQ(1u, m_recorder->singles().size());
    m_dataCenter->updateData("no such account", makeOrder(store->getAccountInfo(), "2"));
    EXPECT_EQ(1u, store->getMapData(COrderDetail::TYPE_ID).size());
}

}  // namespace
}  // namespace zavodurez
