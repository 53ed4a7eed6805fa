// A stock account's day through the store and the calculator: buys, a pledge of bonds into
// standard bonds, the day change, a sale ended with a withdrawn part and its deal; holdings,
// statistics and the pledge record after each step.
#include <string>

#include <gtest/gtest.h>

#include "kit/calculator/StockRoadFixture.h"
#include "recstore/RecordConstants.h"

namespace zavodurez {
namespace {

class StockRoadDay : public testkit::StockRoadFixture {
protected:
    void SetUp() override {
        StockRoadFixture::SetUp();
        installPledgeLookups({{"090001", "010107"}}, {{"SH010107", 0.7}});
        for (const char* code : {"600000", "010107"}) {
            CInstrumentFeePtr fee = stockFee(m_store->getAccountInfo(), "SH", code, 0.0);
            fee->m_instrumentDetail->m_nVolumeMultiple = 1;
            fee->m_instrumentDetail->m_dLastSettlementPrice = std::string(code) == "600000" ? 10.2 : 100.0;
            m_store->setData(fee);
        }
    }
    CPositionStaticsPtr statistics(const std::string& code) {
        CPositionStaticsPtr s;
        m_store->getTypedData(CPositionStatics::genKey(m_store->getAccountInfo(), "SH", code, ENTRUST_BUY,
                                                       HEDGE_SPECULATION, true, "", SIDE_LONG),
                              s);
        return s;
    }
    // An order as the host reports it: the position freeze, then the calculator's statistics.
    void report(const COrderDetailPtr& o, bool ended) {
        stockOrder(o, ended);
        m_real->updateOrder(m_store, o);
    }
};

TEST_F(StockRoadDay, BuysPledgeDayChangeAndASale) {
    EXPECT_EQ(1000, m_real->updateDeal(m_store, deal("SH", "600000", OFFSET_OPEN, 1000, 10.0), false));
    EXPECT_EQ(1000, m_real->updateDeal(m_store, deal("SH", "010107", OFFSET_OPEN, 1000, 100.0), false));
    EXPECT_EQ(1000, stored("SH", "600000")->m_nOnRoadVolume);
    EXPECT_EQ(1000, stored("SH", "010107")->m_nCanUseVolume);

    // Pledge in: the bond is frozen by the order, the standard bonds come with the deal.
    COrderDetailPtr in = order("SH", "090001", OFFSET_PLEDGE_IN, 1000);
    in->m_nOrderStatus = ENTRUST_STATUS_REPORTED;
    report(in, false);
    EXPECT_EQ(0, stored("SH", "010107")->m_nCanUseVolume);
    EXPECT_EQ(1000, stored("SH", "010107")->m_nFrozenVolume);
    EXPECT_EQ(1000, m_real->updateDeal(m_store, deal("SH", "090001", OFFSET_PLEDGE_IN, 1000, 100.0), false));
    ASSERT_TRUE(stored("SH", "888880"));
    EXPECT_EQ(700, stored("SH", "888880")->m_nVolume);
    EXPECT_DOUBLE_EQ(1000.0, pledgeRecord("SH", "010107")->pledgeVolume);
    ASSERT_TRUE(statistics("888880"));
    EXPECT_EQ(700, statistics("888880")->m_nPosition);

    // The day change: every holding usable, valued at its last settlement; the standard bonds
    // have no price anywhere and keep their figures.
    auto costOf = [this](const std::string& code) {
        const double c = stored("SH", code)->m_dPositionCost;
        return c == INVALID_DOUBLE ? 0.0 : c;
    };
    const double sharesBefore = costOf("600000");
    const double bondsBefore = costOf("010107");
    const double standardBefore = costOf("888880");
    double removed = 0.0;
    double result = 0.0;
    {
        CAccountData::Lock lock(m_store);
        CAccountData::LiveRecords live = m_store->getMapDataRef(CPositionDetail::TYPE_ID);
        result = m_positions->calcPositionForDateChange(*live, "20260106", removed, m_store);
    }
    m_store->setTradeDate("20260106");
    EXPECT_DOUBLE_EQ(10200.0, costOf("600000"));
    EXPECT_DOUBLE_EQ(100000.0, costOf("010107"));
    EXPECT_DOUBLE_EQ(standardBefore, costOf("888880"));
    EXPECT_DOUBLE_EQ(10200.0 - sharesBefore + 100000.0 - bondsBefore, result);
    EXPECT_DOUBLE_EQ(0.0, removed);
    EXPECT_EQ(1000, stored("SH", "600000")->m_nCanUseVolume);
    EXPECT_EQ(0, stored("SH", "600000")->m_nOnRoadVolume);
    EXPECT_EQ(0, stored("SH", "010107")->m_nFrozenVolume);
    EXPECT_EQ(1000, stored("SH", "010107")->m_nCanUseVolume);
    EXPECT_EQ(700, stored("SH", "888880")->m_nCanUseVolume);
    EXPECT_TRUE(stored("SH", "600000")->m_bIsToday);

    // A sale of 400 ended with 100 withdrawn, then its deal of 300.
    COrderDetailPtr sell = limitOrder(m_store->getAccountInfo(), "R-sell", "S-sell", ENTRUST_SELL, 400, 10.5);
    report(sell, false);
    EXPECT_EQ(600, stored("SH", "600000")->m_nCanUseVolume);
    EXPECT_EQ(400, stored("SH", "600000")->m_nFrozenVolume);
    COrderDetailPtr ended = nextState(sell, 300, ENTRUST_STATUS_CANCELED_5);
    ended->m_dCancelVolume = 100;
    report(ended, true);
    EXPECT_EQ(700, stored("SH", "600000")->m_nCanUseVolume);
    EXPECT_EQ(300, stored("SH", "600000")->m_nFrozenVolume);
    ASSERT_TRUE(statistics("600000"));
    EXPECT_EQ(300, statistics("600000")->m_nFrozenVolume);
    EXPECT_EQ(700, statistics("600000")->m_nCanUseVolume);
    EXPECT_EQ(600, statistics("600000")->m_nCanCloseVolume);
    EXPECT_EQ(1, statistics("600000")->m_nCancelTimes);
    EXPECT_EQ(300, m_real->updateDeal(m_store, deal("SH", "600000", OFFSET_CLOSE, 300, 10.5), false));
    EXPECT_EQ(700, stored("SH", "600000")->m_nVolume);
    EXPECT_EQ(700, stored("SH", "600000")->m_nCanUseVolume);
    EXPECT_EQ(0, stored("SH", "600000")->m_nFrozenVolume);
    EXPECT_EQ(700, statistics("600000")->m_nPosition);
}

}  // namespace
}  // namespace zavodurez
