// Deal statistics folded from deals.
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "recstore/records/CDealStatics.h"
#include "kit/store/StoreFixture.h"

namespace zavodurez {
namespace {

// Folds deals into statistics entries, through a map the test holds or through an account store.
// Repeated calls on one map keep adding to its entries, while rebuilding a store starts over.
class DealStaticsFoldTest : public testkit::StoreFixture {
protected:
    // Price and amount are separate arguments, so a test can make them disagree and show which one
    // an average is built from.
    CDealDetailPtr deal(const CAccountInfoPtr& account, const std::string& tradeId, int volume, double price,
                        double amount, int direction = ENTRUST_BUY) {
        CDealDetailPtr d = testkit::makeDeal(account, tradeId, "E" + tradeId, volume, "CFFEX", "IF2606");
        d->m_dPrice = price;
        d->m_dTradeAmount = amount;
        d->m_dComssion = 1.5;
        d->m_nDirection = direction;
        d->m_nOffsetFlag = OFFSET_OPEN;
        d->m_nHedgeFlag = HEDGE_SPECULATION;
        return d;
    }
    // Returns null unless the map holds exactly one entry and it is a statistics record, so one
    // ASSERT_TRUE covers both the count and the type.
    static CDealStaticsPtr only(const std::map<std::string, IDataPtr>& statics) {
        return statics.size() == 1 ? boost::dynamic_pointer_cast<CDealStatics>(statics.begin()->second)
                                   : CDealStaticsPtr();
    }
};

// The first deal's average is its price, 2005, although its amount would give 1200000 / (2 * 300)
// = 2000. From the second deal on, the average is total amount over total volume times multiple:
// 2412000 / (4 * 300) = 2010.
TEST_F(DealStaticsFoldTest, FuturesAverageDividesByTheVolumeMultiple) {
    CInstrumentDetailPtr instrument = testkit::makeInstrument("CFFEX", "IF2606");
    instrument->m_nVolumeMultiple = 300;
    m_dataCenter->setInstrumentDetail({"CFFEX"}, {instrument});
    CAccountInfoPtr account = testkit::makeAccountInfo(BROKER_TYPE_FUTURE, "stat-fut");
    std::map<std::string, IDataPtr> statics;
    DataHelper::tryDealDetailtoDealStatic(statics, {deal(account, "T1", 2, 2005.0, 1200000)});
    ASSERT_TRUE(only(statics));
    EXPECT_DOUBLE_EQ(2005.0, only(statics)->m_dAveragePrice);  // the first deal's own price
    DataHelper::tryDealDetailtoDealStatic(statics, {deal(account, "T2", 2, 2020.0, 1212000)});
    CDealStaticsPtr s = only(statics);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(2010.0, s->m_dAveragePrice);
    EXPECT_EQ(4, s->m_nVolume);
    EXPECT_EQ(2, s->m_nDealCount);
    EXPECT_DOUBLE_EQ(3.0, s->m_dCommission);
    EXPECT_DOUBLE_EQ(2412000.0, s->m_dTradeAmount);
    m_dataCenter->setInstrumentDetail({"CFFEX"}, {});
}

// XX9999 is not registered in the data centre, so the multiple counts as 1 and the average is (100
// + 400) / (2 + 3) = 100, far from the deal price of 1.
TEST_F(DealStaticsFoldTest, UnknownInstrumentDividesByTheVolumeAlone) {
    CAccountInfoPtr account = testkit::makeAccountInfo(BROKER_TYPE_FUTURE, "stat-unknown");
    std::map<std::string, IDataPtr> statics;
    CDealDetailPtr a = deal(account, "T1", 2, 1.0, 100), b = deal(account, "T2", 3, 1.0, 400);
    a->m_strInstrumentID = b->m_strInstrumentID = "XX9999";
    // The instrument record in the list is not a deal: it is passed over, adds no entry and does
    // not serve as the source of a multiple.
    DataHelper::tryDealDetailtoDealStatic(statics, {a, b, testkit::makeInstrument("CFFEX", "XX9999")});
    ASSERT_TRUE(only(statics));
    EXPECT_DOUBLE_EQ(100.0, only(statics)->m_dAveragePrice);
}

// Each of the other three deals differs from T1 in a single flag and still gets its own entry, so
// direction, offset and hedge flag are all part of the key. The key ends in these flags as
// numbers, joined by four underscores.
TEST_F(DealStaticsFoldTest, SidesOffsetsAndHedgeFlagsAreKeptApart) {
    CAccountInfoPtr account = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "stat-keys");
    CDealDetailPtr sell = deal(account, "T2", 1, 1, 1, ENTRUST_SELL);
    CDealDetailPtr close = deal(account, "T3", 1, 1, 1);
    close->m_nOffsetFlag = OFFSET_CLOSE;
    CDealDetailPtr hedge = deal(account, "T4", 1, 1, 1);
    hedge->m_nHedgeFlag = HEDGE_HEDGE;
    std::map<std::string, IDataPtr> statics;
    DataHelper::tryDealDetailtoDealStatic(statics, {deal(account, "T1", 1, 1, 1), sell, close, hedge});
    EXPECT_EQ(4u, statics.size());
    EXPECT_EQ(1u, statics.count(account->getKey() + "____CFFEX____IF2606____48____48____49"));
}

TEST_F(DealStaticsFoldTest, RebuildingAnAccountTwiceGivesTheSameStatistics) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "stat-store");
    store->setData(deal(store->getAccountInfo(), "T1", 100, 10.0, 1000));
    store->setData(deal(store->getAccountInfo(), "T2", 300, 12.0, 3600));
    // The second pass must replace the first result; adding to it would give a volume of 800. The
    // average is (1000 + 3600) / 400 = 11.5.
    for (int pass = 0; pass < 2; ++pass) {
        DataHelper::tryDealDetailtoDealStatic(store);
        const std::vector<IDataPtr> statics = store->getVector(CDealStatics::TYPE_ID);
        ASSERT_EQ(1u, statics.size());
        CDealStaticsPtr s = boost::dynamic_pointer_cast<CDealStatics>(statics[0]);
        EXPECT_EQ(400, s->m_nVolume);
        EXPECT_DOUBLE_EQ(11.5, s->m_dAveragePrice);
    }
    // The overload for a single deal adds to the stored entry without a rebuild, so the volume
    // goes from 400 to 500 although T3 itself was never stored as a deal.
    DataHelper::tryDealDetailtoDealStatic(deal(store->getAccountInfo(), "T3", 100, 9.0, 400), store);
    EXPECT_EQ(500, boost::dynamic_pointer_cast<CDealStatics>(store->getVector(CDealStatics::TYPE_ID)[0])->m_nVolume);
    DataHelper::clearMetaData(store, CDealStatics::TYPE_ID);
    EXPECT_TRUE(store->getVector(CDealStatics::TYPE_ID).empty());
}

}  // namespace
}  // namespace zavodurez
