// A sub-account's holdings changed outside trading: bonus shares of a dividend, shares that
// repay borrowed stock (valued at the last price, debt raised), new open prices taken over
// from the parent (cost change into the funds) and single costs set in the position costs.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "kit/calculator/AdjustItems.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/subaccount/SubAccountRoad.h"
#include "Dealcore/base/data/cost/CostData.h"
#include "kit/LogCapture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CCostDetail.h"
#include "recstore/records/CPositionDetail.h"

namespace zavodurez {
namespace {

// Each holding built here is stock 600000 bought at 10.0 and last priced at 12.0, so the expected
// money can be worked out by hand: a share repaid is worth 12.0, and a new open price is measured
// against a cost of 10.0 per share.
class SubAccountHoldings : public testkit::SubAccountKit {
protected:
    // Volume, yesterday volume and usable volume are set independently, so yesterday may exceed
    // the volume; the repayment test needs that remainder. The trade id keeps several holdings of
    // one code apart in a store. Tests go on reading the returned pointer after an adjustment, so
    // they also rely on the adjustment working on the very object handed to setData.
    static CPositionDetailPtr hold(const CAccountDataPtr& s, const std::string& market, const std::string& tradeId,
                                   int volume, int yesterday, int canUse, int onRoad = 0) {
        CPositionDetailPtr h = testkit::makePosition(s->getAccountInfo(), market, "600000", volume, yesterday);
        h->m_strTradeID = tradeId;
        h->m_nCanUseVolume = canUse;
        h->m_nOnRoadVolume = onRoad;
        h->m_nFrozenVolume = 0;
        h->m_eSideFlag = SIDE_LONG;
        h->m_dOpenCost = 10.0 * volume;
        h->m_dOpenPrice = 10.0;
        h->m_dLastPrice = 12.0;
        // Value, cost and profit agree with each other: 1000 shares cost 10000, are worth 12000
        // and carry a profit of 2000.
        h->m_dMarketValue = h->m_dInstrumentValue = 12.0 * volume;
        h->m_dPositionProfit = 2.0 * volume;
        s->setData(h);
        return h;
    }
    static PositionAdjustItem item(const std::string& market, int volume, bool today) {
        return testkit::adjustItem(market, "600000", volume, today);
    }
    static COpenPriceAdjustItem price(double openPrice) { return testkit::openPriceItem("SH", "600000", openPrice); }
    // Looks the holding up again by its key. The result is null once the store has let it go, even
    // though the test's own pointer still keeps the object alive.
    static CPositionDetailPtr holding(const CAccountDataPtr& s, const CPositionDetailPtr& h) {
        return boost::dynamic_pointer_cast<CPositionDetail>(s->getData(CPositionDetail::TYPE_ID, h->getKey()));
    }

    PositionCalculator m_positions;
};

// The item's today flag decides where bonus shares land. With 100 on top of 1000 the volume is
// 1100 either way; usable shares become 1100 for an earlier item, while for one of today they stay
// at 1000 and 100 go on the road.
TEST_F(SubAccountHoldings, DividendGoesToUsableOrOnTheRoad) {
    for (bool today : {false, true}) {
        SCOPED_TRACE(today ? "today" : "earlier");
        // A new sub-account for each round, so the second starts from 1000 shares again and not
        // from 1100.
        boost::shared_ptr<SubAccount> sub = subAccount(BROKER_TYPE_STOCK, today ? "div-t" : "div-e");
        const CAccountDataPtr child = sub->getData();
        CPositionDetailPtr h = hold(child, "SH", "", 1000, 1000, 1000);
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
        // A null parent and an empty list of children are accepted here. An item without a holding
        // costs one warning but does not turn the result to false, and the item of volume 0 adds
        // no such warning.
        EXPECT_TRUE(m_positions.adjustPositionByStockDividend(CAccountDataPtr(), {}, sub,
                                                              {item("SH", 100, today), item("SZ", 50, false),
                                                               item("SH", 0, false)},
                                                              0.0));
        EXPECT_EQ(1100, h->m_nVolume);
        EXPECT_EQ(today ? 1000 : 1100, h->m_nCanUseVolume);
        EXPECT_EQ(today ? 100 : 0, h->m_nOnRoadVolume);
        EXPECT_EQ(1, log.count("finds no holding, skipped")) << "the SZ item";
    }
    // Without a sub-account there is nothing to adjust, and the call reports false.
    EXPECT_FALSE(m_positions.adjustPositionByStockDividend(CAccountDataPtr(), {}, boost::shared_ptr<SubAccount>(),
                                                           {item("SH", 100, false)}, 0.0));
}

TEST_F(SubAccountHoldings, RepaymentTakesWhatEachHoldingHandsOver) {
    // A market whose check sums the child's holdings: 300 against holdings of 200 and 100.
    boost::shared_ptr<SubAccount> sub = subAccount(BROKER_TYPE_STOCK, "repay-c");
    const CAccountDataPtr child = sub->getData();
    const CAccountDataPtr parent = startedStore(BROKER_TYPE_STOCK, "repay-p");
    // A and B have more yesterday volume than volume, C has equal figures. That difference decides
    // whether a holding emptied of its volume stays in the store or is removed.
    CPositionDetailPtr a = hold(child, "OF", "A", 200, 250, 250);
    CPositionDetailPtr b = hold(child, "OF", "B", 100, 120, 120);
    CPositionDetailPtr c = hold(child, "OF", "C", 100, 100, 100);
    // The funds figures are copied out as plain numbers, since the record itself may be changed by
    // the adjustment.
    const double withdraw = child->getAccountDetail()->m_dWithdraw;
    const double debt = child->getAccountDetail()->m_dTotalDebt;

    // A negative volume hands shares over. The 300 are taken as 200 from A and 100 from B;
    // yesterday and usable volumes fall by the same amounts, 250 to 50 and 120 to 20. At 12.0
    // each, 3600 is added to both the withdrawals and the debt.
    EXPECT_TRUE(m_positions.adjustPositionByRepayStock(parent, {child}, sub, {item("OF", -300, false)}));
    EXPECT_EQ(0, a->m_nVolume);
    EXPECT_EQ(50, a->m_nCanUseVolume);
    EXPECT_EQ(50, a->m_nYesterdayVolume);
    EXPECT_EQ(0, b->m_nVolume);
    EXPECT_EQ(20, b->m_nCanUseVolume);
    EXPECT_EQ(100, c->m_nVolume) << "the walk ends once the item is met";
    EXPECT_TRUE(holding(child, a)) << "yesterday volume left: the holding stays";
    EXPECT_DOUBLE_EQ(withdraw + 300 * 12.0, child->getAccountDetail()->m_dWithdraw);
    EXPECT_DOUBLE_EQ(debt + 300 * 12.0, child->getAccountDetail()->m_dTotalDebt);

    // Emptied in full: the holding goes and brings its profit into the start-of-day balance.
    const double preBalance = child->getAccountDetail()->m_dPreBalance;
    // A and B have no volume left to give, so all 100 come from C, whose volume, yesterday volume
    // and usable volume reach zero together.
    EXPECT_TRUE(m_positions.adjustPositionByRepayStock(parent, {child}, sub, {item("OF", -100, false)}));
    EXPECT_FALSE(holding(child, c));
    EXPECT_GT(child->getAccountDetail()->m_dPreBalance, preBalance);

    // Refused by the check: nothing changes.
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    // With C gone and A and B at volume 0, not even one share can be handed over.
    EXPECT_FALSE(m_positions.adjustPositionByRepayStock(parent, {child}, sub, {item("OF", -1, false)}));
    EXPECT_EQ(1, log.count("isCanAdjustPosition"));
}

// On 1000 shares the cost moves from 10000 to 9500 or 10500. The 500 of difference is booked as a
// withdrawal or as a deposit, one side only; the other must stay as it was.
TEST_F(SubAccountHoldings, NewOpenPriceBooksTheCostChange) {
    struct Case {
        const char* name;
        double openPrice;
        double withdraw, deposit;
    };
    const std::vector<Case> cases = {
        {"lower cost: taken out", 9.5, 500.0, 0.0},
        {"higher cost: paid in", 10.5, 0.0, 500.0},
    };
    const CAccountDataPtr parent = startedStore(BROKER_TYPE_STOCK, "open-p");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boost::shared_ptr<SubAccount> sub = subAccount(BROKER_TYPE_STOCK, std::string("open-") + c.name);
        const CAccountDataPtr child = sub->getData();
        CPositionDetailPtr h = hold(child, "SH", "", 1000, 1000, 1000);
        const boost::shared_ptr<CAccountDetail> before = child->getAccountDetail();
        // Copied before the call, because the pointer may lead to the same record that the
        // adjustment updates.
        const double withdraw = before->m_dWithdraw, deposit = before->m_dDeposit;
        EXPECT_TRUE(m_positions.adjustOpenPriceOfChildByParent(parent, sub, {price(c.openPrice)}));
        EXPECT_DOUBLE_EQ(c.openPrice, h->m_dOpenPrice);
        EXPECT_DOUBLE_EQ(c.openPrice * 1000, h->m_dOpenCost);
        EXPECT_DOUBLE_EQ(withdraw + c.withdraw, child->getAccountDetail()->m_dWithdraw);
        EXPECT_DOUBLE_EQ(deposit + c.deposit, child->getAccountDetail()->m_dDeposit);
    }
    // This sub-account has no holding, so the price finds nothing to change: the result is false
    // and one line names the item.
    boost::shared_ptr<SubAccount> sub = subAccount(BROKER_TYPE_STOCK, "open-none");
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    EXPECT_FALSE(m_positions.adjustOpenPriceOfChildByParent(parent, sub, {price(9.0)}));
    EXPECT_EQ(1, log.count("can not find opposite position: COpenpriceAdjustItem 600000"));
}

TEST_F(SubAccountHoldings, SingleCostSetDirectly) {
    const CAccountDataPtr store = startedStore(BROKER_TYPE_STOCK, "cost");
    COpenPriceAdjustItem zero = price(0.0);
    zero.m_dSingleCost = 9.5;
    zero.m_nVolume = 0;
    // Position costs must exist before a single cost can be set; the same call succeeds after
    // initFor.
    EXPECT_FALSE(m_positions.updateSingleCost(store, {zero}, 2)) << "no position costs";
    CostData::initFor(store, "20260302");
    ASSERT_TRUE(store->getCostData());
    // With volume 0 the given 9.5 is not taken over: single and total cost both end at 0.
    EXPECT_TRUE(m_positions.updateSingleCost(store, {zero}, 2));
    boost::shared_ptr<CCostDetail> cd = store->getCostData()->getCostDetail("SH", "600000");
    EXPECT_DOUBLE_EQ(0.0, cd->m_dSingleCost);
    EXPECT_DOUBLE_EQ(0.0, cd->m_dTotalCost);

    COpenPriceAdjustItem set = zero;
    set.m_nVolume = 200;
    // Same single cost, now with shares behind it: 200 * 9.5 = 1900.
    EXPECT_TRUE(m_positions.updateSingleCost(store, {set}, 2));
    cd = store->getCostData()->getCostDetail("SH", "600000");
    EXPECT_DOUBLE_EQ(9.5, cd->m_dSingleCost);
    EXPECT_DOUBLE_EQ(1900.0, cd->m_dTotalCost);
    EXPECT_EQ(200, cd->m_nVolume);

    COpenPriceAdjustItem other = set;
    other.m_dSingleCost = 1.0;
    // The call still returns true in mode 7, so the result alone does not tell whether a cost was
    // written.
    EXPECT_TRUE(m_positions.updateSingleCost(store, {other}, 7)) << "another mode changes nothing";
    EXPECT_DOUBLE_EQ(9.5, store->getCostData()->getCostDetail("SH", "600000")->m_dSingleCost);
}

}  // namespace
}  // namespace zavodurez
