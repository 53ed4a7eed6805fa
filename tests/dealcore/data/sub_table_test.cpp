// Subscription table and handles: order of delivery, handle lifetime and re-entrant callbacks.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "recstore/records/CCalcInfo.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/store/SubTable.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace {

using testkit::makeAccountInfo;
using testkit::makeOrder;

// The tests drive the table directly. Each callback appends its name to m_calls, so one comparison
// of that vector checks who was called, how often and in what order.
class SubTableTest : public ::testing::Test {
protected:
    boost::shared_ptr<IDataSubTable> m_table = boost::make_shared<IDataSubTable>();
    std::vector<std::string> m_calls;

    SubRequestPtr listen(int typeId, const std::string& key, const std::string& name) {
        // The returned handle carries the subscription: once it is released the callback is no
        // longer called, so a test has to keep it in a variable for as long as it expects calls.
        return IDataSubTable::subscribe(m_table, IDataKey(typeId, key),
                                        [this, name](const IDataPtr&) { m_calls.push_back(name); });
    }
};

TEST_F(SubTableTest, SubscribersOfOneKeyAreCalledInSubscriptionOrder) {
    SubRequestPtr a = listen(COrderDetail::TYPE_ID, "k", "a");
    SubRequestPtr b = listen(COrderDetail::TYPE_ID, "k", "b");
    // An empty record pointer is enough here, because the callbacks ignore their argument.
    m_table->publish(IDataKey(COrderDetail::TYPE_ID, "k"), IDataPtr());
    EXPECT_EQ(std::vector<std::string>({"a", "b"}), m_calls);
}

TEST_F(SubTableTest, ReleasingOneHandleKeepsTheOtherAndTheKey) {
    SubRequestPtr a = listen(COrderDetail::TYPE_ID, "k", "a");
    SubRequestPtr b = listen(COrderDetail::TYPE_ID, "k", "b");
    // The key is shared by both handles, so it must survive this release and go only with b, the
    // last one.
    a.reset();
    EXPECT_TRUE(m_table->hasKey(IDataKey(COrderDetail::TYPE_ID, "k")));
    m_table->publish(IDataKey(COrderDetail::TYPE_ID, "k"), IDataPtr());
    EXPECT_EQ(std::vector<std::string>({"b"}), m_calls);
    b.reset();
    EXPECT_FALSE(m_table->hasKey(IDataKey(COrderDetail::TYPE_ID, "k")));
}

TEST_F(SubTableTest, HandleOutlivingItsTableDoesNothingOnRelease) {
    SubRequestPtr a = listen(COrderDetail::TYPE_ID, "k", "a");
    // The handle is still held here, so its release below has to cope with a table that no longer
    // exists.
    m_table.reset();
    EXPECT_NO_FATAL_FAILURE(a.reset());
}

// The callback subscribes to the very key being published. The first publish gives only "a"; the
// second gives "a" and then "late", which makes three entries in total.
TEST_F(SubTableTest, HandleMadeDuringPublishMissesThatRecord) {
    SubRequestPtr late;
    SubRequestPtr a = IDataSubTable::subscribe(m_table, IDataKey(COrderDetail::TYPE_ID, "k"), [&](const IDataPtr&) {
        m_calls.push_back("a");
        // The check keeps the second publish from replacing the handle with a new subscription.
        if (!late) late = listen(COrderDetail::TYPE_ID, "k", "late");
    });
    m_table->publish(IDataKey(COrderDetail::TYPE_ID, "k"), IDataPtr());
    EXPECT_EQ(std::vector<std::string>({"a"}), m_calls);
    m_table->publish(IDataKey(COrderDetail::TYPE_ID, "k"), IDataPtr());
    EXPECT_EQ(std::vector<std::string>({"a", "a", "late"}), m_calls);
}

TEST_F(SubTableTest, CallbackMayReleaseALaterSubscriberBeforeItIsReached) {
    // Declared ahead of a because the callback captures it by reference, and filled in only after
    // a has subscribed.
    SubRequestPtr b;
    SubRequestPtr a = IDataSubTable::subscribe(m_table, IDataKey(COrderDetail::TYPE_ID, "k"), [&](const IDataPtr&) {
        m_calls.push_back("a");
        b.reset();
    });
    // Subscribing after a puts b later in the delivery order; the other way round, b would be
    // called before a could release it.
    b = listen(COrderDetail::TYPE_ID, "k", "b");
    m_table->publish(IDataKey(COrderDetail::TYPE_ID, "k"), IDataPtr());
    EXPECT_EQ(std::vector<std::string>({"a"}), m_calls);
}

// The release happens while the table is still running that subscriber's callback. The second
// publish then adds nothing, so one "a" remains.
TEST_F(SubTableTest, CallbackMayReleaseItsOwnHandle) {
    SubRequestPtr a;
    a = IDataSubTable::subscribe(m_table, IDataKey(COrderDetail::TYPE_ID, "k"), [&](const IDataPtr&) {
        m_calls.push_back("a");
        a.reset();
    });
    m_table->publish(IDataKey(COrderDetail::TYPE_ID, "k"), IDataPtr());
    m_table->publish(IDataKey(COrderDetail::TYPE_ID, "k"), IDataPtr());
    EXPECT_EQ(std::vector<std::string>({"a"}), m_calls);
    // Releasing the last handle removes the entry from the table as well as silencing the
    // callback.
    EXPECT_EQ(0u, m_table->size());
}

// Two keys in one publish: the first key's list, then the second's, both as the table stood
// when the publish began; a flag cleared meanwhile still stops a subscriber.
TEST_F(SubTableTest, PublishToTwoKeysCallsTheFirstsThenTheSecondsAsTheyStoodAtTheStart) {
    const IDataKey record(COrderDetail::TYPE_ID, "k"), wide(COrderDetail::TYPE_ID, "");
    // Subscribed before w, so without its release in a's callback the first publish would give
    // "a", "dropped", "w".
    SubRequestPtr late, dropped = listen(COrderDetail::TYPE_ID, "", "dropped");
    SubRequestPtr a = IDataSubTable::subscribe(m_table, record, [&](const IDataPtr&) {
        m_calls.push_back("a");
        dropped.reset();
        // Made while the first key's list is running, before the second's is reached. If the
        // second list were read only then, "late" would already appear in the first publish.
        if (!late) late = listen(COrderDetail::TYPE_ID, "", "late");
    });
    SubRequestPtr w = listen(COrderDetail::TYPE_ID, "", "w");
    m_table->publish(record, wide, IDataPtr());
    EXPECT_EQ(std::vector<std::string>({"a", "w"}), m_calls);

    m_calls.clear();
    // This leaves w and late, both on the wide key, so the next publish finds nobody under its
    // first key.
    a.reset();
    // Only the second key has subscribers; a key nobody heard of is passed over.
    m_table->publish(record, wide, IDataPtr());
    m_table->publish(IDataKey(COrderDetail::TYPE_ID, "none"), IDataKey(CCalcInfo::TYPE_ID, "none"), IDataPtr());
    // One check covers both publishes above: the one to unknown keys must have added nothing.
    EXPECT_EQ(std::vector<std::string>({"w", "late"}), m_calls);
}

// Store level: record subscribers before type subscribers, and an empty key reaching the
// type subscribers once.
class StorePublishTest : public ::testing::Test {
protected:
    CAccountDataPtr m_store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    CAccountInfoPtr m_account = makeAccountInfo(BROKER_TYPE_STOCK, "sub-1");
    std::vector<std::string> m_calls;

    // Subscribes through the store; an empty key here stands for every record of the type.
    SubRequestPtr listen(int typeId, const std::string& key, const std::string& name) {
        return m_store->subscribe(typeId, key, [this, name](const IDataPtr&) { m_calls.push_back(name); });
    }
};

// The type subscriber is registered first on purpose, so the expected order cannot come from the
// order of subscription.
TEST_F(StorePublishTest, SingleRecordSubscriberRunsBeforeTypeSubscriber) {
    COrderDetailPtr order = makeOrder(m_account, "1");
    SubRequestPtr type = listen(COrderDetail::TYPE_ID, "", "type");
    SubRequestPtr single = listen(COrderDetail::TYPE_ID, order->getKey(), "single");
    // Listens to a different order's key and has to stay silent when order "1" is updated.
    SubRequestPtr other = listen(COrderDetail::TYPE_ID, makeOrder(m_account, "2")->getKey(), "other");
    m_store->updateData(order);
    EXPECT_EQ(std::vector<std::string>({"single", "type"}), m_calls);
}

// This record's own key is empty, which makes it equal to the key of the type subscribers.
// Publishing to both keys without noticing that would call "type" twice.
TEST_F(StorePublishTest, RecordWithEmptyKeyIsPublishedOnce) {
    IDataPtr calcInfo = m_store->getData(CCalcInfo::TYPE_ID, "");
    // The store supplies this record without the test having set one; the assertion guards the
    // dereferences that follow.
    ASSERT_TRUE(calcInfo);
    ASSERT_EQ("", calcInfo->getKey());
    SubRequestPtr type = listen(CCalcInfo::TYPE_ID, "", "type");
    m_store->updateData(calcInfo->copy());
    EXPECT_EQ(std::vector<std::string>({"type"}), m_calls);
}

TEST_F(StorePublishTest, SetDataReplacesWithoutPublishing) {
    COrderDetailPtr order = makeOrder(m_account, "1", "S1");
    SubRequestPtr type = listen(COrderDetail::TYPE_ID, "", "type");
    m_store->setData(order);
    // Same reference "1" but another id, so it shares the first order's key and takes its place.
    COrderDetailPtr again = makeOrder(m_account, "1", "S2");
    m_store->setData(again);
    EXPECT_TRUE(m_calls.empty());
    // Compares pointers: the store must return the very object passed in last, found under the
    // first order's key.
    EXPECT_EQ(again, m_store->getData(COrderDetail::TYPE_ID, order->getKey()));
    EXPECT_FALSE(m_store->getOrderById("S2")) << "setData runs no type handler";
}

// The handle is still held when the update comes, so the silence is due to clear() and not to a
// release.
TEST_F(StorePublishTest, ClearEndsSubscriptions) {
    SubRequestPtr type = listen(COrderDetail::TYPE_ID, "", "type");
    m_store->clear();
    m_store->updateData(makeOrder(m_account, "1"));
    EXPECT_TRUE(m_calls.empty());
    EXPECT_NO_FATAL_FAILURE(type.reset());
}

TEST_F(StorePublishTest, HandleReleasedAfterItsStoreIsGoneDoesNothing) {
    SubRequestPtr type = listen(COrderDetail::TYPE_ID, "", "type");
    m_store.reset();
    EXPECT_NO_FATAL_FAILURE(type.reset());
}

}  // namespace
}  // namespace zavodurez
