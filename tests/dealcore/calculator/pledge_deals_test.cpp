// Pledge deals through the deal road: pledging in credits the market's standard bond with the
// bonds' worth and records the pledge, pledging out takes it back, frees the bonds and lowers
// the record.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "kit/calculator/StockRoadFixture.h"

namespace zavodurez {
namespace {

// Each test seeds holdings with hold(), feeds orders or deals through the calculators or a
// SubAccount, then reads the result back from m_store with stored() and pledgeRecord(). Two
// figures are followed side by side: the standard bond holding, which moves by volume times a
// rate, and the pledge record, which moves by the full bond volume. The steps share one store, so
// later expectations in a test build on earlier ones.
class PledgeDeals : public testkit::StockRoadFixture {
protected:
    // The first map leads from the pledge code in a deal to the bond itself, the second from
    // market plus code to a rate. Both rates are 0.7 here, so these defaults cannot show which of
    // the two a step reads; tests that care install their own.
    void SetUp() override {
        StockRoadFixture::SetUp();
        installPledgeLookups({{"090001", "010107"}}, {{"SH010107", 0.7}, {"SH888880", 0.7}});
    }
    // Seeds the record alone, so a pledge-out test can start with something to lower. Passing
    // OFFSET_PLEDGE_IN makes the volume count upwards, and no standard bonds are credited, so
    // holdings stay as hold() set them. The store's lock is held for the call and released on
    // return.
    void updatePledgeVolume(int volume) {
        CAccountData::Lock lock(m_store);
        m_positions->updatePledge(m_store, "SH", "010107", volume, OFFSET_PLEDGE_IN);
    }
};

TEST_F(PledgeDeals, PledgeInCreditsTheStandardBondAndRecordsThePledge) {
    hold("SH", "888880", 500, 500);
    EXPECT_EQ(1000, m_real->updateDeal(m_store, deal("SH", "090001", OFFSET_PLEDGE_IN, 1000), false));
    // 1000 pledged at 0.7 adds 700 to the 500 held, and all of it is usable at once.
    EXPECT_EQ(1200, stored("SH", "888880")->m_nVolume);
    EXPECT_EQ(1200, stored("SH", "888880")->m_nCanUseVolume);
    StockQueryPledgeRespPtr record = pledgeRecord("SH", "010107");
    ASSERT_TRUE(record);
    EXPECT_DOUBLE_EQ(1000.0, record->pledgeVolume);
    EXPECT_EQ("888880", record->standardCode);
    EXPECT_EQ("SH", record->exchangeID);

    m_real->updateDeal(m_store, deal("SH", "090001", OFFSET_PLEDGE_IN, 500), false);
    // The second deal adds to the same record, 1000 + 500, in bond volume and not in standard
    // bonds.
    EXPECT_DOUBLE_EQ(1500.0, pledgeRecord("SH", "010107")->pledgeVolume);
}

TEST_F(PledgeDeals, ARateOfZeroLeavesAHoldingAndIsOneForOneForAFirstHolding) {
    installPledgeLookups({{"090001", "010107"}}, {{"SH010107", 0.0}});
    hold("SH", "888880", 500, 500);
    m_real->updateDeal(m_store, deal("SH", "090001", OFFSET_PLEDGE_IN, 1000), false);
    // 1000 at a rate of 0 credits nothing, yet the pledge is still recorded in full.
    EXPECT_EQ(500, stored("SH", "888880")->m_nVolume);
    EXPECT_DOUBLE_EQ(1000.0, pledgeRecord("SH", "010107")->pledgeVolume);

    // Removing the holding forces the next deal down the path that creates one, where a zero rate
    // counts as 1 and gives 1000.
    m_store->removeData(stored("SH", "888880"));
    m_real->updateDeal(m_store, deal("SH", "090001", OFFSET_PLEDGE_IN, 1000), false);
    EXPECT_EQ(1000, stored("SH", "888880")->m_nVolume);
}

TEST_F(PledgeDeals, AFirstPledgeInMakesTheMarketsStandardBondHolding) {
    struct Case {
        const char* market;
        const char* code;
        const char* standard;
        const char* name;
    };
    const std::vector<Case> cases = {{"SH", "090001", "888880", "新标准券"}, {"SZ", "101234", "131990", "国标准券"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.market);
        // Only the Shanghai code is in the installed lookup, so the two cases also cover a known
        // and an unknown bond.
        CDealDetailPtr in = deal(c.market, c.code, OFFSET_PLEDGE_IN, 1000);
        // The account's day is earlier than the deal's: the holding opens on it.
        in->m_strTradeDate = "20260106";
        EXPECT_EQ(1000, m_real->updateDeal(m_store, in, false));
        CPositionDetailPtr h = stored(c.market, c.standard);
        ASSERT_TRUE(h);
        EXPECT_EQ(c.name, h->m_strInstrumentName);
        EXPECT_EQ(0, h->m_nFrozenVolume);
        EXPECT_EQ("20260105", h->m_strOpenDate);
    }
    // Shanghai's bond at its rate (700); Shenzhen's lookup knows no bond: one for one, no record.
    EXPECT_EQ(700, stored("SH", "888880")->m_nVolume);
    EXPECT_EQ(1000, stored("SZ", "131990")->m_nVolume);
    EXPECT_FALSE(pledgeRecord("SZ", "101234"));
}

TEST_F(PledgeDeals, PledgeOutReleasesWhatItsOrderFrozeOnce) {
    hold("SH", "888880", 1200, 1200);
    // The pledged bond starts with 1000 frozen and none usable, the state a pledge-out has to
    // undo.
    hold("SH", "010107", 1000, 0, 1000);
    updatePledgeVolume(1000);
    COrderDetailPtr out = order("SH", "090001", OFFSET_PLEDGE_OUT, 1000);
    stockOrder(out, false);
    // The order freezes 1000 * 0.7 = 700 of the 1200, leaving 500 usable.
    EXPECT_EQ(500, stored("SH", "888880")->m_nCanUseVolume);
    EXPECT_EQ(700, stored("SH", "888880")->m_nFrozenVolume);

    EXPECT_EQ(1000, m_real->updateDeal(m_store, deal("SH", "090001", OFFSET_PLEDGE_OUT, 1000), false));
    EXPECT_EQ(500, stored("SH", "888880")->m_nVolume);
    // The deal takes its 700 from the frozen part, so usable stays at 500. Taking it from usable
    // as well would give -200.
    EXPECT_EQ(500, stored("SH", "888880")->m_nCanUseVolume);
    EXPECT_EQ(0, stored("SH", "888880")->m_nFrozenVolume);
    EXPECT_EQ(1000, stored("SH", "010107")->m_nCanUseVolume);
    EXPECT_EQ(0, stored("SH", "010107")->m_nFrozenVolume);
    EXPECT_DOUBLE_EQ(0.0, pledgeRecord("SH", "010107")->pledgeVolume);
}

TEST_F(PledgeDeals, PledgeOutChangesTheFirstHoldingOfEachAndNeedsBoth) {
    hold("SH", "888880", 1200, 1200);
    CPositionDetailPtr first = hold("SH", "010107", 1000, 0, 1000);
    // Built by hand to put a second holding of the same bond, made with ENTRUST_SELL, beside the
    // first. Both have 1000 frozen, so a release that touched the wrong one, or both, would show.
    CPositionDetailPtr second = testkit::makePosition(m_store->getAccountInfo(), "SH", "010107", 1000, 0, ENTRUST_SELL);
    second->m_nCanUseVolume = 0;
    second->m_nFrozenVolume = 1000;
    m_store->setData(second);
    updatePledgeVolume(500);

    // More than recorded: the record goes below 0 and stays.
    EXPECT_EQ(1000, m_real->updateDeal(m_store, deal("SH", "090001", OFFSET_PLEDGE_OUT, 1000), false));
    EXPECT_EQ(1000, first->m_nCanUseVolume);
    EXPECT_EQ(0, second->m_nCanUseVolume);
    EXPECT_EQ(1000, second->m_nFrozenVolume);
    // No order froze anything here, and the deal still removes 700 from the 1200.
    EXPECT_EQ(500, stored("SH", "888880")->m_nVolume);
    EXPECT_DOUBLE_EQ(-500.0, pledgeRecord("SH", "010107")->pledgeVolume);

    // Without a bond holding the standard bonds still go, nothing else does.
    m_store->removeData(first);
    m_store->removeData(second);
    // The return value is 0 although 100 * 0.7 = 70 standard bonds leave the holding, 500 to 430.
    // A result of 0 therefore does not mean that nothing changed.
    EXPECT_EQ(0, m_real->updateDeal(m_store, deal("SH", "090001", OFFSET_PLEDGE_OUT, 100), false));
    EXPECT_EQ(430, stored("SH", "888880")->m_nVolume);
    EXPECT_DOUBLE_EQ(-500.0, pledgeRecord("SH", "010107")->pledgeVolume);
}

TEST_F(PledgeDeals, WithoutAStoreAPledgeUsesNoLookUps) {
    // A portfolio's own map: no account store, the deal's account not registered.
    CDealDetailPtr in = deal("SH", "090001", OFFSET_PLEDGE_IN, 1000);
    in->m_accountInfo = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "portfolio-only");
    PositionCalculator::PositionMap positions;
    PositionCalculator::ChangedPositions changed;
    double first = 0.0, profit = 0.0;
    // The null store goes in as the last argument. With no rate to be had the result is 1000
    // standard bonds and not 700, and the new holding is reported through changed.
    EXPECT_EQ(1000, m_positions->doCalcPositionByDeal(positions, in, 1000, PositionCalculator::PricePtr(), PositionCalculator::FeePtr(),
                                                      PositionCalculator::CalcInfoPtr(), first, profit, changed, CAccountDataPtr()));
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(1000, changed.begin()->first->m_nVolume);
    EXPECT_EQ("888880", changed.begin()->first->m_strInstrumentID);
    EXPECT_FALSE(pledgeRecord("SH", "010107"));
}


// A pledge-out order through an account's order handler (the sub-account's) freezes its
// standard bonds; its deal and its cancel give back what it froze, at the rate it froze at,
// though the bond's own rate differs.
TEST_F(PledgeDeals, APushedPledgeOutOrderIsReleasedByItsDealAndCancelAtItsOwnRate) {
    // The two rates differ on purpose: 950 frozen points to the standard bond's 0.95, where the
    // bond's own 0.7 would give 700.
    installPledgeLookups({{"090001", "010107"}}, {{"SH010107", 0.7}, {"SH888880", 0.95}});
    hold("SH", "888880", 1200, 1200);
    hold("SH", "010107", 1000, 0, 1000);
    updatePledgeVolume(1000);
    SubAccount account(m_store, CFtConfigAccount());
    COrderDetailPtr out = order("SH", "090001", OFFSET_PLEDGE_OUT, 1000);
    out->m_dLimitPrice = 100.0;
    out->m_nVolumeTotal = 1000;
    out->m_dTradeAmount = out->m_dFrozenMargin = out->m_dFrozenCommission = 0.0;
    out->m_nOrderStatus = ENTRUST_STATUS_REPORTED;
    account.onOrder(out, false);
    EXPECT_EQ(250, stored("SH", "888880")->m_nCanUseVolume);
    EXPECT_EQ(950, stored("SH", "888880")->m_nFrozenVolume);
    // The same state again freezes nothing more.
    account.onOrder(out->copy(), false);
    EXPECT_EQ(950, stored("SH", "888880")->m_nFrozenVolume);

    CDealDetailPtr part = deal("SH", "090001", OFFSET_PLEDGE_OUT, 400);
    // Gives the deal the order's system ID, which ties it to the order that froze the bonds.
    part->m_strOrderSysID = out->m_strOrderSysID;
    account.onDeal(part, false);
    // 400 * 0.95 = 380 leaves both the volume (1200 to 820) and the frozen part (950 to 570),
    // while usable stays at 250.
    EXPECT_EQ(820, stored("SH", "888880")->m_nVolume);
    EXPECT_EQ(250, stored("SH", "888880")->m_nCanUseVolume);
    EXPECT_EQ(570, stored("SH", "888880")->m_nFrozenVolume);

    // copy() returns a base pointer, hence the cast. The volumes must add up to the order: 400
    // traded and 600 cancelled make 1000.
    COrderDetailPtr cancelled = boost::dynamic_pointer_cast<COrderDetail>(out->copy());
    cancelled->m_nOrderStatus = ENTRUST_STATUS_CANCELED_6;
    cancelled->m_nVolumeTraded = 400;
    cancelled->m_nVolumeTotal = 0;
    cancelled->m_dCancelVolume = 600.0;
    account.onOrder(cancelled, false);
    EXPECT_EQ(820, stored("SH", "888880")->m_nVolume);
    // The cancelled 600 * 0.95 = 570 goes back to usable, 250 + 570 = 820. Volume does not move,
    // since a cancel only unfreezes.
    EXPECT_EQ(820, stored("SH", "888880")->m_nCanUseVolume);
    EXPECT_EQ(0, stored("SH", "888880")->m_nFrozenVolume);
}

}  // namespace
}  // namespace zavodurez
