/*
 * Checks how orders are judged complete or withdrawable, how running statistics follow an order's
 * changes, and how orders are found by tag. Small builders make the records, so a table row of
 * broker type, status and volumes describes a whole order. The state and statistics tests work on
 * records in memory, while the tag lookups need a store from the fixture. The statistics test
 * carries one record through its steps, so an expected count depends on the calls before it and
 * the steps cannot be reordered freely.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "recstore/records/CAccountOrderStaticsData.h"
#include "recstore/records/COrderInfo.h"
#include "support/records/RecordBuilders.h"
#include "kit/store/StoreFixture.h"

using namespace zavodurez;
using namespace zavodurez::testkit;

namespace {

// The default secondary state '3' does not complete a futures-type order by itself; a row passes
// '4' to cross that border.
COrderDetailPtr order(int brokerType, int status, int original, int traded, int secondary = '3') {
    COrderDetailPtr o = makeOrder(makeAccountInfo(brokerType, "A1"), "r1");
    o->m_nOrderStatus = status;
    o->m_nVolumeTotalOriginal = original;
    o->m_nVolumeTraded = traded;
    o->m_nSecondaryStatus = secondary;
    return o;
}

CZwOrderTagPtr tag(int requestId) {
    CZwOrderTagPtr t(new CZwOrderTag());
    t->m_strDate = "20260105";
    t->m_strSessionTag = "s";
    t->m_nRequestID = requestId;
    return t;
}

}  // namespace

// Zero traded of zero counts as complete on type 1, because the two volumes are equal. Stock-like
// types ignore volumes and the secondary state, so a fully traded '2' with secondary '4' is still
// open there, though the same order on type 1 would be complete.
TEST(OrderStates, CompletedByAccountType) {
    struct Case {
        int brokerType, status, original, traded, secondary;
        bool complete;
    } cases[] = {
        // Futures and other types: all traded, a final status or a secondary state past '3'.
        {1, '2', 10, 10, '3', true},  {1, '2', 10, 3, '3', false}, {1, '2', 0, 0, '3', true},
        {1, '2', 10, 0, '4', true},   {1, '5', 10, 3, '3', true},  {1, '9', 10, 3, '3', true},
        {6, '7', 10, 3, '3', false},  {5, '8', 10, 3, '0', true},
        // Stock-like types: the status alone.
        {2, '2', 10, 10, '4', false}, {3, '6', 10, 3, '3', true},  {10, '8', 1, 0, '3', true},
        {2, '7', 10, 10, '3', false},
        // Stock Connect.
        {7, '9', 10, 0, '3', true},   {7, '3', 10, 10, '4', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orderCompleted(*order(c.brokerType, c.status, c.original, c.traded, c.secondary)),
                  c.complete)
            << c.brokerType << " " << char(c.status) << " " << c.original << "/" << c.traded;
    // Status '8' would complete this order, but without an account its type is unknown and the
    // answer is false.
    COrderDetailPtr noAccount = order(1, '8', 1, 1);
    noAccount->m_accountInfo.reset();
    EXPECT_FALSE(orderCompleted(*noAccount));

    // Order information counts as complete once its completion time is greater than 1e-5. The
    // bound itself is still not complete, so a zero with rounding noise is not taken for a time.
    COrderInfo info;
    info.m_dCompleteTime = 0.0;
    EXPECT_FALSE(orderCompleted(info));
    info.m_dCompleteTime = 1e-5;
    EXPECT_FALSE(orderCompleted(info));
    info.m_dCompleteTime = 2e-5;
    EXPECT_TRUE(orderCompleted(info));
}

TEST(OrderStates, StatusTextsDeclarationAndWithdraw) {
    EXPECT_FALSE(COrderDetailHelper::isStkComplete(std::string()));
    // The first character decides: "5x" is read as '5'. Empty text has no such character and
    // counts as not complete.
    EXPECT_TRUE(COrderDetailHelper::isStkComplete(std::string("5x")));
    EXPECT_FALSE(COrderDetailHelper::isHGTComplete(std::string("2")));
    EXPECT_TRUE(COrderDetailHelper::isHGTComplete(ENTRUST_STATUS_FINAL_8));
    EXPECT_FALSE(COrderDetailHelper::isStkComplete(ENTRUST_STATUS_7));

    // Neither answer can be worked out from the other: '2' and '8' both have declaration 1, but
    // the withdraw answer is true for '2' and false for '8'.
    struct Case {
        int status;
        int declaration;
        bool mayWithdraw;
    } cases[] = {{'9', 0, false}, {'5', 2, true}, {'6', 2, true}, {'2', 1, true}, {'7', 1, true}, {'8', 1, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(COrderDetailHelper::getDeclaration(order(1, c.status, 1, 0)), c.declaration) << char(c.status);
        EXPECT_EQ(COrderDetailHelper::isMayCauseWithDraw(order(1, c.status, 1, 0)), c.mayWithdraw) << char(c.status);
    }
    EXPECT_EQ(COrderDetailHelper::getDeclaration(COrderDetailPtr()), 0);
    EXPECT_FALSE(COrderDetailHelper::isMayCauseWithDraw(COrderDetailPtr()));

    COrderDetailPtr o = order(1, '2', 1, 0);
    o->m_nOffsetFlag = OFFSET_OPEN;
    EXPECT_TRUE(COrderDetailHelper::isOpen(o));
    o->m_nOffsetFlag = OFFSET_CLOSE_TODAY;
    EXPECT_FALSE(COrderDetailHelper::isOpen(o));
    EXPECT_FALSE(COrderDetailHelper::isOpen(COrderDetailPtr()));
}

// The number is a set of bits: 1 speculation, 2 arbitrage, 4 hedge. So 5 = 1 + 4 appends
// speculation and hedge after what the vector already holds, duplicates included, and 8 adds
// nothing. A caller who wants just the new flags has to clear the vector first.
TEST(OrderStates, HedgeSetAppendsFlags) {
    std::vector<EHedge_Flag_Type> flags{HEDGE_HEDGE};
    COrderDetailHelper::transHedgeType(5, flags);
    EXPECT_EQ(flags, (std::vector<EHedge_Flag_Type>{HEDGE_HEDGE, HEDGE_SPECULATION, HEDGE_HEDGE}));
    flags.clear();
    COrderDetailHelper::transHedgeType(0, flags);
    COrderDetailHelper::transHedgeType(8, flags);
    EXPECT_TRUE(flags.empty());
    COrderDetailHelper::transHedgeType(7, flags);
    EXPECT_EQ(flags, (std::vector<EHedge_Flag_Type>{HEDGE_SPECULATION, HEDGE_ARBITRAGE, HEDGE_HEDGE}));
}

TEST(OrderStates, Key) {
    CAccountInfoPtr a = makeAccountInfo(BROKER_TYPE_FUTURE, "A1");
    // The parts are joined by four underscores in this order; code that compares or splits such
    // keys depends on both.
    EXPECT_EQ(COrderDetailHelper::key(a, 3, 17, "ref9"), a->getKey() + "____3____17____ref9");
}

TEST(OrderStatistics, CountsAndSumsFollowTheChange) {
    boost::shared_ptr<CAccountOrderStaticsData> stat(new CAccountOrderStaticsData());
    COrderDetailPtr first = order(1, '2', 30, 10);
    // The last argument is the earlier state of the same order; a null pointer means the order is
    // new and counts in full.
    COrderDetailHelper::calcSumOrderStat(stat, first, COrderDetailPtr());
    EXPECT_EQ(stat->m_nOrderCount, 1);
    EXPECT_EQ(stat->m_nOrderVolume, 30);
    EXPECT_EQ(stat->m_nTradedVolume, 10);

    COrderDetailPtr filled = order(1, '8', 30, 30);
    // The difference goes in: traded volume rises by 30 - 10 = 20 to 30, and the order count stays
    // 1.
    COrderDetailHelper::calcSumOrderStat(stat, filled, first);
    EXPECT_EQ(stat->m_nOrderCount, 1);
    EXPECT_EQ(stat->m_nTradedVolume, 30);

    // Moving from one cancelled state to the other counts one cancel.
    COrderDetailPtr cancelled5 = order(1, '5', 10, 0), cancelled6 = order(1, '6', 10, 0);
    COrderDetailHelper::calcSumOrderStat(stat, cancelled5, COrderDetailPtr());
    COrderDetailHelper::calcSumOrderStat(stat, cancelled6, cancelled5);
    EXPECT_EQ(stat->m_nCancelCount, 1);
    COrderDetailPtr rejected = order(1, '9', 10, 0);
    COrderDetailHelper::calcSumOrderStat(stat, rejected, COrderDetailPtr());
    COrderDetailHelper::calcSumOrderStat(stat, rejected, rejected);
    EXPECT_EQ(stat->m_nRejectCount, 1);
    EXPECT_EQ(stat->m_nOrderCount, 3);
    // 30 from the first order plus 10 each from the cancelled and the rejected one; a cancel or
    // reject does not take volume back out.
    EXPECT_EQ(stat->m_nOrderVolume, 50);

    // Reverse repos count as orders, not in the volume sums.
    COrderDetailPtr repo = order(2, '2', 1000, 1000);
    repo->m_strExchangeID = "SH";
    repo->m_strInstrumentID = "204001";
    COrderDetailHelper::calcSumOrderStat(stat, repo, COrderDetailPtr());
    EXPECT_EQ(stat->m_nOrderCount, 4);
    EXPECT_EQ(stat->m_nOrderVolume, 50);
    EXPECT_EQ(stat->m_nTradedVolume, 30);

    COrderDetailHelper::calcSumOrderStat(boost::shared_ptr<CAccountOrderStaticsData>(), first, COrderDetailPtr());
    // Without a new state nothing changes, even though an old one is given: the order is not taken
    // back out of the sums.
    COrderDetailHelper::calcSumOrderStat(stat, COrderDetailPtr(), first);
    EXPECT_EQ(stat->m_nOrderCount, 4);
}

class OrdersByTag : public StoreFixture {};

TEST_F(OrdersByTag, LookupsFollowStoreOrderOrTagOrder) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_FUTURE, "T1");
    CZwOrderTagPtr t1 = tag(1), t2 = tag(2), unknown = tag(3);
    COrderDetailPtr o1 = makeOrder(store->getAccountInfo(), "r1", "S1", "IF", "IF2601");
    COrderDetailPtr o2 = makeOrder(store->getAccountInfo(), "r2", "S2", "IF", "IF2601");
    o1->m_orderTag = t1;
    o2->m_orderTag = t2;
    store->updateData(o1);
    store->updateData(o2);

    // The reverse of the store order, with a null and an unknown tag mixed in; both lookups skip
    // those two and leave no empty entry in the output.
    std::vector<CZwOrderTagPtr> tags{t2, CZwOrderTagPtr(), t1, unknown};
    std::vector<COrderDetailPtr> inStoreOrder, inTagOrder;
    // This lookup returns r1 first, as the store holds it; the next one follows the tag list and
    // returns r2 first.
    COrderDetailHelper::getOrderDetailsByZwTags(store, tags, inStoreOrder);
    COrderDetailHelper::getOrderDetailsByZwTags1(store, tags, inTagOrder);
    ASSERT_EQ(inStoreOrder.size(), 2u);
    EXPECT_EQ(inStoreOrder[0]->m_strOrderRef, "r1");
    EXPECT_EQ(inStoreOrder[1]->m_strOrderRef, "r2");
    ASSERT_EQ(inTagOrder.size(), 2u);
    EXPECT_EQ(inTagOrder[0]->m_strOrderRef, "r2");
    EXPECT_EQ(inTagOrder[1]->m_strOrderRef, "r1");

    // A tag named twice gives its order twice in tag order.
    std::vector<CZwOrderTagPtr> twice{t1, t1};
    std::vector<COrderDetailPtr> out;
    COrderDetailHelper::getOrderDetailsByZwTags1(store, twice, out);
    EXPECT_EQ(out.size(), 2u);

    COrderDetailPtr byTag = COrderDetailHelper::getOrderDetailByZwTag(store, t2);
    ASSERT_TRUE(byTag);
    EXPECT_EQ(byTag->m_strOrderRef, "r2");
    EXPECT_FALSE(COrderDetailHelper::getOrderDetailByZwTag(CAccountDataPtr(), t2));
    EXPECT_FALSE(COrderDetailHelper::getOrderDetailByZwTag(store, unknown));
}
