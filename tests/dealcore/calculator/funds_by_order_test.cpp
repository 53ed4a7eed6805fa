// Orders reaching an account: what they freeze and release, and how the order and the funds
// record reach the host.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/calculator/CalculatorFixture.h"

namespace zavodurez {
namespace {

using testkit::typesOf;

// Sends orders through the calculator's updateOrder and checks three outcomes: the frozen figures
// of the funds record, the record types pushed to the host, and the calls the engine noted. A
// store of kind 2 pushes the order and then the funds singly, while kinds 1, 4 and 6 push both as
// one batch. The store has to be started first, since an idle one takes no order. The last test
// skips updateOrder: it files orders straight into the store and asks getFrozen how much closing
// volume they hold.
const int ORDER = COrderDetail::TYPE_ID;
const int FUNDS = CAccountDetail::TYPE_ID;

class FundsByOrderTest : public testkit::CalculatorFixture {};

// The amount is 1000 x 10.0 = 10000 and the commission is 10. Together they make the frozen cash
// of 10010, which leaves 100000 - 10010 = 89990 available.
TEST_F(FundsByOrderTest, StockBuyFreezesItsAmountAndCommissionAndPushesOrderThenFunds) {
    CAccountDataPtr store = startedStore(2, "order-stock");
    CAccountInfoPtr account = store->getAccountInfo();
    store->setData(stockFee(account, "SH", "600000"));
    // Created after the store and its fee record are set up, so the list compared below starts
    // with the order.
    testkit::PushRecorder pushes(m_dataCenter);

    m_calculator->updateOrder(store, limitOrder(account, "1", "S1", '0', 1000, 10.0));

    CAccountDetailPtr funds = store->getAccountDetail();
    EXPECT_DOUBLE_EQ(10000.0, funds->m_dFrozenMargin);
    EXPECT_DOUBLE_EQ(10.0, funds->m_dFrozenCommission);
    EXPECT_DOUBLE_EQ(10010.0, funds->m_dFrozenCash);
    // Freezing moves money out of the available funds only; the balance stays whole.
    EXPECT_DOUBLE_EQ(100000.0, funds->m_dBalance);
    EXPECT_DOUBLE_EQ(89990.0, funds->m_dAvailable);
    // The funds record must follow the order that changed it, and each goes out on its own, so the
    // batch list stays empty.
    EXPECT_EQ(std::vector<int>({ORDER, FUNDS}), typesOf(pushes.singles()));
    EXPECT_TRUE(pushes.batches().empty());
    EXPECT_EQ(std::vector<std::string>({"order new"}), m_engine->calls);
}

// The same order as in the buy test except for direction '1'. Frozen cash is the sum of frozen
// margin and frozen commission, so one check covers both.
TEST_F(FundsByOrderTest, StockSellFreezesNothing) {
    CAccountDataPtr store = startedStore(2, "order-sell");
    CAccountInfoPtr account = store->getAccountInfo();
    store->setData(stockFee(account, "SH", "600000"));
    m_calculator->updateOrder(store, limitOrder(account, "1", "S1", '1', 1000, 10.0));
    EXPECT_DOUBLE_EQ(0.0, store->getAccountDetail()->m_dFrozenCash);
}

// For these kinds an order pushed alone would fail the test: the host gets the order and the funds
// it led to in a single delivery, with the order first.
TEST_F(FundsByOrderTest, FuturesAndOptionOrdersReachTheHostInOneBatchFundsLast) {
    for (int kind : {1, 4, 6}) {
        SCOPED_TRACE(kind);
        // Each kind gets a store name of its own, so no kind starts with another's orders or
        // funds.
        CAccountDataPtr store = startedStore(kind, "order-batch-" + std::to_string(kind));
        testkit::PushRecorder pushes(m_dataCenter);
        m_calculator->updateOrder(store, limitOrder(store->getAccountInfo(), "1", "S1", '0', 2, 3000.0, "IF", "IF2606"));
        EXPECT_TRUE(pushes.singles().empty());
        ASSERT_EQ(1u, pushes.batches().size());
        EXPECT_EQ(std::vector<int>({ORDER, FUNDS}), typesOf(pushes.batches()[0]));
    }
}

// Handled as plain buys, these two orders would freeze 10000 each. They are told apart by
// different fields, one by its offset flag and the other by its price type, so both need a case.
// The funds record is still pushed after each order although its frozen margin did not move.
TEST_F(FundsByOrderTest, PledgeAndFundMergeOrdersArePublishedWithoutChangingFrozenMoney) {
    CAccountDataPtr store = startedStore(2, "order-pledge");
    CAccountInfoPtr account = store->getAccountInfo();
    store->setData(stockFee(account, "SH", "600000"));
    COrderDetailPtr pledge = limitOrder(account, "1", "S1", '0', 1000, 10.0);
    pledge->m_nOffsetFlag = 'Q';
    COrderDetailPtr merge = limitOrder(account, "2", "S2", '0', 1000, 10.0);
    merge->m_eBrokerPriceType = 'Z';
    testkit::PushRecorder pushes(m_dataCenter);
    m_calculator->updateOrder(store, pledge);
    m_calculator->updateOrder(store, merge);
    EXPECT_DOUBLE_EQ(0.0, store->getAccountDetail()->m_dFrozenMargin);
    EXPECT_EQ(std::vector<int>({ORDER, FUNDS, ORDER, FUNDS}), typesOf(pushes.singles()));
    EXPECT_EQ(std::vector<std::string>({"order new", "order new"}), m_engine->calls) << "statistics still follow";
}

// Follows one order of 10 at 100.0 through its states. It freezes 1000, keeps all of it while 3
// trade, and on the final status '5' gives back 7 x 100 = 700. The 300 left belongs to the traded
// part and is not released by order updates.
TEST_F(FundsByOrderTest, AnOrderTurningFinalReleasesItsUntradedRemainderOnce) {
    CAccountDataPtr store = startedStore(2, "order-final");
    CAccountInfoPtr account = store->getAccountInfo();
    store->setData(stockFee(account, "SH", "600000", 0.0));
    COrderDetailPtr working = limitOrder(account, "1", "S1", '0', 10, 100.0);
    m_calculator->updateOrder(store, working);
    EXPECT_DOUBLE_EQ(1000.0, store->getAccountDetail()->m_dFrozenMargin);

    m_calculator->updateOrder(store, nextState(working, 3, '2'));
    EXPECT_DOUBLE_EQ(1000.0, store->getAccountDetail()->m_dFrozenMargin) << "deals release the traded part";
    m_calculator->updateOrder(store, nextState(working, 3, '5'));
    EXPECT_DOUBLE_EQ(300.0, store->getAccountDetail()->m_dFrozenMargin) << "the 7 not traded are released";
    // The same final state comes a second time. Releasing another 700 here would take the frozen
    // margin to -400.
    m_calculator->updateOrder(store, nextState(working, 3, '5'));
    EXPECT_DOUBLE_EQ(300.0, store->getAccountDetail()->m_dFrozenMargin) << "a final state seen again changes nothing";
    // The engine is told of each update, including the repeated final one that leaves the money
    // alone.
    EXPECT_EQ(std::vector<std::string>({"order new", "order again", "order again", "order again"}), m_engine->calls);
}

// No working state was seen before, so nothing is frozen yet that could be released. One update
// has to end at traded volume x price, for instance 4 x 100.0 = 400 for the order cancelled after
// 4 of 10.
TEST_F(FundsByOrderTest, AnOrderFirstSeenFinalFreezesOnlyWhatItTraded) {
    struct Case {
        const char* name;
        int traded;
        int status;
        double frozen;
    };
    const Case cases[] = {
        {"rejected, nothing traded", 0, '9', 0.0},
        {"cancelled after 4 of 10", 4, '5', 400.0},
        {"filled", 10, '8', 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = startedStore(2, std::string("order-seen-final-") + c.name);
        CAccountInfoPtr account = store->getAccountInfo();
        store->setData(stockFee(account, "SH", "600000", 0.0));
        m_calculator->updateOrder(store, nextState(limitOrder(account, "1", "S1", '0', 10, 100.0), c.traded, c.status));
        EXPECT_DOUBLE_EQ(c.frozen, store->getAccountDetail()->m_dFrozenMargin);
    }
}

// Here the frozen margin is set from the orders' own m_dFrozenMargin rather than added to the old
// total: 600 after the first order, then 600 + 300 = 900.
TEST_F(FundsByOrderTest, AFuturesAccountFreezesWhatItsWorkingOrdersHoldWhateverWasAccumulated) {
    CAccountDataPtr store = startedStore(1, "order-futures");
    CAccountInfoPtr account = store->getAccountInfo();
    // A leftover total planted on purpose. Adding to it would give 723 after the first order
    // instead of 600.
    store->getAccountDetail()->m_dFrozenMargin = 123.0;
    store->setData(stockFee(account, "IF", "IF2606"));
    COrderDetailPtr first = limitOrder(account, "1", "S1", '0', 2, 3000.0, "IF", "IF2606");
    first->m_dFrozenMargin = 600.0;
    m_calculator->updateOrder(store, first);
    EXPECT_DOUBLE_EQ(600.0, store->getAccountDetail()->m_dFrozenMargin);
    COrderDetailPtr second = limitOrder(account, "2", "S2", '0', 1, 3000.0, "IF", "IF2606");
    second->m_dFrozenMargin = 300.0;
    m_calculator->updateOrder(store, second);
    EXPECT_DOUBLE_EQ(900.0, store->getAccountDetail()->m_dFrozenMargin);
    EXPECT_DOUBLE_EQ(0.0, store->getAccountDetail()->m_dCurrMargin) << "no positions";
}

// The order is dropped whole: it is not filed in the store, and the engine hears nothing of it.
TEST_F(FundsByOrderTest, AStoreNotStartedTakesNoOrder) {
    CAccountDataPtr store = makeStore(2, "order-idle");
    // The funds record is supplied, so the missing start is what keeps the order out, not a lack
    // of funds data.
    store->setData(fundedDetail(store->getAccountInfo(), 1000.0));
    COrderDetailPtr order = limitOrder(store->getAccountInfo(), "1", "S1", '0', 10, 10.0);
    m_calculator->updateOrder(store, order);
    EXPECT_FALSE(store->getData(ORDER, order->getKey()));
    EXPECT_TRUE(m_engine->calls.empty());
}

// The older volume is 5 and today's is 3. The '4' order holds 2 of the older volume, and the plain
// close of 4 fills the remaining 3 there and spills 1 onto today's. Asking for '4' therefore gives
// 5 and asking for '3' gives 1, while asking for '1' gives the plain volume of 4.
TEST_F(FundsByOrderTest, FrozenCloseVolumeLaysPlainClosesOnTheOlderVolumeFirst) {
    CAccountDataPtr store = startedStore(1, "order-getfrozen");
    CAccountInfoPtr account = store->getAccountInfo();
    auto close = [&](const std::string& ref, int offset, int volume) {
        COrderDetailPtr o = limitOrder(account, ref, "S" + ref, '1', volume, 3000.0, "SF", "cu2606");
        o->m_nOffsetFlag = offset;
        store->setData(o);
    };
    close("1", '4', 2);
    close("2", '1', 4);
    // An opening order of 9 on the same contract and direction. It must not count, and its size
    // would show in any of the results.
    COrderDetailPtr opening = limitOrder(account, "3", "S3", '1', 9, 3000.0, "SF", "cu2606");
    opening->m_nOffsetFlag = '0';
    store->setData(opening);
    const std::vector<int> volumes = {5, 3};
    // The store is filled before the lock is taken, and the getFrozen calls below run while it is
    // held.
    CAccountData::Lock lock(store);
    struct Case {
        int kind;
        int frozen;
    };
    for (const Case& c : {Case{'4', 5}, Case{'3', 1}, Case{'1', 4}}) {
        // Preset to a value no case expects, so a result that was never written fails the check.
        int out = -1;
        m_calculator->getFrozen(store, "SF", "cu2606", '1', '1', c.kind, volumes, &out);
        EXPECT_EQ(c.frozen, out) << static_cast<char>(c.kind);
    }
    // For the opening kind '0' getFrozen leaves the output as it was, so a caller has to
    // initialise the variable before reading it.
    int untouched = -7;
    m_calculator->getFrozen(store, "SF", "cu2606", '1', '1', '0', volumes, &untouched);
    EXPECT_EQ(-7, untouched);

    // A second store without any plain close. Asking for '1' then gives the sum of today's and
    // yesterday's closes, 3 + 2 = 5.
    CAccountDataPtr other = startedStore(1, "order-getfrozen-2");
    COrderDetailPtr today = limitOrder(other->getAccountInfo(), "1", "S1", '1', 3, 3000.0, "SF", "cu2606");
    today->m_nOffsetFlag = '3';
    COrderDetailPtr yesterday = limitOrder(other->getAccountInfo(), "2", "S2", '1', 2, 3000.0, "SF", "cu2606");
    yesterday->m_nOffsetFlag = '4';
    other->setData(today);
    other->setData(yesterday);
    int all = 0;
    CAccountData::Lock otherLock(other);
    m_calculator->getFrozen(other, "SF", "cu2606", '1', '1', '1', volumes, &all);
    EXPECT_EQ(5, all);
}

}  // namespace
}  // namespace zavodurez
