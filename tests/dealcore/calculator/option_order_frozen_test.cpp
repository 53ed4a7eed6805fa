// A stock-option order freezes the broker's own figures of it; a figure the broker did not give
// freezes nothing, on first sight, at its deal and in the full recomputation alike, so the
// funds stay finite.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Dealcore/base/data/store/AccountData.h"
#include "kit/calculator/FundsFixture.h"

namespace zavodurez {
namespace {

class OptionOrderFrozenTest : public testkit::FundsFixture {};

TEST_F(OptionOrderFrozenTest, AFigureTheBrokerDidNotGiveFreezesNothing) {
    struct Case {
        const char* name;
        double margin;       // the broker's figures of the order
        double commission;
        double frozenMargin;  // what the funds record freezes
        double frozenCommission;
    };
    const Case cases[] = {
        {"both given", 500.0, 5.0, 500.0, 5.0},
        {"commission not given", 500.0, INVALID_DOUBLE, 500.0, 0.0},
        {"neither given", INVALID_DOUBLE, INVALID_DOUBLE, 0.0, 0.0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = started(BROKER_TYPE_STOCK_OPTION, "option-frozen-" + std::to_string(++n));
        CAccountInfoPtr account = store->getAccountInfo();
        CInstrumentFeePtr fee = testkit::makeInstrumentFee(account, "SHO", "10000001", "");
        fee->m_instrumentDetail->m_nVolumeMultiple = 10000;
        store->setData(fee);
        COrderDetailPtr order = workingOrder(account, "1", "S1", "SHO", "10000001", ENTRUST_BUY, OFFSET_OPEN, 3, 0.1);
        order->m_dFrozenMargin = c.margin;
        order->m_dFrozenCommission = c.commission;
        m_funds->updateOrder(store, order);
        CAccountDetailPtr d = store->getAccountDetail();
        EXPECT_DOUBLE_EQ(c.frozenMargin, d->m_dFrozenMargin);
        EXPECT_DOUBLE_EQ(c.frozenCommission, d->m_dFrozenCommission);
        EXPECT_DOUBLE_EQ(100000.0 - c.frozenMargin - c.frozenCommission, d->m_dAvailable);

        m_funds->calcAccountDetail(store);
        EXPECT_DOUBLE_EQ(c.frozenMargin, d->m_dFrozenMargin) << "recomputed in full";
        EXPECT_DOUBLE_EQ(c.frozenCommission, d->m_dFrozenCommission) << "recomputed in full";

        // Its deal releases what the order froze.
        CDealDetailPtr deal = testkit::makeDeal(account, "T1", "S1", 3, "SHO", "10000001");
        deal->m_nOffsetFlag = OFFSET_OPEN;
        deal->m_dComssion = 0.0;
        {
            CAccountData::Lock lock(store);
            m_funds->calcAccountDetailByDeal(store, deal);
        }
        EXPECT_DOUBLE_EQ(0.0, d->m_dFrozenMargin) << "after the deal";
        EXPECT_DOUBLE_EQ(0.0, d->m_dFrozenCommission) << "after the deal";
        EXPECT_TRUE(std::isfinite(d->m_dAvailable)) << d->m_dAvailable;
    }
}

}  // namespace
}  // namespace zavodurez
