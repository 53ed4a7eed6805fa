// What a futures account's deals and orders add to the rebuilt statistics: opening volume
// and commission, open and cancel counts, open orders' frozen amounts and closing orders'
// volume off the opposite side's closable volume, today's or older first by the offset.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/calculator/CalculatorFixture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CPositionStatics.h"

namespace zavodurez {
namespace {

class PositionOthersTest : public testkit::CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        m_store = startedStore(BROKER_TYPE_FUTURE, "others");
        // Last settlement 100: an open order freezes 10% of 100 x 10 per contract.
        m_store->setData(testkit::makeFeeWithRates(m_store->getAccountInfo(),
                                                   testkit::makeContract("SHFE", "rb2601", 10, 0.0, 0.0, 100.0)));
    }
    void hold(const std::string& tradeId, int direction, bool today, int volume, const std::string& code = "rb2601") {
        CPositionDetailPtr h = testkit::makePosition(m_store->getAccountInfo(), "SHFE", code, volume, 0, direction);
        h->m_strTradeID = tradeId;
        h->m_bIsToday = today;
        h->m_strOpenDate = today ? "20260105" : "20260104";
        h->m_dOpenPrice = 100.0;
        m_store->setData(h);
    }
    COrderDetailPtr order(const std::string& ref, int direction, int offset, int volume, int status) {
        COrderDetailPtr o = limitOrder(m_store->getAccountInfo(), ref, "S" + ref, direction, volume, 100.0, "SHFE", "rb2601");
        o->m_nOffsetFlag = offset;
        o->m_nOrderStatus = status;
        m_store->setData(o);
        return o;
    }
    void deal(const std::string& tradeId, int direction, int offset, int volume, double commission,
              const std::string& code = "rb2601") {
        CDealDetailPtr d = testkit::makeDeal(m_store->getAccountInfo(), tradeId, "S" + tradeId, volume, "SHFE", code);
        d->m_nDirection = direction;
        d->m_nOffsetFlag = offset;
        d->m_nHedgeFlag = HEDGE_SPECULATION;
        d->m_dComssion = commission;
        m_store->setData(d);
    }
    boost::shared_ptr<CPositionStatics> statics(int direction, bool today) {
        m_positions.updatePositionStatics(m_store, "SHFE", "rb2601", false);
        boost::shared_ptr<CPositionStatics> s;
        m_store->getTypedData(CPositionStatics::genKey(m_store->getAccountInfo(), "SHFE", "rb2601", direction,
                                                       HEDGE_SPECULATION, today, "", SIDE_LONG),
                              s);
        return s;
    }

    CAccountDataPtr m_store;
    PositionCalculator m_positions;
};

TEST_F(PositionOthersTest, AClosingOrderTakesItsVolumeFromTheOppositeSidesDays) {
    struct Case {
        const char* name;
        int offset;
        int volume;
        int todayAfter;
        int olderAfter;
    };
    // Long holdings: today 3, older 10; the sell order closes them.
    const std::vector<Case> cases = {
        {"close today: today first", OFFSET_CLOSE_TODAY, 5, 0, 8},
        {"close: older first", OFFSET_CLOSE, 5, 3, 5},
        {"close: the rest on today", OFFSET_CLOSE, 12, 1, 0},
        {"more than both hold: never below 0", OFFSET_CLOSE_TODAY, 15, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_store = startedStore(BROKER_TYPE_FUTURE, std::string("others-") + c.name);
        hold("T1", ENTRUST_BUY, true, 3);
        hold("T0", ENTRUST_BUY, false, 10);
        order("1", ENTRUST_SELL, c.offset, c.volume, ENTRUST_STATUS_REPORTED);
        ASSERT_TRUE(statics(ENTRUST_BUY, true));
        EXPECT_EQ(c.todayAfter, statics(ENTRUST_BUY, true)->m_nCanCloseVolume);
        EXPECT_EQ(c.olderAfter, statics(ENTRUST_BUY, false)->m_nCanCloseVolume);
        EXPECT_EQ(3, statics(ENTRUST_BUY, true)->m_nPosition) << "the position itself stays";
    }
}

TEST_F(PositionOthersTest, OrdersCountUnderTheirOwnSideAndOpenOrdersFreezeWhatIsLeft) {
    hold("T1", ENTRUST_BUY, true, 3);
    hold("T2", ENTRUST_SELL, false, 4);
    // Cancelled opening order: one open and one cancel, nothing frozen any more.
    order("1", ENTRUST_BUY, OFFSET_OPEN, 2, ENTRUST_STATUS_CANCELED_5);
    // Working opening order of 2: frozen 2 x 10% x 100 x 10, commission 2 x (1e-4 x 100 x 10 + 1).
    order("2", ENTRUST_BUY, OFFSET_OPEN, 2, ENTRUST_STATUS_REPORTED);
    // A cancelled closing sell counts on the short older record, takes nothing from the long one.
    order("3", ENTRUST_SELL, OFFSET_CLOSE, 1, ENTRUST_STATUS_CANCELED_6);

    boost::shared_ptr<CPositionStatics> longToday = statics(ENTRUST_BUY, true);
    ASSERT_TRUE(longToday);
    EXPECT_EQ(2, longToday->m_nOpenTimes);
    EXPECT_EQ(1, longToday->m_nCancelTimes);
    EXPECT_DOUBLE_EQ(200.0, longToday->m_dFrozenMargin);
    EXPECT_DOUBLE_EQ(2.2, longToday->m_dFrozenCommission);
    EXPECT_EQ(3, longToday->m_nCanCloseVolume);

    boost::shared_ptr<CPositionStatics> shortOlder = statics(ENTRUST_SELL, false);
    ASSERT_TRUE(shortOlder);
    EXPECT_EQ(0, shortOlder->m_nOpenTimes);
    EXPECT_EQ(1, shortOlder->m_nCancelTimes);
    EXPECT_DOUBLE_EQ(0.0, shortOlder->m_dFrozenMargin);
}

TEST_F(PositionOthersTest, OpeningDealsOfTheKeyAddVolumeAndCommissionAtEveryRebuildAfresh) {
    hold("T1", ENTRUST_BUY, true, 5);
    hold("T0", ENTRUST_BUY, false, 2);
    deal("D1", ENTRUST_BUY, OFFSET_OPEN, 3, 1.5);
    deal("D2", ENTRUST_BUY, OFFSET_OPEN, 2, 1.0);
    deal("D3", ENTRUST_SELL, OFFSET_CLOSE, 4, 9.0);            // a close adds nothing
    deal("D4", ENTRUST_BUY, OFFSET_OPEN, 7, 9.0, "rb2605");    // nor another instrument's open
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        SCOPED_TRACE(rebuild);
        boost::shared_ptr<CPositionStatics> today = statics(ENTRUST_BUY, true);
        ASSERT_TRUE(today);
        EXPECT_EQ(5, today->m_nOpenVolume);
        EXPECT_DOUBLE_EQ(2.5, today->m_dUsedCommission);
        EXPECT_EQ(0, statics(ENTRUST_BUY, false)->m_nOpenVolume) << "opening deals are today's";
    }
}

// A rebuild of every instrument: each instrument's orders freeze at its own fee record and
// count on its own records only.
TEST_F(PositionOthersTest, EachInstrumentsOrdersFreezeAtItsOwnFeeInARebuildOfAll) {
    m_store->setData(testkit::makeFeeWithRates(m_store->getAccountInfo(),
                                               testkit::makeContract("SHFE", "rb2605", 20, 0.0, 0.0, 100.0)));
    hold("T1", ENTRUST_BUY, true, 3);
    hold("T2", ENTRUST_BUY, true, 4, "rb2605");
    order("1", ENTRUST_BUY, OFFSET_OPEN, 2, ENTRUST_STATUS_REPORTED);
    COrderDetailPtr second = order("2", ENTRUST_BUY, OFFSET_OPEN, 1, ENTRUST_STATUS_REPORTED);
    second->m_strInstrumentID = "rb2605";
    m_store->setData(second);
    order("3", ENTRUST_SELL, OFFSET_CLOSE_TODAY, 1, ENTRUST_STATUS_CANCELED_5);

    m_positions.updatePositionStatics(m_store, "", "", false);
    const auto record = [this](const std::string& code) {
        boost::shared_ptr<CPositionStatics> s;
        m_store->getTypedData(CPositionStatics::genKey(m_store->getAccountInfo(), "SHFE", code, ENTRUST_BUY,
                                                       HEDGE_SPECULATION, true, "", SIDE_LONG),
                              s);
        return s;
    };
    boost::shared_ptr<CPositionStatics> first = record("rb2601");
    boost::shared_ptr<CPositionStatics> later = record("rb2605");
    ASSERT_TRUE(first);
    ASSERT_TRUE(later);
    // At the orders' price 100: 2 x 10% x 100 x 10 and 2 x (1e-4 x 100 x 10 + 1) at multiple 10;
    // 1 x 10% x 100 x 20 and 1e-4 x 100 x 20 + 1 at the other's 20.
    EXPECT_DOUBLE_EQ(200.0, first->m_dFrozenMargin);
    EXPECT_DOUBLE_EQ(2.2, first->m_dFrozenCommission);
    EXPECT_DOUBLE_EQ(200.0, later->m_dFrozenMargin);
    EXPECT_DOUBLE_EQ(1.2, later->m_dFrozenCommission);
    EXPECT_EQ(1, first->m_nOpenTimes);
    EXPECT_EQ(1, later->m_nOpenTimes);
    EXPECT_EQ(3, first->m_nCanCloseVolume) << "the cancelled close takes nothing";
    EXPECT_EQ(4, later->m_nCanCloseVolume);
}

}  // namespace
}  // namespace zavodurez
