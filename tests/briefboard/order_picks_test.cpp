// What the submitted-order and feedback tabs take: the tasks' order infos, the broker's orders
// behind them, and the fallback read of the first account's orders at most every 10 seconds.
#include <gtest/gtest.h>

#include "Briefboard/data/OrderPicks.h"
#include "DataKit.h"
#include "StoreKit.h"

namespace zavodurez {
namespace {

using bbtest::makeCommand;
using bbtest::makeParam;
using bbtest::StoreKit;

class OrderPicksTest : public ::testing::Test {
protected:
    OrderPicksTest() : m_store(m_kit.openStore(BROKER_TYPE_STOCK, "700001")) {}

    COrderCommandPtr command(int id) {
        return makeCommand(id, TRADER_TYPE_STOCK, {makeParam(m_store->getAccountInfo(), "SH", "600000", 100)});
    }

    // Declared before m_store because members are built in that order, and the constructor opens
    // the store through the kit.
    StoreKit m_kit;
    CAccountDataPtr m_store;
};

TEST_F(OrderPicksTest, FallbackReadsTheSameInstructionAtMostEveryTenSeconds) {
    // One order per instruction and no tasks, so the picker has to use the fallback.
    StoreKit::order(m_store, "1", "SH", "600000", StoreKit::tag(7, OPT_BUY, 0, 0, 1));
    StoreKit::order(m_store, "2", "SH", "600000", StoreKit::tag(8, OPT_BUY, 0, 0, 2));
    // A single picker serves all the steps, since it remembers the last read and the instruction
    // it was for.
    KQ::FeedbackOrderPicker picker;
    struct Step {
        int command;
        long long now;
        bool read;
    } steps[] = {
        {7, 100, true}, {7, 101, false}, {7, 109, false}, {7, 110, true}, {8, 111, true}, {7, 112, true},
    };
    // At 109 nine seconds have passed since 100 and the read is held back; at 110 it is ten and
    // goes through. Instruction 8 is read at 111 at once. Instruction 7 is then read again at 112,
    // only two seconds after its own last read, because just the latest instruction counts.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        std::vector<IDataPtr> orders;
        EXPECT_EQ(s.read, picker.pick(command(s.command), s.now, orders));
        ASSERT_EQ(s.read ? 1u : 0u, orders.size());
        if (s.read) {
            // The store holds orders of both instructions, so the tag shows that the right one was
            // picked.
            EXPECT_EQ(s.command, boost::dynamic_pointer_cast<COrderDetail>(orders[0])->m_orderTag->m_nCommandID);
            EXPECT_EQ(s.now, picker.lastFallbackTime());
        }
    }
}

TEST_F(OrderPicksTest, WithTasksOnlyTheOrdersBehindTheirOrderInfos) {
    const CZwOrderTagPtr t1 = StoreKit::tag(7, OPT_BUY, 1, 1, 1);
    const CZwOrderTagPtr t2 = StoreKit::tag(7, OPT_BUY, 1, 1, 2);
    const CZwOrderTagPtr t3 = StoreKit::tag(7, OPT_BUY, 1, 1, 3);
    StoreKit::order(m_store, "1", "SH", "600000", t1);
    StoreKit::order(m_store, "2", "SH", "600000", t2);
    StoreKit::order(m_store, "9", "SH", "600000", StoreKit::tag(7, OPT_BUY, 1, 1, 9));  // no order info
    // The task has order infos for three tags, but only t1 and t2 have an order in the store: 3
    // infos, 2 orders. Order 9 belongs to the same instruction and is still left out.
    m_kit.task(7, m_store->getAccountInfo(), {t1, t2, t3}, 1);
    m_kit.task(8, m_store->getAccountInfo(), {StoreKit::tag(8, OPT_BUY, 1, 2, 4)}, 2);

    EXPECT_EQ(3u, KQ::submittedOrderInfos(command(7)).size());
    EXPECT_EQ(1u, KQ::submittedOrderInfos(command(8)).size());
    KQ::FeedbackOrderPicker picker;
    std::vector<IDataPtr> orders;
    ASSERT_TRUE(picker.pick(command(7), 100, orders));
    EXPECT_EQ(2u, orders.size());
    // Emptied so that the count below is that of the second pick alone.
    orders.clear();
    // The task path is not held back.
    ASSERT_TRUE(picker.pick(command(7), 101, orders));
    EXPECT_EQ(2u, orders.size());
}

}  // namespace
}  // namespace zavodurez
