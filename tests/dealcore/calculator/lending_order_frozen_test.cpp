// Orders that open a securities-lending position hand what they freeze to the credit figures:
// on first sight, through the full rebuild (which starts the two sums afresh) and when the
// order turns final; other credit orders do not.
#include <gtest/gtest.h>

#include <string>

#include "kit/calculator/CreditFixture.h"

namespace zavodurez {
namespace {

class LendingOrderFrozenTest : public testkit::CreditFixture {};

TEST_F(LendingOrderFrozenTest, OpeningLendingOrdersFeedTheCreditFiguresOnEveryRoad) {
    CAccountDataPtr store = creditStore("slo-orders");
    CAccountInfoPtr info = store->getAccountInfo();
    store->setData(stockFee(info, "SH", "600000"));  // commission 0.001 of the amount

    // 1,000 at 10.0: 10,000 frozen and 10 of commission.
    COrderDetailPtr first = creditOrder(info, "L1", ENTRUST_SLO, OFFSET_OPEN, 1000, 10.0);
    m_calculator->updateOrder(store, first);
    EXPECT_DOUBLE_EQ(10000.0, creditOf(store)->m_dSloOrderFrozen);
    EXPECT_DOUBLE_EQ(10.0, creditOf(store)->m_dSloOrderCommission);

    // Orders that do not open a lending position freeze money but not these figures.
    m_calculator->updateOrder(store, creditOrder(info, "B1", ENTRUST_BUY_SELL, OFFSET_OPEN, 100, 10.0));
    m_calculator->updateOrder(store, creditOrder(info, "R1", ENTRUST_SLO, OFFSET_CLOSE, 100, 10.0));
    EXPECT_DOUBLE_EQ(11000.0, store->getAccountDetail()->m_dFrozenMargin);
    EXPECT_DOUBLE_EQ(10000.0, creditOf(store)->m_dSloOrderFrozen);

    m_calculator->updateOrder(store, creditOrder(info, "L2", ENTRUST_SLO, OFFSET_OPEN, 500, 10.0));
    EXPECT_DOUBLE_EQ(15000.0, creditOf(store)->m_dSloOrderFrozen);

    // The rebuild sums the working lending orders once, whatever was gathered before.
    m_calculator->calcAccountDetail(store);
    EXPECT_DOUBLE_EQ(15000.0, creditOf(store)->m_dSloOrderFrozen);
    EXPECT_DOUBLE_EQ(15.0, creditOf(store)->m_dSloOrderCommission);
    m_calculator->calcAccountDetail(store);
    EXPECT_DOUBLE_EQ(15000.0, creditOf(store)->m_dSloOrderFrozen);

    // The first order cancelled untraded gives back its 10,000 and 10.
    m_calculator->updateOrder(store, nextState(first, 0, ENTRUST_STATUS_CANCELED_5));
    EXPECT_DOUBLE_EQ(5000.0, creditOf(store)->m_dSloOrderFrozen);
    EXPECT_DOUBLE_EQ(5.0, creditOf(store)->m_dSloOrderCommission);
    m_calculator->calcAccountDetail(store);
    EXPECT_DOUBLE_EQ(5000.0, creditOf(store)->m_dSloOrderFrozen);
}

}  // namespace
}  // namespace zavodurez
