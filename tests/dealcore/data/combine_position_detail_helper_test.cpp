// Combination legs carry margin on the larger leg (leg 1 on a tie), find each other, split
// under the next free id, and combination deals become entries balanced against the
// reference leg.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/positions/CCombinePositionDetailHelper.h"
#include "Dealcore/base/data/helpers/deals/CDealDetailHelper.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "kit/store/StoreFixture.h"
#include "support/records/FeeBuilders.h"
#include "kit/LogCapture.h"

namespace zavodurez {
namespace {

const char* const COMBINATION = "SP m2605&m2609";

TEST(CombineLegIdTest, LegAfterTheAmpersandIsLegOne) {
    struct Case {
        const char* combination;
        const char* leg;
        int expected;
    } cases[] = {{COMBINATION, "m2609", 1}, {COMBINATION, "m2605", 0}, {"m2605", "m2605", 1},
                 {"SP a1605&a16", "a16", 0},  // the first occurrence lies inside the first leg
                 {COMBINATION, "c2605", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CCombinePositionDetailHelper::getLegId(c.combination, c.leg)) << c.combination << " " << c.leg;
    EXPECT_EQ(1, CCombinePositionDetailHelper::getRefLegId(0));
    EXPECT_EQ(0, CCombinePositionDetailHelper::getRefLegId(1));
}

TEST(CombineLegIdTest, RefreshComputesTheLegsOwnMargin) {
    CCombinePositionDetail leg;
    leg.m_dOpenPrice = 3000.0;
    leg.m_nVolume = 2;
    leg.m_nVolumeMultiple = 10;
    leg.m_dMarginRateByMoney = 0.1;
    leg.m_dMarginRateByVolume = 5.0;
    CCombinePositionDetailHelper::refresh(leg);
    EXPECT_DOUBLE_EQ(6010.0, leg.m_dMargin);
    leg.m_dMarginRateByMoney = leg.m_dMarginRateByVolume = 0;
    leg.m_nVolumeMultiple = 0;
    CCombinePositionDetailHelper::refresh(leg);
    EXPECT_DOUBLE_EQ(0.0, leg.m_dMargin);
}

class CombineStoreTest : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_store = makeStore(BROKER_TYPE_FUTURE, "fut-combine");
        for (const char* code : {"m2605", "m2609"}) {
            CInstrumentFeePtr fee = testkit::makeFeeWithoutRates("DCE", code, 10);
            fee->m_accountInfo = m_store->getAccountInfo();
            testkit::setMarginRates(fee, 0.1, 0.0);
            m_store->setData(fee);
        }
    }
    CCombinePositionDetailPtr leg(const std::string& comTradeId, int legId, int volume, double price = 3000.0) {
        CCombinePositionDetailPtr l = boost::make_shared<CCombinePositionDetail>();
        l->m_accountInfo = m_store->getAccountInfo();
        l->m_strExchangeID = "DCE";
        l->m_strComTradeID = comTradeId;
        l->m_nLegId = legId;
        l->m_strInstrumentID = legId == 0 ? "m2605" : "m2609";
        l->m_strCombInstrumentID = COMBINATION;
        l->m_strTradeID = "T" + comTradeId + "-" + std::to_string(legId);
        l->m_strOpenDate = "20260105";
        l->m_nDirection = legId == 0 ? '0' : '1';
        l->m_nHedgeFlag = HEDGE_SPECULATION;
        l->m_nVolume = volume;
        l->m_dOpenPrice = price;
        l->m_dMargin = 0;
        return l;
    }
    CCombinePositionDetailPtr stored(const std::string& comTradeId, int legId) {
        CCombinePositionDetailPtr out;
        m_store->getTypedData(
            CCombinePositionDetail::genKey(m_store->getAccountInfo(), "DCE", comTradeId, legId), out);
        return out;
    }
    CAccountDataPtr m_store;
};

TEST_F(CombineStoreTest, OnEqualMarginsLegOneCarriesWhicheverLegIsPassed) {
    CAccountData::Lock lock(m_store);
    for (bool legZeroFirst : {true, false}) {
        CCombinePositionDetailPtr a = leg("C1", 0, 2);
        CCombinePositionDetailPtr b = leg("C1", 1, 2);
        a->m_dMargin = 600.0;
        if (legZeroFirst)
            CCombinePositionDetailHelper::refreshMargin(m_store, a, b);
        else
            CCombinePositionDetailHelper::refreshMargin(m_store, b, a);
        EXPECT_DOUBLE_EQ(0.0, a->m_dMargin);
        EXPECT_DOUBLE_EQ(0, a->m_nVolumeMultiple);
        EXPECT_DOUBLE_EQ(6000.0, b->m_dMargin);
        EXPECT_DOUBLE_EQ(0.1, b->m_dMarginRateByMoney);
        EXPECT_EQ(10, b->m_nVolumeMultiple);
        ASSERT_TRUE(stored("C1", 0));
        ASSERT_TRUE(stored("C1", 1));
        EXPECT_DOUBLE_EQ(6000.0, stored("C1", 1)->m_dMargin);
    }
}

TEST_F(CombineStoreTest, LegWithTheLargerMarginCarriesIt) {
    CAccountData::Lock lock(m_store);
    CCombinePositionDetailPtr a = leg("C2", 0, 2, 3500.0);
    CCombinePositionDetailPtr b = leg("C2", 1, 2, 3000.0);
    bool aChanged = false, bChanged = false;
    CCombinePositionDetailHelper::tryRefreshMargin(a, b, m_store, aChanged, bChanged);
    EXPECT_TRUE(aChanged);
    EXPECT_FALSE(bChanged);
    EXPECT_DOUBLE_EQ(7000.0, a->m_dMargin);
    EXPECT_DOUBLE_EQ(0.0, b->m_dMargin);
}

TEST_F(CombineStoreTest, CarryingLegIsNotRecomputed) {
    CAccountData::Lock lock(m_store);
    CCombinePositionDetailPtr a = leg("C3", 0, 2);
    CCombinePositionDetailPtr b = leg("C3", 1, 2);
    b->m_dMargin = 77.0;
    bool aChanged = false, bChanged = false;
    CCombinePositionDetailHelper::tryRefreshMargin(a, b, m_store, aChanged, bChanged);
    EXPECT_FALSE(aChanged);
    EXPECT_FALSE(bChanged);
    EXPECT_DOUBLE_EQ(77.0, b->m_dMargin);
}

TEST_F(CombineStoreTest, OtherLegIsFoundUnderTheSameCombination) {
    m_store->setData(leg("C4", 1, 3));
    CCombinePositionDetailPtr ref = CCombinePositionDetailHelper::getRefPosition(leg("C4", 0, 3), m_store);
    ASSERT_TRUE(ref);
    EXPECT_EQ(1, ref->m_nLegId);
    EXPECT_FALSE(CCombinePositionDetailHelper::getRefPosition(leg("C5", 0, 3), m_store));
}

TEST_F(CombineStoreTest, SplitAtOrAboveTheVolumeChangesNothing) {
    CAccountData::Lock lock(m_store);
    CCombinePositionDetailPtr l = leg("C6", 0, 5);
    CCombinePositionDetailHelper::split(l, m_store, 5);
    CCombinePositionDetailHelper::split(l, m_store, 9);
    EXPECT_EQ(5, l->m_nVolume);
    EXPECT_TRUE(m_store->getVector(CCombinePositionDetail::TYPE_ID).empty());
}

TEST_F(CombineStoreTest, SplitTakesTheNextFreeIdAndSplitsTheLegsEntry) {
    CAccountData::Lock lock(m_store);
    m_store->setData(leg("X_4", 0, 1));
    m_store->setData(leg("X_5", 0, 1));
    CCombinePositionDetailPtr l = leg("X_3", 0, 10);
    CPositionDetailPtr entry = testkit::makePosition(m_store->getAccountInfo(), "DCE", "m2605", 10, 0, '0');
    entry->m_strOpenDate = l->m_strOpenDate;
    entry->m_strTradeID = l->m_strTradeID;
    entry->m_eSideFlag = SIDE_LONG;
    m_store->setData(entry);
    ASSERT_EQ(entry->getKey(), CCombinePositionDetailHelper::genPositionKey(l));

    CCombinePositionDetailHelper::split(l, m_store, 4);
    EXPECT_EQ(4, l->m_nVolume);
    CCombinePositionDetailPtr rest = stored("X_6", 0);
    ASSERT_TRUE(rest);
    EXPECT_EQ(6, rest->m_nVolume);
    EXPECT_EQ(4, entry->m_nVolume);
    EXPECT_EQ(2u, m_store->getVector(CPositionDetail::TYPE_ID).size());
}

TEST_F(CombineStoreTest, SplitWithoutTheLegsEntryIsLogged) {
    CAccountData::Lock lock(m_store);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    CCombinePositionDetailPtr l = leg("Y", 0, 10);
    CCombinePositionDetailHelper::split(l, m_store, 4);
    EXPECT_TRUE(stored("Y_0", 0));
    EXPECT_EQ(1, log.count("[combine] can not find combine ref position, combine(SP m2605&m2609, Y, 4)"));
}

class CombineDealTest : public CombineStoreTest {
protected:
    void SetUp() override {
        CombineStoreTest::SetUp();
        COrderDetailPtr order = testkit::makeOrder(m_store->getAccountInfo(), "r1", "123", "DCE", COMBINATION);
        m_store->setData(order);
    }
    // A deal of leg 0 of the combination order "123".
    CDealDetailPtr deal(int volume) {
        CDealDetailPtr d = testkit::makeDeal(m_store->getAccountInfo(), "D1", "123", volume, "DCE", "m2605");
        d->m_dPrice = 3000.0;
        d->m_strTradeDate = "20260105";
        d->m_nHedgeFlag = HEDGE_SPECULATION;
        return d;
    }
    std::vector<CCombinePositionDetailPtr> run(int volume) {
        std::vector<CCombinePositionDetailPtr> out;
        CAccountData::Lock lock(m_store);
        CDealDetailHelper::genCombinePositionDetail(deal(volume), CInstrumentFeePtr(), m_store, out);
        return out;
    }
};

TEST_F(CombineDealTest, EqualReferenceKeepsTheEntryWholeAndStoresNothing) {
    m_store->setData(leg("123", 1, 10));
    std::vector<CCombinePositionDetailPtr> out = run(10);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(10, out[0]->m_nVolume);
    EXPECT_EQ("123", out[0]->m_strComTradeID);
    EXPECT_EQ(0, out[0]->m_nLegId);
    EXPECT_EQ(COMBINATION, out[0]->m_strCombInstrumentID);
    EXPECT_TRUE(out[0]->m_bIsToday);
    EXPECT_EQ(1u, m_store->getVector(CCombinePositionDetail::TYPE_ID).size());
}

TEST_F(CombineDealTest, LargerReferenceIsSplitToTheEntryAndStored) {
    m_store->setData(leg("123", 1, 15));
    std::vector<CCombinePositionDetailPtr> out = run(10);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(10, out[0]->m_nVolume);
    EXPECT_EQ(10, stored("123", 1)->m_nVolume);
    ASSERT_TRUE(stored("123_0", 1));
    EXPECT_EQ(5, stored("123_0", 1)->m_nVolume);
}

TEST_F(CombineDealTest, DealAgainstTwoReferencesBecomesTwoEntries) {
    m_store->setData(leg("123", 1, 6));
    m_store->setData(leg("123_0", 1, 4));
    std::vector<CCombinePositionDetailPtr> out = run(10);
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(6, out[0]->m_nVolume);
    EXPECT_EQ("123", out[0]->m_strComTradeID);
    EXPECT_EQ(4, out[1]->m_nVolume);
    EXPECT_EQ("123_0", out[1]->m_strComTradeID);
}

TEST_F(CombineDealTest, TakenIdIsAdvancedAndEmptyReferenceEndsTheLoop) {
    m_store->setData(leg("123", 0, 1));  // a leg-0 entry already holds the order's id
    m_store->setData(leg("123_0", 1, 0));
    std::vector<CCombinePositionDetailPtr> out = run(10);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(run(0).empty());
}

}  // namespace
}  // namespace zavodurez
