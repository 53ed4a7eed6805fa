// Stock-option deals: the holding of the deal's side takes the deal whole (the result is the
// volume moved), a deal without one opens it or, closing, is refused; lock and unlock deals
// move the covered-stock record's volumes.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/LogCapture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CCoveredStockPosition.h"

namespace zavodurez {
namespace {

// Holdings by their own key, the form in which the calculator receives the candidates for a deal.
typedef PositionCalculator::PositionMap PositionMap;
typedef PositionCalculator::ChangedPositions ChangedPositions;

// Each test hands the calculator its own list of holdings instead of filing them in the store, so
// it controls exactly which sides are there for a deal to find.
class OptionDealsTest : public testkit::CalculatorFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first because the override replaces its SetUp, and the store
        // below is made with its help.
        CalculatorFixture::SetUp();
        m_store = startedStore(BROKER_TYPE_STOCK_OPTION, "options");
        m_store->setTradeDate("20260105");
        // A commission rate of 0 keeps costs out of the volume tests; the cost test sets its own
        // rate on this shared fee record.
        m_fee = stockFee(m_store->getAccountInfo(), "SHO", "10000001", 0.0);
        // With this unit a contract at 0.1 is worth 0.1 x 10,000 = 1,000, the amount per contract
        // that deal() uses.
        m_fee->m_instrumentDetail->m_nVolumeMultiple = 10000;
    }
    CPositionDetailPtr held(int side, int volume) const {
        CPositionDetailPtr h = testkit::makePosition(m_store->getAccountInfo(), "SHO", "10000001", volume, 0,
                                                     side == SIDE_LONG ? ENTRUST_BUY : ENTRUST_SELL);
        // Set explicitly because short and covered holdings are both built as sells; apply() asks
        // for the key only after the side is in place.
        h->m_eSideFlag = side;
        h->m_strTradeID = "";
        h->m_dOpenCost = 0.0;
        h->m_nCoveredVolume = 0;
        h->m_nCloseVolume = 0;
        h->m_dCloseAmount = 0.0;
        return h;
    }
    // Direction, offset and covered flag together select the holding's side, so they are the
    // parameters; the price and the amount per contract stay fixed.
    CDealDetailPtr deal(int direction, int offset, int volume, int covered = COVERED_NO) const {
        CDealDetailPtr d = testkit::makeDeal(m_store->getAccountInfo(), "D1", "S1", volume, "SHO", "10000001");
        d->m_nDirection = direction;
        d->m_nOffsetFlag = offset;
        d->m_eCoveredFlag = covered;
        d->m_eEntrustType = ENTRUST_BUY_SELL;
        d->m_strEntrustNo = "E7";
        d->m_strTradeDate = "20260105";
        d->m_dPrice = 0.1;
        d->m_dTradeAmount = 1000.0 * volume;
        return d;
    }
    // Runs one deal against the given holdings and returns the volume moved. The caller owns the
    // changed map, so one map can collect over several deals, as the lock test does.
    int apply(const std::vector<CPositionDetailPtr>& holdings, const CDealDetailPtr& d, ChangedPositions& changed,
              CPriceDataPtr price = CPriceDataPtr()) {
        PositionMap map;
        for (const CPositionDetailPtr& h : holdings) map[h->getKey()] = h;
        double first = 0.0, closeProfit = 0.0;
        // The store stays locked until the function returns, since the call receives it and can
        // change records in it, such as the covered stock.
        CAccountData::Lock lock(m_store);
        const int applied = m_positions.updatePositionByDeal_StockOption(map, d, price, m_fee,
                                                                         PositionCalculator::CalcInfoPtr(), first,
                                                                         closeProfit, changed, m_store);
        // Both sums are passed by reference and start at 0; no deal in these tests, closing ones
        // included, may add to them.
        EXPECT_EQ(0.0, first);
        EXPECT_EQ(0.0, closeProfit);
        return applied;
    }

    CAccountDataPtr m_store;
    CInstrumentFeePtr m_fee;
    PositionCalculator m_positions;
};

TEST_F(OptionDealsTest, AnOpeningDealWithoutItsHoldingOpensOne) {
    ChangedPositions changed;
    // The short holding of 5 is on the wrong side for a buy to open, so it is left alone and a
    // long of 3 is opened beside it.
    EXPECT_EQ(3, apply({held(SIDE_SHORT, 5)}, deal(ENTRUST_BUY, OFFSET_OPEN, 3), changed));
    ASSERT_EQ(1u, changed.size());
    const CPositionDetailPtr& opened = changed.begin()->first;
    EXPECT_FALSE(changed.begin()->second) << "a new holding has no state before";
    EXPECT_EQ(SIDE_LONG, opened->m_eSideFlag);
    EXPECT_EQ(3, opened->m_nVolume);
    EXPECT_DOUBLE_EQ(0.1, opened->m_dLastPrice) << "valued at the deal price without a quote";
    EXPECT_TRUE(m_store->getVector(CPositionDetail::TYPE_ID).empty()) << "filed by the deal road, not here";

    // With a quote the holding takes its usable prices only, not the deal price.
    ChangedPositions quoted;
    // The last price is unset and the settlement price is 0.12: the second must arrive, and the
    // first must not be filled from the deal.
    apply({}, deal(ENTRUST_BUY, OFFSET_OPEN, 3), quoted, testkit::makePrice("SHO", "10000001", INVALID_DOUBLE, 0.12));
    ASSERT_EQ(1u, quoted.size());
    EXPECT_DOUBLE_EQ(0.12, quoted.begin()->first->m_dSettlementPrice);
    EXPECT_NE(0.1, quoted.begin()->first->m_dLastPrice);
}

TEST_F(OptionDealsTest, ANewHoldingCostsWhatItsOpeningDealAdds) {
    // 3 contracts at 0.1 of unit 10,000: an amount of 3,000 and 0.1% of it in commission; the
    // holding is valued at the price cut to the tolerance step above, 0.10001.
    m_fee->m_stkRate->m_dCommissionRate = 0.001;
    struct Case {
        const char* name;
        int direction;
        int entrustType;
        double cost;
        double value;
        double profit;
    };
    // Bought: cost 3,000 + 3 = 3,003, value 0.10001 x 10,000 x 3 = 3,000.3, profit 3,000.3 - 3,003
    // = -2.7. The sold side carries the same figures with the sign turned, commission included.
    const Case cases[] = {
        {"buy to open", ENTRUST_BUY, ENTRUST_BUY_SELL, 3003.0, 3000.3, -2.7},
        {"sell to open", ENTRUST_SELL, ENTRUST_OPTION, -3003.0, -3000.3, 2.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDealDetailPtr d = deal(c.direction, OFFSET_OPEN, 3);
        // The two rows also differ in entrust type, so both types are shown to open a holding.
        d->m_eEntrustType = c.entrustType;
        ChangedPositions changed;
        EXPECT_EQ(3, apply({}, d, changed));
        ASSERT_EQ(1u, changed.size());
        const CPositionDetail& opened = *changed.begin()->first;
        EXPECT_DOUBLE_EQ(c.cost, opened.m_dOpenCost);
        EXPECT_NEAR(c.value, opened.m_dInstrumentValue, 1e-9);
        EXPECT_NEAR(c.profit, opened.m_dPositionProfit, 1e-9);
    }
}

TEST_F(OptionDealsTest, TheHoldingOfTheDealsSideTakesTheDealWhole) {
    struct Case {
        const char* name;
        int direction;
        int offset;
        int covered;
        int side;  // of the holding that takes the deal
        int before;
        int volume;
        int after;
    };
    // A sell to close reaches the long holding, while a sell to open reaches the short or the
    // covered one by the covered flag alone. The row onto 0 shows that an empty holding still
    // takes the deal and no second one is opened.
    const std::vector<Case> cases = {
        {"buy to open onto 3", ENTRUST_BUY, OFFSET_OPEN, COVERED_NO, SIDE_LONG, 3, 2, 5},
        {"buy to open onto 1", ENTRUST_BUY, OFFSET_OPEN, COVERED_NO, SIDE_LONG, 1, 2, 3},
        {"buy to open onto 0", ENTRUST_BUY, OFFSET_OPEN, COVERED_NO, SIDE_LONG, 0, 2, 2},
        {"sell to close the long", ENTRUST_SELL, OFFSET_CLOSE, COVERED_NO, SIDE_LONG, 3, 1, 2},
        {"covered sell to open", ENTRUST_SELL, OFFSET_OPEN, COVERED_YES, SIDE_COVERED, 1, 2, 3},
        {"sell to open, not covered", ENTRUST_SELL, OFFSET_OPEN, COVERED_NO, SIDE_SHORT, 1, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three sides start with the same volume, so a deal that lands on the wrong one shows
        // up in the comparison below.
        std::vector<CPositionDetailPtr> holdings = {held(SIDE_LONG, c.before), held(SIDE_SHORT, c.before),
                                                    held(SIDE_COVERED, c.before)};
        ChangedPositions changed;
        EXPECT_EQ(c.volume, apply(holdings, deal(c.direction, c.offset, c.volume, c.covered), changed));
        for (const CPositionDetailPtr& h : holdings)
            EXPECT_EQ(h->m_eSideFlag == c.side ? c.after : c.before, h->m_nVolume) << "side " << h->m_eSideFlag;
        ASSERT_EQ(1u, changed.size());
        // The second half is a separate copy taken before the deal: it still shows the old volume
        // although the holding itself has moved on.
        EXPECT_EQ(c.before, changed.begin()->second->m_nVolume);
    }
}

TEST_F(OptionDealsTest, AClosingDealWithoutItsHoldingIsRefused) {
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_FATAL);
    ChangedPositions changed;
    // A buy to close needs a short holding and only a long of 4 is there. The deal moves nothing
    // and must not be turned into an opening.
    EXPECT_EQ(0, apply({held(SIDE_LONG, 4)}, deal(ENTRUST_BUY, OFFSET_CLOSE, 1), changed));
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(1, log.count("updatePositionByStkDeal error, SHO, 10000001,entrustNo E7"));
}

// The deals carry the direction and offset of an ordinary buy to open; the entrust type alone
// makes them lock or unlock. Volume passes between the two counts and their sum stays 5,000.
TEST_F(OptionDealsTest, LockAndUnlockMoveTheCoveredStock) {
    boost::shared_ptr<CCoveredStockPosition> covered = boost::make_shared<CCoveredStockPosition>();
    covered->m_accountInfo = m_store->getAccountInfo();
    covered->m_strExchangeID = "SHO";
    covered->m_strInstrumentID = "10000001";
    covered->m_nCanLockVolume = 5000;   // unlocked
    covered->m_nCanUnlockVolume = 0;    // locked
    m_store->setData(covered);
    int published = 0;
    SubRequestPtr sub = m_store->subscribe(CCoveredStockPosition::TYPE_ID, "", [&](const IDataPtr&) { ++published; });

    CDealDetailPtr lock = deal(ENTRUST_BUY, OFFSET_OPEN, 1000);
    lock->m_eEntrustType = ENTRUST_LOCK;
    ChangedPositions changed;
    // The result is 0 although stock was locked, because it counts contract volume moved in
    // holdings and none was.
    EXPECT_EQ(0, apply({}, lock, changed));
    EXPECT_EQ(1000, covered->m_nCanUnlockVolume);
    EXPECT_EQ(4000, covered->m_nCanLockVolume);
    // At least one filing is required; the exact number is left open.
    EXPECT_GE(published, 1);

    CDealDetailPtr unlock = deal(ENTRUST_BUY, OFFSET_OPEN, 400);
    unlock->m_eEntrustType = ENTRUST_UNLOCK;
    EXPECT_EQ(0, apply({}, unlock, changed));
    // Unlocking 400 takes the locked count from 1,000 to 600 and the unlocked one from 4,000 to
    // 4,400.
    EXPECT_EQ(600, covered->m_nCanUnlockVolume);
    EXPECT_EQ(4400, covered->m_nCanLockVolume);
    EXPECT_TRUE(changed.empty());

    // Another code has no record: nothing moves.
    unlock->m_strInstrumentID = "10000002";
    EXPECT_EQ(0, apply({}, unlock, changed));
    EXPECT_EQ(600, covered->m_nCanUnlockVolume);
}

}  // namespace
}  // namespace zavodurez
