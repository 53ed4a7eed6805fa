// Opening deals: the new holding's usable volume, cost and prices by account kind, the
// structured-fund merge on the sons and the graded-fund buy in the trade table.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/LogCapture.h"
#include "recstore/RecordConstants.h"
#include "recstore/records/CPositionTradeTable.h"
#include "recstore/records/CStructuredFundInfo.h"

namespace zavodurez {
namespace {

using testkit::makeDeal;
using testkit::makePosition;
// Each entry pairs a holding after the deal with its state before it; the second half is null when
// the deal created the holding.
typedef PositionCalculator::ChangedPositions ChangedPositions;

// The tests call the position calculator directly with hand-built deals, fees and quotes, so each
// figure can be traced to one deal. Only the fund tests also read records back from the store,
// because the trade tables and the sons' holdings live there.
class OpeningDealsTest : public testkit::CalculatorFixture {
protected:
    CAccountDataPtr store(int kind, const std::string& id) {
        CAccountDataPtr s = makeStore(kind, id);
        // The same day as the trade date buy() puts on its deals, so the holdings here are opened
        // on the store's current day.
        s->setTradeDate("20260105");
        return s;
    }
    // Builds an opening deal from its total amount rather than its price, since the cost checks
    // start from the amount.
    static CDealDetailPtr buy(const CAccountDataPtr& s, const std::string& market, const std::string& code, int volume,
                              double amount, int priceType = BROKER_PRICE_LIMIT) {
        CDealDetailPtr d = makeDeal(s->getAccountInfo(), "D1", "S1", volume, market, code);
        d->m_nOffsetFlag = OFFSET_OPEN;
        d->m_nHedgeFlag = HEDGE_SPECULATION;
        d->m_eBrokerPriceType = priceType;
        d->m_strTradeDate = "20260105";
        // The price follows from the amount, 10,000 over 1,000 giving 10.0; a deal of no volume
        // gets 0.0 instead of a division by zero.
        d->m_dPrice = volume ? amount / volume : 0.0;
        d->m_dTradeAmount = amount;
        return d;
    }
    // The one holding the deal opened.
    CPositionDetailPtr open(const CDealDetailPtr& deal, const CInstrumentFeePtr& fee,
                            const CPriceDataPtr& price = CPriceDataPtr()) {
        // The map starts empty, so the one entry expected below can only come from this deal.
        ChangedPositions changed;
        // The result is the volume the deal moved, here all of it. These checks are EXPECT and not
        // ASSERT because a fatal gtest assertion cannot stand in a function that returns a value.
        EXPECT_EQ(deal->m_nVolume, m_positions.updatePositionByOpenDeal(deal, PositionCalculator::CalcInfoPtr(), price, fee, changed));
        EXPECT_EQ(1u, changed.size());
        // Without this return, begin() on an empty map would be dereferenced; callers therefore
        // assert the returned pointer before they use it.
        if (changed.empty()) return CPositionDetailPtr();
        EXPECT_FALSE(changed.begin()->second) << "a new holding has no state before the deal";
        return changed.begin()->first;
    }
    // Every count starts at 0, so what a test reads afterwards is exactly what the deal added or
    // took, negative figures included.
    static CPositionTradeTablePtr table(const std::string& market, const std::string& code, bool mainCode) {
        CPositionTradeTablePtr t = boost::make_shared<CPositionTradeTable>();
        t->m_strKey = CPositionTradeTable::genKey(market, code);
        t->m_bIsMainCode = mainCode;
        t->m_nInitCanUseVolume = t->m_nTypeOFrozenVolume = t->m_nExtraVolume = t->m_nBuyOrderVolume = 0;
        t->m_nSellFrozenVolume = t->m_nSplitFrozenVolume = t->m_nMergeFrozenVolume = t->m_nBuyVolume = 0;
        t->m_nSellVolume = t->m_nSplitVolume = t->m_nMergeVolume = 0;
        return t;
    }
    // Every son gets the ratio 0.5, so a merge of 1,000 takes 500 from each of them.
    static boost::shared_ptr<CStructuredFundInfo> fund(const std::vector<std::string>& sons) {
        boost::shared_ptr<CStructuredFundInfo> f = boost::make_shared<CStructuredFundInfo>();
        for (const std::string& son : sons) f->setSonRatio(son, 0.5);
        return f;
    }

    PositionCalculator m_positions;
};

TEST_F(OpeningDealsTest, AStockBuyCostsItsAmountAndCommission) {
    CAccountDataPtr s = store(BROKER_TYPE_STOCK, "open-cost");
    // Commission is 10,000 x 0.0005 = 5, so the cost is 10,005 and the open price 10,005 / 1,000 =
    // 10.005, above the deal price of 10.0.
    CPositionDetailPtr h = open(buy(s, "SH", "600000", 1000, 10000.0), stockFee(s->getAccountInfo(), "SH", "600000", 0.0005));
    ASSERT_TRUE(h);
    EXPECT_DOUBLE_EQ(10005.0, h->m_dOpenCost);
    EXPECT_DOUBLE_EQ(10.005, h->m_dOpenPrice);
    // The funds count a stock holding's cost as the money it holds.
    EXPECT_DOUBLE_EQ(10005.0, h->m_dPositionCost);
    EXPECT_EQ(1000, h->m_nVolume);
    EXPECT_EQ("20260105", h->m_strOpenDate);
}

// The bought volume lands whole in one of two places: usable at once, or on the road until it may
// be sold. Nothing is split between them and nothing is frozen.
TEST_F(OpeningDealsTest, ANewHoldingIsUsableOnlyWhereTheCodeMaySellTheSameDay) {
    struct Case {
        int kind;
        const char* market;
        const char* code;
        int canUse;
        int onRoad;
    };
    // The account kind alone does not decide: SH 600000 and SH 511010 are both bought in a stock
    // account, yet only the second is usable at once.
    const std::vector<Case> cases = {
        {BROKER_TYPE_STOCK, "SH", "600000", 0, 300},  {BROKER_TYPE_CREDIT, "SZ", "000001", 0, 300},
        {BROKER_TYPE_STOCK, "SH", "511010", 300, 0},  {BROKER_TYPE_STOCK, "SH", "588000", 300, 0},
        {BROKER_TYPE_NEEQ, "SZ", "030001", 300, 0},   {BROKER_TYPE_HGT, "HGT", "00700", 300, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.market) + c.code);
        // The counter gives each case a store id of its own.
        CAccountDataPtr s = store(c.kind, "open-usable-" + std::to_string(n++));
        CPositionDetailPtr h = open(buy(s, c.market, c.code, 300, 3000.0), stockFee(s->getAccountInfo(), c.market, c.code));
        ASSERT_TRUE(h);
        EXPECT_EQ(c.canUse, h->m_nCanUseVolume);
        EXPECT_EQ(c.onRoad, h->m_nOnRoadVolume);
        EXPECT_EQ(0, h->m_nFrozenVolume);
    }
}

TEST_F(OpeningDealsTest, ADealOfNoVolumeOpensNothing) {
    CAccountDataPtr s = store(BROKER_TYPE_STOCK, "open-none");
    ChangedPositions changed;
    // Called without open(), which insists on exactly one changed holding; here both the result
    // and the map must show that nothing happened.
    EXPECT_EQ(0, m_positions.updatePositionByOpenDeal(buy(s, "SH", "600000", 0, 0.0), PositionCalculator::CalcInfoPtr(), CPriceDataPtr(),
                                                      stockFee(s->getAccountInfo(), "SH", "600000"), changed));
    EXPECT_TRUE(changed.empty());
}

TEST_F(OpeningDealsTest, AFuturesHoldingKeepsTheDealPriceAndTakesUsableQuotePrices) {
    struct Case {
        const char* name;
        bool quoted;
        double last;
        double expectedLast;
    };
    // The last price starts as the deal price of 100 and is replaced only by a quote that is set
    // and above zero in these cases; an unset or zero price must not wipe it out.
    const std::vector<Case> cases = {
        {"no quote", false, 0.0, 100.0},
        {"a quote", true, 101.0, 101.0},
        {"an unset last price", true, INVALID_DOUBLE, 100.0},
        {"a zero last price", true, 0.0, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr s = store(BROKER_TYPE_FUTURE, std::string("open-futures-") + c.name);
        // An amount of 200 over 2 contracts makes a deal price of 100; the contract multiple of
        // 300 does not enter the open price.
        CDealDetailPtr deal = buy(s, "CFFEX", "IF2601", 2, 200.0);
        CInstrumentFeePtr fee = testkit::makeFeeWithRates(s->getAccountInfo(), testkit::makeContract("CFFEX", "IF2601", 300));
        CPositionDetailPtr h = open(deal, fee, c.quoted ? testkit::makePrice("CFFEX", "IF2601", c.last) : CPriceDataPtr());
        ASSERT_TRUE(h);
        EXPECT_DOUBLE_EQ(100.0, h->m_dOpenPrice);
        EXPECT_DOUBLE_EQ(c.expectedLast, h->m_dLastPrice);
        EXPECT_EQ("D1", h->m_strTradeID);
    }
}

// Merging 1,000 of the fund consumes 1,000 x 0.5 = 500 of each son. The three sons cover a holding
// with a trade table, a holding without one, and no holding at all, which must not stop the merge.
TEST_F(OpeningDealsTest, AMergeTakesFromEachSonByItsRatio) {
    CAccountDataPtr s = store(BROKER_TYPE_STOCK, "open-merge");
    const CAccountInfoPtr account = s->getAccountInfo();
    CPositionTradeTablePtr fundTable = table("SZ", "161001", true);
    s->updateData(fundTable, false);
    std::vector<CPositionDetailPtr> sons;
    for (const char* code : {"150001", "150002"}) {
        CPositionDetailPtr son = makePosition(account, "SZ", code, 2000);
        // Frozen volume of 600 leaves 100 once a merge of 500 is taken from it.
        son->m_nFrozenVolume = 600;
        son->m_dOpenPrice = 1.0;
        son->m_dLastPrice = 1.5;
        s->setData(son);
        sons.push_back(son);
    }
    // Only the first son has a trade table; the third has no holding.
    s->updateData(table("SZ", "150001", false), false);
    s->m_fnStructFundFamily = [](const std::string&) { return fund({"150001", "150002", "150003"}); };
    int published = 0;
    // Subscribed after the sons are filed, so the count covers only what the merge itself
    // publishes.
    SubRequestPtr sub = s->subscribe(CPositionDetail::TYPE_ID, "", [&](const IDataPtr&) { ++published; });
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
    // The price type marks this deal as a merge; the other opening deals here use the limit price
    // type and leave the sons alone.
    CPositionDetailPtr h = open(buy(s, "SZ", "161001", 1000, 1000.0, BROKER_PRICE_FUND_MERGE_SPLIT),
                                stockFee(account, "SZ", "161001"));
    ASSERT_TRUE(h);
    EXPECT_EQ(1000, fundTable->m_nMergeVolume);
    // The merge moves volume from frozen to merged. Nothing was frozen in the table beforehand, so
    // the frozen count ends below zero at -1,000.
    EXPECT_EQ(-1000, fundTable->m_nMergeFrozenVolume);
    for (const CPositionDetailPtr& son : sons) {
        SCOPED_TRACE(son->m_strInstrumentID);
        // Each son falls from 2,000 to 1,500 and is valued again: cost 1,500 x 1.0, market value
        // 1,500 x 1.5 = 2,250, profit the difference of 750.
        EXPECT_EQ(1500, son->m_nVolume);
        EXPECT_DOUBLE_EQ(1500.0, son->m_dOpenCost);
        EXPECT_DOUBLE_EQ(2250.0, son->m_dMarketValue);
        EXPECT_DOUBLE_EQ(750.0, son->m_dPositionProfit);
    }
    CPositionTradeTablePtr sonTable = s->getPositionTradeTable(CPositionTradeTable::genKey("SZ", "150001"));
    EXPECT_EQ(500, sonTable->m_nMergeVolume);
    EXPECT_EQ(-500, sonTable->m_nMergeFrozenVolume);
    EXPECT_EQ(100, sons[1]->m_nFrozenVolume) << "without a table the son's own frozen volume falls";
    EXPECT_EQ(1, published) << "only the son with a table is filed again";
    EXPECT_EQ(1, log.count("finds no holding of son 150003"));
}

// No trade table is filed beforehand, so finding one after the deal shows that the deal made it. A
// missing family look-up must not prevent that.
TEST_F(OpeningDealsTest, AGradedFundBuyCountsInItsTradeTable) {
    struct Case {
        const char* name;
        std::vector<std::string> sons;  // of the host's fund; none: no look-up installed
        bool lookUp;
        bool mainCode;
    };
    const std::vector<Case> cases = {
        {"no look-up", {}, false, false},
        {"one son", {"150002"}, true, false},
        {"two sons", {"150002", "150003"}, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr s = store(BROKER_TYPE_STOCK, "open-graded-" + std::to_string(n++));
        const std::vector<std::string> sons = c.sons;
        // The lambda keeps its own copy of the list, so the look-up does not depend on the loop's
        // case variable.
        if (c.lookUp) s->m_fnStructFundFamily = [sons](const std::string&) { return fund(sons); };
        CPositionDetailPtr h = open(buy(s, "SZ", "150001", 300, 300.0), stockFee(s->getAccountInfo(), "SZ", "150001"));
        CPositionTradeTablePtr made = s->getPositionTradeTable(CPositionTradeTable::genKey("SZ", "150001"));
        ASSERT_TRUE(made);
        EXPECT_EQ(300, made->m_nBuyVolume);
        // The new table is marked as main code only in the case with two sons; one son, or no
        // look-up, leaves the mark off.
        EXPECT_EQ(c.mainCode, made->m_bIsMainCode);
        ASSERT_TRUE(h);
        EXPECT_EQ(300, h->m_nOnRoadVolume);
        EXPECT_EQ(0, h->m_nCanUseVolume);
    }
}

}  // namespace
}  // namespace zavodurez
