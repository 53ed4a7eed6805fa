// Statistics built on request from holdings, opening deals and orders: one record per market,
// code, direction, hedge flag and day; deals and orders reach only today's records; the store's
// own statistics are neither read nor written.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/LogCapture.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/records/CPositionStatics.h"

namespace zavodurez {
namespace {

// Checks the position statistics that PositionCalculator builds in one call from what a store
// holds. The fixture starts a futures store with a fee record, the helpers write holdings and
// deals into it, and getPositionStatics returns the records as a vector. Holdings decide which
// records exist; opening deals and working orders add volume, commission and frozen amounts to
// them. The holdings share fixed costs and profits, so a total tells how many of them were
// counted.
typedef boost::shared_ptr<CPositionStatics> StaticsPtr;

class StatisticsOnRequest : public testkit::CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        m_store = startedStore(BROKER_TYPE_FUTURE, "statreq");
        // Last settlement 100: an open order freezes 10% of 100 x 10 per contract.
        m_store->setData(testkit::makeFeeWithRates(m_store->getAccountInfo(),
                                                   testkit::makeContract("SHFE", "cu1709", 10, 0.0, 0.0, 100.0)));
    }
    CPositionDetailPtr hold(const std::string& tradeId, bool today, int volume, double margin, double rate = 0.0) {
        CPositionDetailPtr h = testkit::makePosition(m_store->getAccountInfo(), "SHFE", "cu1709", volume);
        h->m_strTradeID = tradeId;
        h->m_bIsToday = today;
        h->m_dOpenCost = 1000.0;
        h->m_dPositionCost = 900.0;
        h->m_dMargin = margin;
        h->m_dPositionProfit = 5.0;
        h->m_dInstrumentValue = 50.0;
        h->m_dProfitRate = rate;
        m_store->setData(h);
        return h;
    }
    void deal(const std::string& tradeId, int offset, int volume, double commission) {
        CDealDetailPtr d = testkit::makeDeal(m_store->getAccountInfo(), tradeId, "S" + tradeId, volume, "SHFE", "cu1709");
        d->m_nOffsetFlag = offset;
        // The hedge flag is part of a record's key, so it is set here explicitly; a deal under
        // another flag would not reach the holdings' record.
        d->m_nHedgeFlag = HEDGE_SPECULATION;
        d->m_dComssion = commission;
        m_store->setData(d);
    }

    CAccountDataPtr m_store;
    PositionCalculator m_positions;
};

TEST_F(StatisticsOnRequest, HoldingsDealsAndOrdersOfAKey) {
    hold("T1", true, 2, 100.0);
    hold("T2", true, 3, INVALID_DOUBLE);
    // No volume, yet its profit and instrument value still count: 3 x 5 = 15 and 3 x 50 = 150,
    // while the costs stop at 2 x 1000 and 2 x 900.
    hold("T3", true, 0, 70.0);
    hold("T0", false, 4, 40.0);
    deal("D1", OFFSET_OPEN, 2, 1.5);
    // The commission is unset but the volume still counts: open volume is 2 + 3 = 5 while the
    // commission stays at 1.5. The closing deal after it adds neither.
    deal("D2", OFFSET_OPEN, 3, INVALID_DOUBLE);
    deal("D3", OFFSET_CLOSE, 1, 9.0);
    // Working opening order of 2: 2 x 10% x 100 x 10 margin, 2 x (1e-4 x 100 x 10 + 1) commission.
    m_store->setData(limitOrder(m_store->getAccountInfo(), "1", "S1", ENTRUST_BUY, 2, 100.0, "SHFE", "cu1709"));
    const size_t storedBefore = m_store->getVector(CPositionStatics::TYPE_ID).size();

    // Opened after the store is filled, so the counts at the end cover the build alone.
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_DEBUG);
    const std::vector<StaticsPtr> out = m_positions.getPositionStatics(m_store);
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(storedBefore, m_store->getVector(CPositionStatics::TYPE_ID).size());
    // The record of earlier days is expected first; the two assertions below stop the test if that
    // order changes.
    const StaticsPtr older = out[0], today = out[1];
    ASSERT_FALSE(older->m_bIsToday);
    ASSERT_TRUE(today->m_bIsToday);

    EXPECT_EQ(5, today->m_nPosition);
    EXPECT_DOUBLE_EQ(2000.0, today->m_dOpenCost) << "the empty holding's cost is left out";
    EXPECT_DOUBLE_EQ(1800.0, today->m_dPositionCost);
    EXPECT_DOUBLE_EQ(100.0, today->m_dUsedMargin) << "unset and empty holdings' margins are left out";
    EXPECT_DOUBLE_EQ(15.0, today->m_dPositionProfit) << "every holding's profit counts";
    EXPECT_DOUBLE_EQ(150.0, today->m_dInstrumentValue);
    EXPECT_EQ(5, today->m_nOpenVolume);
    EXPECT_DOUBLE_EQ(1.5, today->m_dUsedCommission) << "an unset commission adds nothing";
    EXPECT_DOUBLE_EQ(200.0, today->m_dFrozenMargin);
    EXPECT_DOUBLE_EQ(2.2, today->m_dFrozenCommission);
    EXPECT_EQ(m_store->getAccountInfo(), today->m_accountInfo);

    EXPECT_EQ(4, older->m_nPosition);
    EXPECT_EQ(0, older->m_nOpenVolume) << "deals and orders count towards today's record only";
    EXPECT_DOUBLE_EQ(0.0, older->m_dUsedCommission);
    EXPECT_DOUBLE_EQ(0.0, older->m_dFrozenMargin);

    EXPECT_EQ(2, log.count("strKey = SHFE__cu1709__48_49__1")) << "one line per opening deal";
    EXPECT_EQ(1, log.count("ptrDeal->m_nOffsetFlag is not THOST_FTDC_OF_Open"));
    EXPECT_EQ(1, log.count("ptrDeal->m_dComssion is invalid number."));
}

TEST_F(StatisticsOnRequest, ProfitRateOfTheFirstHoldingOrOfTheLastForStockLikeAccounts) {
    hold("T1", true, 1, 10.0, 0.1);
    hold("T2", true, 1, 10.0, 0.2);
    // Both holdings share one key, so there is a single record to read. The futures account keeps
    // the rate of T1, 0.1, and T2 does not replace it.
    EXPECT_DOUBLE_EQ(0.1, m_positions.getPositionStatics(m_store).at(0)->m_dProfitRate);

    // The helper reads m_store on each call, so the next holdings go to the new stock store and
    // the futures ones stay behind.
    m_store = startedStore(BROKER_TYPE_STOCK, "statreq-stock");
    hold("T1", true, 1, 10.0, 0.1);
    hold("T2", true, 1, 10.0, 0.2);
    EXPECT_DOUBLE_EQ(0.2, m_positions.getPositionStatics(m_store).at(0)->m_dProfitRate);
}

TEST_F(StatisticsOnRequest, WithoutHoldingsNothingWhateverTheDealsAndOrders) {
    deal("D1", OFFSET_OPEN, 2, 1.5);
    m_store->setData(limitOrder(m_store->getAccountInfo(), "1", "S1", ENTRUST_BUY, 2, 100.0, "SHFE", "cu1709"));
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_DEBUG);
    // A deal and an order cannot open a record themselves; they only add to one that a holding has
    // made, and here there is none.
    EXPECT_TRUE(m_positions.getPositionStatics(m_store).empty());
    EXPECT_EQ(1, log.count("positionStatics is Null 1."));
    EXPECT_EQ(1, log.count("positionStatics is Null 2."));
}

}  // namespace
}  // namespace zavodurez
