// The day change rolls holdings over at the last settlement with every volume usable, drops
// empty ones and merges a futures trade's pieces; the delivery rebuild makes frozen and on-road
// volume usable again.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/calculator/StockRoadFixture.h"
#include "kit/LogCapture.h"

namespace zavodurez {
namespace {

// Files holdings in a futures store, rolls them to a new date through the position engine and
// reads them back from the store. The roll returns the settlement result and hands the profit of
// dropped holdings out separately, so the tests check both numbers beside the records. Futures
// tests work on m_futures, which carries its own contract and settlement price, while stock and
// delivery tests use the store of the base fixture. Records are changed through the pointers the
// helpers return, and this works only because the store keeps the same objects.
class DayChange : public testkit::StockRoadFixture {
protected:
    void SetUp() override {
        StockRoadFixture::SetUp();
        m_futures = startedStore(BROKER_TYPE_FUTURE, "day-futures");
        // The settlement of 4010 and the multiplier 10 must be on file before a roll. Against the
        // opening price of 4000 used below, one long lot then gains (4010 - 4000) * 10 = 100.
        m_futures->setData(testkit::makeFeeWithRates(m_futures->getAccountInfo(),
                                                     testkit::makeContract("SHFE", "rb2605", 10, 0.0, 0.0, 4010.0)));
    }
    // The default opening date lies one day before the date the tests roll to, so such a holding
    // turns into yesterday's. Pass the roll date itself to get one that stays today's.
    CPositionDetailPtr futuresHolding(const std::string& code, int direction, int volume, const std::string& tradeId,
                                      const std::string& openDate = "20260105") {
        CPositionDetailPtr h = testkit::makePosition(m_futures->getAccountInfo(), "SHFE", code, volume, 0, direction);
        h->m_strTradeID = tradeId;
        h->m_strOpenDate = openDate;
        h->m_dOpenPrice = 4000.0;
        // Both costs include the multiplier: 3 lots give 3 * 4000 * 10 = 120000, the base the
        // settlement result is measured from.
        h->m_dOpenCost = volume * 4000.0 * 10;
        h->m_dPositionCost = volume * 4000.0 * 10;
        h->m_dCloseAmount = 0.0;
        h->m_dPositionProfit = 0.0;
        m_futures->setData(h);
        return h;
    }
    // The day change as the sub-account runs it: under the lock, over the store's live map.
    double roll(const CAccountDataPtr& store, const std::string& date, double& removed) {
        CAccountData::Lock lock(store);
        // The live records refer into the store's own map, so the lock is declared first and,
        // being destroyed last, outlives them.
        CAccountData::LiveRecords live = store->getMapDataRef(CPositionDetail::TYPE_ID);
        return m_positions->calcPositionForDateChange(*live, date, removed, store);
    }
    // Returns a vector of its own, so a caller may remove records from the store while looping
    // over it. The tests count on the store's key order here, with rb2605 ahead of rb2610.
    std::vector<CPositionDetailPtr> futuresHoldings() {
        std::vector<CPositionDetailPtr> out;
        for (const IDataPtr& r : m_futures->getVector(CPositionDetail::TYPE_ID))
            out.push_back(boost::dynamic_pointer_cast<CPositionDetail>(r));
        return out;
    }
    CAccountDataPtr m_futures;
};

TEST_F(DayChange, TheSettlementResultFollowsTheSide) {
    for (int direction : {ENTRUST_BUY, ENTRUST_SELL}) {
        SCOPED_TRACE(direction);
        // Both passes share one store; a holding left from the buy pass would add its 300 to the
        // sell pass.
        for (const CPositionDetailPtr& h : futuresHoldings()) m_futures->removeData(h);
        futuresHolding("rb2605", direction, 3, "T1");
        double removed = 0.0;
        // 3 lots * 10 points * multiplier 10 = 300, a gain for the long side and the same loss for
        // the short.
        EXPECT_DOUBLE_EQ(direction == ENTRUST_BUY ? 300.0 : -300.0, roll(m_futures, "20260106", removed));
        CPositionDetailPtr h = futuresHoldings().front();
        // The cost moves from 120000 to 120300, so the next day's result starts from this
        // settlement and not from the opening price.
        EXPECT_DOUBLE_EQ(3 * 4010.0 * 10, h->m_dPositionCost);
        EXPECT_DOUBLE_EQ(4010.0, h->m_dLastPrice);
        EXPECT_EQ("20260106", h->m_strTradingDay);
        EXPECT_EQ(3, h->m_nCanUseVolume);
        EXPECT_EQ(3, h->m_nYesterdayVolume);
        EXPECT_FALSE(h->m_bIsToday);
    }
}

TEST_F(DayChange, EmptyHoldingsGoWithTheirProfit) {
    CPositionDetailPtr empty = futuresHolding("rb2605", ENTRUST_BUY, 0, "T9");
    // Set after the holding was filed; the roll has to find this profit on the stored record when
    // it drops it.
    empty->m_dPositionProfit = 120.0;
    futuresHolding("rb2605", ENTRUST_BUY, 1, "T1", "20260106");
    double removed = 0.0;
    roll(m_futures, "20260106", removed);
    EXPECT_DOUBLE_EQ(120.0, removed);
    // A fatal check, because front() on an empty vector would be undefined.
    ASSERT_EQ(1u, futuresHoldings().size());
    // Opened on the new day: still today's.
    EXPECT_TRUE(futuresHoldings().front()->m_bIsToday);
}

TEST_F(DayChange, PiecesOfOneTradeMergeUnderTheBareId) {
    futuresHolding("rb2605", ENTRUST_BUY, 2, "T1_1");
    futuresHolding("rb2605", ENTRUST_BUY, 3, "T1_2");
    // Another instrument under the same trade id stays apart.
    m_futures->setData(testkit::makeFeeWithRates(m_futures->getAccountInfo(),
                                                 testkit::makeContract("SHFE", "rb2610", 10, 0.0, 0.0, 4010.0)));
    // T1_3 also loses its suffix, but with another instrument it must not be added to the 2 + 3
    // lots of rb2605.
    futuresHolding("rb2610", ENTRUST_BUY, 4, "T1_3");
    double removed = 0.0;
    roll(m_futures, "20260106", removed);
    std::vector<CPositionDetailPtr> held = futuresHoldings();
    ASSERT_EQ(2u, held.size());
    EXPECT_EQ("rb2605", held[0]->m_strInstrumentID);
    EXPECT_EQ("T1", held[0]->m_strTradeID);
    EXPECT_EQ(5, held[0]->m_nVolume);
    EXPECT_EQ(5, held[0]->m_nCanUseVolume);
    EXPECT_EQ("T1", held[1]->m_strTradeID);
    EXPECT_EQ(4, held[1]->m_nVolume);
}

// The map is worked in place: every holding ends filed under its own key, the bare trade id in it.
TEST_F(DayChange, EveryHoldingEndsUnderItsOwnKey) {
    struct Row {
        const char* tradeId;
        int volume;
    };
    // The rows cover the forms a trade id can take: two pieces, a lone piece, a plain id, a
    // leading underscore that goes although nothing stands before it, and a whole trade that meets
    // its own piece, 6 + 7 = 13.
    const Row rows[] = {{"T1_1", 2}, {"T1_2", 3}, {"T2_1", 1}, {"T3", 4}, {"_T4", 5}, {"T5", 6}, {"T5_9", 7}};
    for (const Row& row : rows) futuresHolding("rb2605", ENTRUST_BUY, row.volume, row.tradeId);
    double removed = 0.0;
    roll(m_futures, "20260106", removed);
    struct Want {
        const char* tradeId;
        int volume;
    };
    // Listed in the order the map is walked, since the loop pairs the entries by position.
    const Want wants[] = {{"T1", 5}, {"T2", 1}, {"T3", 4}, {"T4", 5}, {"T5", 13}};
    // roll() gave up its lock on return, so reading the live map needs a new one.
    CAccountData::Lock lock(m_futures);
    CAccountData::LiveRecords live = m_futures->getMapDataRef(CPositionDetail::TYPE_ID);
    // Stops here on a wrong count, which keeps wants[i] within the array.
    ASSERT_EQ(sizeof wants / sizeof wants[0], live->size());
    size_t i = 0;
    for (const auto& entry : *live) {
        const CPositionDetail& h = dynamic_cast<const CPositionDetail&>(*entry.second);
        SCOPED_TRACE(wants[i].tradeId);
        // Changing a trade id changes the key computed from the record; an entry left under its
        // old key shows up here.
        EXPECT_EQ(h.getKey(), entry.first);
        EXPECT_EQ(wants[i].tradeId, h.m_strTradeID);
        EXPECT_EQ(wants[i].volume, h.m_nVolume);
        EXPECT_EQ(wants[i].volume, h.m_nCanUseVolume);
        EXPECT_EQ(wants[i].volume, h.m_nYesterdayVolume);
        ++i;
    }
}

TEST_F(DayChange, StockHoldingsStayTodaysAndAMissingInstrumentCountsByItsCost) {
    CPositionDetailPtr h = hold("SH", "600000", 1000, 0, 0);
    h->m_nOnRoadVolume = 1000;
    h->m_dOpenPrice = 0.0;
    h->m_dOpenCost = 10000.0;
    h->m_dInstrumentValue = 10500.0;
    // With no position cost to subtract, the whole value of 1000 * 10.5 = 10500 comes out as the
    // result.
    h->m_dPositionCost = 0.0;
    h->m_dPreSettlementPrice = 10.5;
    // Set to false so that the check for true proves the roll sets the flag.
    h->m_bIsToday = false;
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    double removed = 0.0;
    // No instrument and no settlement: the holding's own price at multiplier 1.
    EXPECT_DOUBLE_EQ(10500.0, roll(m_store, "20260106", removed));
    EXPECT_EQ(1, log.count("can not find instrument"));
    EXPECT_TRUE(h->m_bIsToday);
    EXPECT_EQ(1000, h->m_nCanUseVolume);
    EXPECT_EQ(0, h->m_nOnRoadVolume);
    // Profit is measured against the opening cost: 10500 - 10000 = 500, and 500 / 10000 gives the
    // rate 0.05.
    EXPECT_DOUBLE_EQ(500.0, h->m_dPositionProfit);
    EXPECT_DOUBLE_EQ(0.05, h->m_dProfitRate);
}

TEST_F(DayChange, DeliveryMakesFrozenAndOnRoadVolumeUsable) {
    struct Case {
        int onRoad;
        int canUse;
        bool warned;
    };
    // Usable, frozen and on-road volume are summed: 600 + 100 + 300 = 1000 matches the holding,
    // while 600 + 100 + 200 = 900 falls short. The shortfall is logged and the usable volume stays
    // at 900, not raised to 1000.
    for (const Case& c : std::vector<Case>{{300, 1000, false}, {200, 900, true}}) {
        SCOPED_TRACE(c.onRoad);
        CPositionDetailPtr h = hold("SH", "600000", 1000, 600, 100);
        h->m_nOnRoadVolume = c.onRoad;
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
        m_real->updatePositionByDelivery(m_store);
        CPositionDetailPtr after = stored("SH", "600000");
        EXPECT_EQ(c.canUse, after->m_nCanUseVolume);
        EXPECT_EQ(0, after->m_nFrozenVolume);
        EXPECT_EQ(0, after->m_nOnRoadVolume);
        // Yesterday's volume follows the full holding even when the usable volume falls short of
        // it.
        EXPECT_EQ(1000, after->m_nYesterdayVolume);
        EXPECT_EQ(c.warned ? 1 : 0, log.count("positiondetail canuse != vol SH 600000 account road"));
    }
}

}  // namespace
}  // namespace zavodurez
