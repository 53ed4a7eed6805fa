// A holding's usable and structured-fund volumes from its trade table.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "recstore/records/CPositionTradeTable.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace {

// The case table fills these by position, and since all are plain ints the compiler would not
// notice a changed order: a new counter goes at the end, or every case needs rewriting.
struct Counters {
    int init, merged, mergeFrozen, split, splitFrozen, sold, sellFrozen, bought, extra;
};

// Sets the last two counters to 0 as well, so that nothing in a table made here is left unset; the
// test of unset counters therefore builds its table by hand.
CPositionTradeTablePtr tableOf(bool mainCode, const Counters& c) {
    CPositionTradeTablePtr t = boost::make_shared<CPositionTradeTable>();
    t->m_bIsMainCode = mainCode;
    t->m_nInitCanUseVolume = c.init;
    t->m_nMergeVolume = c.merged;
    t->m_nMergeFrozenVolume = c.mergeFrozen;
    t->m_nSplitVolume = c.split;
    t->m_nSplitFrozenVolume = c.splitFrozen;
    t->m_nSellVolume = c.sold;
    t->m_nSellFrozenVolume = c.sellFrozen;
    t->m_nBuyVolume = c.bought;
    t->m_nExtraVolume = c.extra;
    t->m_nTypeOFrozenVolume = 0;
    t->m_nBuyOrderVolume = 0;
    return t;
}

// Platform 10009 handles structured funds by kind 2; every other platform by the default kind 1.
class PositionTradeTable : public ::testing::Test {
protected:
    // Each entry of the platform list pairs a platform with its kind, so 10009:2 gives 10009 kind
    // 2, and 10001, which is not listed, falls back to the default.
    void SetUp() override {
        ConfigCollector::instance()->readConfig(
            "[STRUCTEFUNDSET]\nstructefundplatformsMcmh=10009:2\nstructefundCalcusevol=7:1\n");
    }
    // The collector is one instance for the whole process, so the settings are replaced after each
    // test to keep them from reaching others.
    void TearDown() override { ConfigCollector::instance()->readConfig(""); }
};

// A son's can-use volume is 1000 - 300 - 200 - 100 = 400, and its fund volume adds the 50 bought
// where buys count. A main code gains by merging and loses by splitting: 1000 + 500 - 200 = 1300.
// Its fund volume leaves the merged 500 out: 1000 - 200 + 50 + 30 = 880 in Shenzhen, and 1000 -
// 200 - 100 + 50 = 750 in Shanghai, without the extra 30.
TEST_F(PositionTradeTable, VolumesFollowTheDaysCounters) {
    struct Case {
        const char* name;
        const char* market;
        int platform;
        bool mainCode;
        Counters counters;
        int canUse, frozen, onRoad, structFund, structFund2;
    };
    const int keep = 77;  // the holding's can-use volume before, and its second fund volume
    const std::vector<Case> cases = {
        {"son, Shanghai: buys count", "SH", 10009, false, {1000, 300, 200, 0, 0, 100, 0, 50, 0}, 400, 200, 50, 450, keep},
        {"son, kind 1: buys count", "SZ", 10001, false, {1000, 300, 200, 0, 0, 100, 0, 50, 0}, 400, 200, 50, 450, keep},
        {"son, kind 2: buys do not", "SZ", 10009, false, {1000, 300, 200, 0, 0, 100, 0, 50, 0}, 400, 200, 50, 400, keep},
        {"main code in Shenzhen", "SZ", 10001, true, {1000, 500, 0, 200, 0, 0, 0, 50, 30}, 1300, 0, 50, 880, keep},
        {"main code in Shanghai", "SH", 10001, true, {1000, 500, 0, 200, 100, 0, 0, 50, 30}, 1200, 100, 50, 750, 750},
        {"can-use never below 0", "SZ", 10009, false, {0, 500, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, -500, keep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PositionCalculator engine;
        CPositionDetailPtr h = testkit::makePosition(testkit::makeAccountInfo(BROKER_TYPE_STOCK, "t", c.platform), c.market,
                                                     "150001", 1000);
        h->m_nCanUseVolume = keep;
        // No computed result equals 77, so finding it afterwards proves the field was left alone.
        // Only the main code in Shanghai writes the second fund volume.
        h->m_nStructFundVolume2 = keep;
        engine.updatePositionByPosTable(h, tableOf(c.mainCode, c.counters));
        EXPECT_EQ(c.canUse, h->m_nCanUseVolume);
        EXPECT_EQ(c.frozen, h->m_nFrozenVolume);
        EXPECT_EQ(c.onRoad, h->m_nOnRoadVolume);
        EXPECT_EQ(c.structFund, h->m_nStructFundVolume);
        EXPECT_EQ(c.structFund2, h->m_nStructFundVolume2);
        // The table moves volume between usable, frozen and on the road; the holding's total must
        // stay as it was.
        EXPECT_EQ(1000, h->m_nVolume);
    }
}

// The 600 has to come through unchanged, so an unset counter may neither add to nor take from it.
TEST_F(PositionTradeTable, CountersASuppliedTableLeavesUnsetCountAsNothing) {
    PositionCalculator engine;
    CPositionDetailPtr h = testkit::makePosition(testkit::makeAccountInfo(BROKER_TYPE_STOCK, "t"), "SZ", "150001", 1000);
    CPositionTradeTablePtr t = boost::make_shared<CPositionTradeTable>();
    t->m_bIsMainCode = false;
    t->m_nInitCanUseVolume = 600;  // every other counter unset
    engine.updatePositionByPosTable(h, t);
    EXPECT_EQ(600, h->m_nCanUseVolume);
    EXPECT_EQ(0, h->m_nFrozenVolume);
    EXPECT_EQ(0, h->m_nOnRoadVolume);
}

// Either pointer may be null. The first call must leave the holding's 5 as it is; the second has
// no holding to write to and only has to return.
TEST_F(PositionTradeTable, NothingWithoutHoldingOrTable) {
    PositionCalculator engine;
    CPositionDetailPtr h = testkit::makePosition(testkit::makeAccountInfo(BROKER_TYPE_STOCK, "t"), "SZ", "150001", 1000);
    h->m_nCanUseVolume = 5;
    engine.updatePositionByPosTable(h, CPositionTradeTablePtr());
    engine.updatePositionByPosTable(CPositionDetailPtr(), tableOf(false, {1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(5, h->m_nCanUseVolume);
}

}  // namespace
}  // namespace zavodurez
