// Stock and pledge orders freeze holding volume as they come and give the withdrawn part back
// when they end; structured-fund orders move the trade tables their holdings follow.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "kit/calculator/StockRoadFixture.h"
#include "kit/LogCapture.h"

namespace zavodurez {
namespace {

// Checks how stock, structured-fund and pledge orders move volume between the usable and frozen
// figures of a holding. A test stores holdings, passes an order to stockOrder and reads the
// holding or trade table back from the store. The flag of stockOrder is false when the order comes
// in and true when it ends, and the end works on what the first call froze. Fund and pledge orders
// also depend on look-ups installed beforehand, which lead from the order's code to the sons,
// bonds or rates concerned.
class StockOrders : public testkit::StockRoadFixture {};

TEST_F(StockOrders, SellFreezesAndItsEndGivesTheWithdrawnPartBack) {
    hold("SH", "600000", 5000, 5000);
    COrderDetailPtr sell = order("SH", "600000", OFFSET_CLOSE, 1000);
    stockOrder(sell, false);
    EXPECT_EQ(4000, stored("SH", "600000")->m_nCanUseVolume);
    EXPECT_EQ(1000, stored("SH", "600000")->m_nFrozenVolume);

    // The end gives back only the withdrawn volume, so it is set on the order before the second
    // call: 4000 + 400 usable, 1000 - 400 frozen. The other 600 stay frozen.
    sell->m_dCancelVolume = 400;
    stockOrder(sell, true);
    EXPECT_EQ(4400, stored("SH", "600000")->m_nCanUseVolume);
    EXPECT_EQ(600, stored("SH", "600000")->m_nFrozenVolume);
}

TEST_F(StockOrders, WhichOrdersFreezeWhat) {
    struct Case {
        const char* name;
        const char* market;
        const char* code;
        int offset, entrust;
        const char* frozenCode;  // the holding that freezes 100, or none
    };
    // The holding that freezes need not carry the order's code: buying 131810 freezes 131990. The
    // entrust type matters as much as the side, since a close freezes for financing but not for
    // securities lending.
    const std::vector<Case> cases = {
        {"reverse-repo buy freezes the standard bond", "SZ", "131810", OFFSET_OPEN, ENTRUST_BUY_SELL, "131990"},
        {"a buy of the standard bond itself is a plain buy", "SZ", "131990", OFFSET_OPEN, ENTRUST_BUY_SELL, nullptr},
        {"securities lending sells nothing", "SH", "600000", OFFSET_CLOSE, ENTRUST_SLO, nullptr},
        {"financing sell", "SH", "600000", OFFSET_CLOSE, ENTRUST_FINANCING, "600000"},
        {"an exercise freezes on any side", "SH", "600000", OFFSET_OPEN, ENTRUST_EXERCISE, "600000"},
        {"a plain buy", "SH", "600000", OFFSET_OPEN, ENTRUST_BUY_SELL, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same two untouched holdings; without the clear, volume frozen
        // by one row would carry into the next.
        m_store->clear();
        hold("SH", "600000", 500, 500);
        hold("SZ", "131990", 500, 500);
        stockOrder(order(c.market, c.code, c.offset, 100, 0.0, c.entrust), false);
        // Both holdings are read in every case, so a freeze on the wrong one shows as well as a
        // missing one.
        for (const char* code : {"600000", "131990"}) {
            const std::string market = std::string(code) == "600000" ? "SH" : "SZ";
            // The null test must come first, since a std::string cannot be built from a null
            // pointer.
            const bool frozen = c.frozenCode && std::string(c.frozenCode) == code;
            EXPECT_EQ(frozen ? 400 : 500, stored(market, code)->m_nCanUseVolume) << code;
            EXPECT_EQ(frozen ? 100 : 0, stored(market, code)->m_nFrozenVolume) << code;
        }
    }
}

TEST_F(StockOrders, FractionalWithdrawalsCutTowardZero) {
    hold("SH", "600000", 5000, 5000);
    // 100 entered, 0.5 withdrawn: 99.5 frozen is 99.
    COrderDetailPtr sell = order("SH", "600000", OFFSET_CLOSE, 100, 0.5);
    stockOrder(sell, false);
    // The frozen amount is cut before it is taken off: 5000 - 99 = 4901, where 5000 - 99.5 cut
    // afterwards would give 4900.
    EXPECT_EQ(4901, stored("SH", "600000")->m_nCanUseVolume);
    EXPECT_EQ(99, stored("SH", "600000")->m_nFrozenVolume);
    // Given back: 4901.5 and 98.5, both cut.
    stockOrder(sell, true);
    EXPECT_EQ(4901, stored("SH", "600000")->m_nCanUseVolume);
    // Each figure is cut on its own, so usable and frozen now add up to 4999 and no longer to
    // 5000.
    EXPECT_EQ(98, stored("SH", "600000")->m_nFrozenVolume);
}

TEST_F(StockOrders, AnOrderWithoutHoldingIsLoggedAndChangesNothing) {
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_FATAL);
    COrderDetailPtr sell = order("SH", "600036", OFFSET_CLOSE, 100);
    EXPECT_EQ(0, stockOrder(sell, false));
    EXPECT_EQ(1, log.count("updatePositionByStkOrder error, SH, 600036,entrustNo " + sell->m_strOrderSysID +
                           ", entrustType 48"));
    // A sale that finds no holding must not create one either.
    EXPECT_TRUE(m_store->getVector(CPositionDetail::TYPE_ID).empty());
}

class StructuredFundOrders : public testkit::StockRoadFixture {
protected:
    void SetUp() override {
        StockRoadFixture::SetUp();
        // The key is market and code joined. Any key but the main code's gives an empty pointer,
        // meaning no fund family; with both ratios at 0.5 an order for 100 moves 50 of each son.
        m_store->m_fnStructFundFamily = [](const std::string& key) {
            if (key != "SZ150001") return CStructuredFundInfoPtr();
            CStructuredFundInfoPtr fund = boost::make_shared<CStructuredFundInfo>();
            fund->setSonRatio("150002", 0.5);
            fund->setSonRatio("150003", 0.5);
            return fund;
        };
    }
};

TEST_F(StructuredFundOrders, MergeFreezesTheMainTableAndEachSonsShare) {
    hold("SZ", "150002", 200, 200);
    hold("SZ", "150003", 200, 200);
    // With this price type the side chooses the operation: opening the main code merges the sons
    // into it, closing it splits it into them.
    stockOrder(order("SZ", "150001", OFFSET_OPEN, 100, 0.0, ENTRUST_BUY_SELL, BROKER_PRICE_FUND_MERGE_SPLIT), false);
    // No table was stored beforehand; the order itself creates those of the main code and the
    // sons.
    ASSERT_TRUE(table("SZ", "150001"));
    EXPECT_TRUE(table("SZ", "150001")->m_bIsMainCode);
    EXPECT_EQ(100, table("SZ", "150001")->m_nMergeFrozenVolume);
    for (const char* son : {"150002", "150003"}) {
        SCOPED_TRACE(son);
        ASSERT_TRUE(table("SZ", son));
        EXPECT_FALSE(table("SZ", son)->m_bIsMainCode);
        EXPECT_EQ(50, table("SZ", son)->m_nMergeFrozenVolume);
        // Recomputed from the table: the merge holds 50 of the son.
        EXPECT_EQ(50, stored("SZ", son)->m_nFrozenVolume);
    }
}

TEST_F(StructuredFundOrders, AMergeSonWithoutHoldingIsLoggedAndTheOthersStillMove) {
    hold("SZ", "150003", 200, 200);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    stockOrder(order("SZ", "150001", OFFSET_OPEN, 100, 0.0, ENTRUST_BUY_SELL, BROKER_PRICE_FUND_MERGE_SPLIT), false);
    // The message names the main code of the order, not 150002, the son whose holding is absent.
    EXPECT_EQ(1, log.count("updatePositionFundMergeOrder speCode error, SZ, 150001"));
    EXPECT_FALSE(table("SZ", "150002"));
    EXPECT_EQ(50, table("SZ", "150003")->m_nMergeFrozenVolume);
}

TEST_F(StructuredFundOrders, SplitMovesTablesAndTheMainHoldingOnly) {
    hold("SZ", "150001", 1000, 1000);
    CPositionDetailPtr son = hold("SZ", "150002", 200, 200);
    stockOrder(order("SZ", "150001", OFFSET_CLOSE, 100, 0.0, ENTRUST_BUY_SELL, BROKER_PRICE_FUND_MERGE_SPLIT), false);
    EXPECT_EQ(100, table("SZ", "150001")->m_nSplitFrozenVolume);
    EXPECT_EQ(50, table("SZ", "150002")->m_nSplitFrozenVolume);
    // This son has no holding, yet its table moves and is created: a split does not need the sons
    // to be held, unlike a merge.
    EXPECT_EQ(50, table("SZ", "150003")->m_nSplitFrozenVolume);
    // The main holding follows its table; the son holding is left as it was.
    EXPECT_EQ(100, stored("SZ", "150001")->m_nFrozenVolume);
    EXPECT_EQ(200, stored("SZ", "150002")->m_nCanUseVolume);
    EXPECT_EQ(0, stored("SZ", "150002")->m_nFrozenVolume);
}

TEST_F(StructuredFundOrders, WithoutTheHostsLookUpAMergeChangesNothing) {
    // An empty look-up ends the merge before anything is written, so not even the main code gets a
    // table.
    m_store->m_fnStructFundFamily = nullptr;
    hold("SZ", "150002", 200, 200);
    EXPECT_EQ(0, stockOrder(order("SZ", "150001", OFFSET_OPEN, 100, 0.0, ENTRUST_BUY_SELL, BROKER_PRICE_FUND_MERGE_SPLIT),
                            false));
    EXPECT_FALSE(table("SZ", "150001"));
}

class PledgeOrders : public testkit::StockRoadFixture {};

TEST_F(PledgeOrders, PledgeInFreezesTheBondAndItsEndGivesBack) {
    // The first map leads from the pledge code in the order to the bond that is held, so an order
    // for 090001 freezes 010107. The second holds rates and is not needed for pledging in.
    installPledgeLookups({{"090001", "010107"}}, {});
    hold("SH", "010107", 500, 500);
    COrderDetailPtr in = order("SH", "090001", OFFSET_PLEDGE_IN, 100);
    stockOrder(in, false);
    EXPECT_EQ(400, stored("SH", "010107")->m_nCanUseVolume);
    EXPECT_EQ(100, stored("SH", "010107")->m_nFrozenVolume);
    in->m_dCancelVolume = 30;
    stockOrder(in, true);
    EXPECT_EQ(430, stored("SH", "010107")->m_nCanUseVolume);
    EXPECT_EQ(70, stored("SH", "010107")->m_nFrozenVolume);
}

TEST_F(PledgeOrders, PledgeOutFreezesStandardBondsAtTheRate) {
    struct Case {
        const char* name;
        bool rateKnown;
        double rate;
        int frozen;
    };
    // A missing rate and a rate of 0 are different cases: the first counts as 1 and freezes 10,
    // the second freezes 10 x 0 = 0.
    const std::vector<Case> cases = {
        {"9.5 standard bonds cut to 9", true, 0.95, 9},
        {"no rate: one for one", false, 0.0, 10},
        {"a rate of 0 is used as given", true, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_store->clear();
        std::map<std::string, double> rates;
        // The rate is looked up by market and standard bond code, not by the bond 010107 that the
        // order names.
        if (c.rateKnown) rates["SH888880"] = c.rate;
        installPledgeLookups({}, rates);
        hold("SH", "888880", 500, 500);
        // The callback captures this vector by reference, so it is declared before the
        // subscription handle and outlives it.
        std::vector<int> published;
        SubRequestPtr sub = m_store->subscribe(CPositionDetail::TYPE_ID, "", [&](const IDataPtr&) { published.push_back(1); });
        stockOrder(order("SH", "010107", OFFSET_PLEDGE_OUT, 10), false);
        EXPECT_EQ(500 - c.frozen, stored("SH", "888880")->m_nCanUseVolume);
        EXPECT_EQ(c.frozen, stored("SH", "888880")->m_nFrozenVolume);
        // Written back even when nothing moved.
        EXPECT_FALSE(published.empty());
    }
}

TEST_F(PledgeOrders, ShenzhenPledgeInFindsTheOrdersOwnCode) {
    hold("SZ", "101234", 500, 500);
    // No look-up is installed in this test: the Shenzhen code is used untranslated to find the
    // holding.
    stockOrder(order("SZ", "101234", OFFSET_PLEDGE_IN, 100), false);
    EXPECT_EQ(100, stored("SZ", "101234")->m_nFrozenVolume);
}

TEST_F(PledgeOrders, OtherEntrustTypesAndMissingHoldingsAreLogged) {
    hold("SZ", "101234", 500, 500);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
    // The holding exists, so it is the entrust type alone that stops this order, and the volume
    // stays at 500.
    stockOrder(order("SZ", "101234", OFFSET_PLEDGE_IN, 100, 0.0, ENTRUST_FINANCING), false);
    EXPECT_EQ(1, log.count("entrustType is 54 not ENTRUST_BUY_SELL"));
    EXPECT_EQ(500, stored("SZ", "101234")->m_nCanUseVolume);
    // Here the entrust type is accepted and the search fails instead, as 101299 is not held.
    stockOrder(order("SZ", "101299", OFFSET_PLEDGE_IN, 100), false);
    EXPECT_EQ(1, log.count("updatePositionByStkPledgeOrder error, SZ, 101299"));
}

}  // namespace
}  // namespace zavodurez
