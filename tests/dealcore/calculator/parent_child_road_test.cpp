// A parent account and its sub-accounts over real stores, the router and a real calculator:
// the parent's free deals handed to a child through the sub-account, and a day of moves,
// child deals, forced close, dividend, repayment and new open prices, with what is saved.
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "kit/calculator/AdjustItems.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/subaccount/SubAccountRoad.h"
#include "kit/LogCapture.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/ParentStatics.h"
#include "support/records/FeeBuilders.h"

namespace zavodurez {
namespace {

const char* const FUTURES_MARKET = "SHFE";
const char* const FUTURES_CODE = "cu1709";
const int MULTIPLE = 10;
// The fee record's long margin rate of 0.1 of the money: 100 x 10 x 0.1 a lot.
const double MARGIN_PER_LOT = 100.0;

class ParentChildRoad : public testkit::SubAccountRoad {
protected:
    // A started futures parent with the contract's fee record and its settlement price.
    CAccountDataPtr futuresParent(const std::string& id) {
        CAccountDataPtr parent = parentStore(BROKER_TYPE_FUTURE, id);
        parent->setData(testkit::makeFeeWithRates(
            parent->getAccountInfo(), testkit::makeContract(FUTURES_MARKET, FUTURES_CODE, MULTIPLE, 0.0, 0.0, 100.0)));
        parent->setInitialized(true);
        // The day's margin is priced at yesterday's settlement.
        m_router->setLastSettlements(parent->getAccountInfo()->getKey(), {{FUTURES_CODE, 100.0}});
        return parent;
    }
    void TearDown() override {
        for (const std::string& key : m_childKeys) m_dataCenter->removeAccount(key);
        SubAccountRoad::TearDown();
    }
    // A sub-account of the parent, its store registered as the host does: the deal road finds
    // the store's trade date and settlement prices there.
    SubAccountPtr child(const CAccountDataPtr& parent, const std::string& sub, double funds = 100000.0) {
        const CAccountDataPtr store = subStore(parent, sub);
        const std::string key = store->getAccountInfo()->getKey();
        m_dataCenter->addAccount(key, store);
        m_childKeys.push_back(key);
        return add(parent->getAccountInfo()->getKey(), boost::make_shared<SubAccount>(store, config(funds)));
    }
    // A futures deal of the parent at 100 a lot: amount volume x 100 x multiple, commission 1 a lot.
    static CDealDetailPtr futuresDeal(const CAccountDataPtr& parent, const std::string& tradeId, int volume,
                                      int offset = OFFSET_OPEN, int direction = ENTRUST_BUY) {
        CDealDetailPtr d = dealOf(parent, tradeId, "S" + tradeId, FUTURES_MARKET, FUTURES_CODE);
        d->m_nVolume = volume;
        d->m_nOffsetFlag = offset;
        d->m_nDirection = direction;
        d->m_nHedgeFlag = HEDGE_SPECULATION;
        d->m_eBrokerPriceType = BROKER_PRICE_LIMIT;
        d->m_eFutureTradeType = FUTURE_TRADE_COMMON;
        d->m_strTradeTime = "09:30:00";
        d->m_dPrice = 100.0;
        d->m_dTradeAmount = volume * 100.0 * MULTIPLE;
        d->m_dComssion = volume * 1.0;
        return d;
    }
    // The broker's holding of the parent: long speculation of the long side.
    static CPositionDetailPtr parentHolding(const CAccountDataPtr& parent, const std::string& tradeId, int volume,
                                            bool today) {
        CPositionDetailPtr h = testkit::makePosition(parent->getAccountInfo(), FUTURES_MARKET, FUTURES_CODE, volume,
                                                     today ? 0 : volume);
        h->m_strTradeID = tradeId;
        h->m_bIsToday = today;
        h->m_eSideFlag = SIDE_LONG;
        h->m_nCanUseVolume = volume;
        h->m_dLastPrice = 100.0;
        h->m_dOpenPrice = 100.0;
        h->m_dOpenCost = volume * 100.0 * MULTIPLE;
        h->m_dMargin = volume * MARGIN_PER_LOT;
        h->m_dPreSettlementPrice = 100.0;
        return h;
    }
    static std::map<std::string, CDealDetailPtr> dealsByTrade(const CAccountDataPtr& store) {
        std::map<std::string, CDealDetailPtr> out;
        for (const CDealDetailPtr& d : records<CDealDetail>(store)) out[d->m_strTradeID] = d;
        return out;
    }

    PositionCalculator m_positions;
    std::vector<std::string> m_childKeys;
};

TEST_F(ParentChildRoad, FreeDealsOfTheParentAreHandedToTheChildThroughTheSubAccount) {
    struct Case {
        const char* name;
        std::vector<int> freeDeals;  // today's opening deals of the parent, each also held
        int otherToday;              // a today holding of the parent with no deal of its own
        int yesterday;               // a holding of the parent from an earlier day
        int volume;
        bool today;
        std::map<std::string, int> childDeals;  // trade id -> volume the child gets
        int directLines, overnightLines;
    };
    const std::vector<Case> cases = {
        {"free deals 6 and 8", {6, 8}, 0, 0, 10, true, {{"T1", 6}, {"T2", 4}}, 0, 0},
        {"free deal 6 only", {6}, 4, 0, 10, true, {{"T1", 6}}, 1, 0},
        {"overnight", {6}, 0, 4, 4, false, {}, 1, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CAccountDataPtr parent = futuresParent("hand-" + std::to_string(++n));
        const std::string parentKey = parent->getAccountInfo()->getKey();
        const SubAccountPtr sub = child(parent, "A");
        const SubAccountPtr other = child(parent, "B");
        ASSERT_TRUE(m_router->calcNow(parentKey));
        int trade = 0;
        for (int v : c.freeDeals) {
            const std::string id = "T" + std::to_string(++trade);
            push(parentKey, futuresDeal(parent, id, v));
            push(parentKey, parentHolding(parent, id, v, true));
        }
        if (c.otherToday) push(parentKey, parentHolding(parent, "T8", c.otherToday, true));
        if (c.yesterday) push(parentKey, parentHolding(parent, "T9", c.yesterday, false));
        const CAccountDataPtr store = sub->getData();
        const double commission = store->getAccountDetail()->m_dCommission;

        testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
        EXPECT_TRUE(m_positions.adjustPositionOfChildByParent(
            parent, {store, other->getData()}, sub, {testkit::adjustItem(FUTURES_MARKET, FUTURES_CODE, c.volume, c.today)}));
        EXPECT_EQ(c.directLines, log.count("直接调整仓位, accountKey: " + parentKey));
        EXPECT_EQ(c.overnightLines, log.count("证券和信用隔夜仓调整, 不调整成交, accountKey: " + parentKey));
        EXPECT_EQ(c.volume, volumeOf(store));
        EXPECT_EQ(0, volumeOf(other->getData()));

        const std::map<std::string, CDealDetailPtr> deals = dealsByTrade(store);
        ASSERT_EQ(c.childDeals.size(), deals.size());
        double handedCommission = 0.0;
        for (const auto& want : c.childDeals) {
            SCOPED_TRACE(want.first);
            ASSERT_TRUE(deals.count(want.first));
            const CDealDetail& d = *deals.at(want.first);
            EXPECT_EQ(want.second, d.m_nVolume);
            EXPECT_EQ(store->getAccountInfo(), d.m_accountInfo);
            // Scaled by what the child takes of the parent's deal: 4 of 8 halves them.
            EXPECT_DOUBLE_EQ(want.second * 1.0, d.m_dComssion);
            EXPECT_DOUBLE_EQ(want.second * 1000.0, d.m_dTradeAmount);
            handedCommission += d.m_dComssion;
        }
        EXPECT_EQ(c.childDeals.size(), sub->deals().size()) << "applied once, as the sub-account's own";
        if (!c.childDeals.empty()) {
            EXPECT_NEAR(commission + handedCommission, store->getAccountDetail()->m_dCommission, 1e-9);
        }

        // The parent's next push runs the sub-accounts' calculation: the handed deals and what
        // they opened stay with the child, and are not free for the other child.
        push(parentKey, parentHolding(parent, "T7", 0, true));
        EXPECT_EQ(c.childDeals.size(), records<CDealDetail>(store).size());
        EXPECT_EQ(c.volume, volumeOf(store));
        if (c.childDeals.size() == 2) {
            const int left = 14 - c.volume;
            EXPECT_FALSE(m_positions.adjustPositionOfChildByParent(
                parent, {store, other->getData()}, other,
                {testkit::adjustItem(FUTURES_MARKET, FUTURES_CODE, left + 1, true)}))
                << "what the first child holds is no longer the parent's to hand out";
            EXPECT_TRUE(m_positions.adjustPositionOfChildByParent(
                parent, {store, other->getData()}, other, {testkit::adjustItem(FUTURES_MARKET, FUTURES_CODE, left, true)}));
            const std::map<std::string, CDealDetailPtr> otherDeals = dealsByTrade(other->getData());
            ASSERT_EQ(1u, otherDeals.size()) << "only what the first child left of T2";
            EXPECT_EQ(left, otherDeals.begin()->second->m_nVolume);
            EXPECT_EQ("T2", otherDeals.begin()->first);
        }
    }
}

TEST_F(ParentChildRoad, ADealTheChildHoldsIsNeverFiledAgainWithAnotherVolume) {
    const CAccountDataPtr parent = futuresParent("hand-again");
    const std::string parentKey = parent->getAccountInfo()->getKey();
    const SubAccountPtr sub = child(parent, "A");
    ASSERT_TRUE(m_router->calcNow(parentKey));
    push(parentKey, futuresDeal(parent, "T1", 8));
    push(parentKey, parentHolding(parent, "T1", 8, true));
    const CAccountDataPtr store = sub->getData();
    const PositionAdjustItem item = testkit::adjustItem(FUTURES_MARKET, FUTURES_CODE, 4, true);
    ASSERT_TRUE(m_positions.adjustPositionOfChildByParent(parent, {store}, sub, {item}));
    ASSERT_EQ(1u, records<CDealDetail>(store).size());

    // T1 has 4 left, but the child already holds its record: the rest moves directly.
    PositionAdjustItem three = item;
    three.m_nVolume = 3;
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    EXPECT_TRUE(m_positions.adjustPositionOfChildByParent(parent, {store}, sub, {three}));
    EXPECT_EQ(1, log.count("直接调整仓位"));
    const std::vector<CDealDetailPtr> deals = records<CDealDetail>(store);
    ASSERT_EQ(1u, deals.size());
    EXPECT_EQ(4, deals[0]->m_nVolume);
    EXPECT_EQ(7, volumeOf(store));
}

// A day of a futures parent with two children: moves by deal and direct, the parent's
// adjustable volume, a forced close after the parent's close; then what a restart finds.
TEST_F(ParentChildRoad, AFuturesParentAndTwoChildrenThroughADay) {
    const CAccountDataPtr parent = futuresParent("day-f");
    const std::string parentKey = parent->getAccountInfo()->getKey();
    const SubAccountPtr a = child(parent, "A");
    const SubAccountPtr b = child(parent, "B");
    ASSERT_TRUE(m_router->calcNow(parentKey));
    push(parentKey, futuresDeal(parent, "T1", 6));
    push(parentKey, futuresDeal(parent, "T2", 8));
    push(parentKey, parentHolding(parent, "T1", 6, true));
    push(parentKey, parentHolding(parent, "T2", 8, true));
    push(parentKey, parentHolding(parent, "T9", 4, false));
    const std::vector<CAccountDataPtr> children = {a->getData(), b->getData()};
    const auto move = [&](const SubAccountPtr& sub, int volume, bool today) {
        return m_positions.adjustPositionOfChildByParent(
            parent, children, sub, {testkit::adjustItem(FUTURES_MARKET, FUTURES_CODE, volume, today)});
    };

    // A takes T1 whole; B 7 of T2 (commission and amount 7/8 of it) and 2 of the earlier lots.
    ASSERT_TRUE(move(a, 6, true));
    ASSERT_TRUE(move(b, 7, true));
    ASSERT_TRUE(move(b, 2, false));
    EXPECT_EQ(6, volumeOf(a->getData()));
    EXPECT_EQ(9, volumeOf(b->getData()));
    const std::map<std::string, CDealDetailPtr> dealsB = dealsByTrade(b->getData());
    ASSERT_EQ(1u, dealsB.size());
    EXPECT_EQ(7, dealsB.at("T2")->m_nVolume);
    EXPECT_DOUBLE_EQ(7.0, dealsB.at("T2")->m_dComssion);
    EXPECT_DOUBLE_EQ(7000.0, dealsB.at("T2")->m_dTradeAmount);
    // A move up books volume x last price, futures too: 2 x 100.
    EXPECT_DOUBLE_EQ(200.0, b->getData()->getAccountDetail()->m_dDeposit);
    EXPECT_DOUBLE_EQ(0.0, a->getData()->getAccountDetail()->m_dDeposit);

    // Left to hand out: today 14 - 6 - 7, earlier 4 - 2, as one entry.
    std::vector<ParentStatics> table;
    m_positions.getParentCanAdjust(parent, children, table, false);
    ASSERT_EQ(1u, table.size());
    EXPECT_EQ(1, table[0].m_nTodayAdjustable);
    EXPECT_EQ(2, table[0].m_nYesterdayAdjustable);

    // The parent closes 4 of today's: 10 left against the children's 13. A, first, closes 3.
    push(parentKey, parentHolding(parent, "T1", 2, true));
    const CDealDetailPtr close = futuresDeal(parent, "T3", 4, OFFSET_CLOSE_TODAY, ENTRUST_SELL);
    push(parentKey, close);
    std::map<CAccountDataPtr, int> closed;
    EXPECT_EQ(3, m_positions.checkClosePosition(parent, children, close, closed));
    ASSERT_EQ(1u, closed.size());
    EXPECT_EQ(3, closed[a->getData()]);
    EXPECT_EQ(3, volumeOf(a->getData()));
    EXPECT_EQ(9, volumeOf(b->getData()));
    EXPECT_TRUE(dealsByTrade(a->getData()).count("T1")) << "no record of the parent's close lands in the child";
    EXPECT_FALSE(dealsByTrade(a->getData()).count("T3"));
    // Funds: each child pays the commission of its share of the deals (1 a lot) and holds
    // margin for what it holds, the carved lots at the parent's figure.
    const auto funds = [](const SubAccountPtr& sub) { return sub->getData()->getAccountDetail(); };
    EXPECT_DOUBLE_EQ(6.0, funds(a)->m_dCommission);
    EXPECT_DOUBLE_EQ(3 * MARGIN_PER_LOT, funds(a)->m_dCurrMargin);
    EXPECT_DOUBLE_EQ(0.0, funds(a)->m_dCloseProfit) << "closed at the open price";
    EXPECT_DOUBLE_EQ(7.0, funds(b)->m_dCommission);
    EXPECT_DOUBLE_EQ(9 * MARGIN_PER_LOT, funds(b)->m_dCurrMargin);
    // The parent's next push runs the children's calculation: the close stays.
    push(parentKey, parentHolding(parent, "T7", 0, true));
    EXPECT_EQ(3, volumeOf(a->getData()));

    // A restart: new sub-accounts over new stores find the holdings, deals and funds saved.
    m_persist.restart();
    const SubAccountPtr a2 = child(parent, "A");
    const SubAccountPtr b2 = child(parent, "B");
    ASSERT_TRUE(m_router->calcNow(parentKey));
    EXPECT_EQ(3, volumeOf(a2->getData()));
    EXPECT_EQ(9, volumeOf(b2->getData()));
    EXPECT_EQ(1u, dealsByTrade(a2->getData()).count("T1"));
    EXPECT_EQ(7, dealsByTrade(b2->getData()).at("T2")->m_nVolume);
    EXPECT_DOUBLE_EQ(200.0, funds(b2)->m_dDeposit);
    EXPECT_DOUBLE_EQ(6.0, funds(a2)->m_dCommission);
    EXPECT_DOUBLE_EQ(3 * MARGIN_PER_LOT, funds(a2)->m_dCurrMargin);
    EXPECT_DOUBLE_EQ(9 * MARGIN_PER_LOT, funds(b2)->m_dCurrMargin);
    m_positions.getParentCanAdjust(parent, {a2->getData(), b2->getData()}, table, false);
    ASSERT_EQ(1u, table.size());
    EXPECT_EQ(0, table[0].m_nTodayAdjustable) << "10 - 3 - 7 after the close";
    EXPECT_EQ(2, table[0].m_nYesterdayAdjustable);
}

// A day of a stock parent with one child: 1000 shares moved up at the last price 10, new open
// prices, bonus shares, a repayment; the funds and what a restart finds.
TEST_F(ParentChildRoad, AStockParentAndItsChildThroughADay) {
    const CAccountDataPtr parent = parentStore(BROKER_TYPE_STOCK, "day-s");
    const std::string parentKey = parent->getAccountInfo()->getKey();
    parent->setData(stockFee(parent->getAccountInfo(), "SH", "600000"));
    parent->setInitialized(true);
    const SubAccountPtr c = child(parent, "C");
    ASSERT_TRUE(m_router->calcNow(parentKey));
    CPositionDetailPtr held = testkit::makePosition(parent->getAccountInfo(), "SH", "600000", 1000, 1000);
    held->m_eSideFlag = SIDE_LONG;
    held->m_bIsToday = false;
    held->m_nCanUseVolume = 1000;
    held->m_nOnRoadVolume = held->m_nFrozenVolume = 0;
    held->m_dLastPrice = 10.0;
    held->m_dOpenPrice = 9.0;
    held->m_dOpenCost = held->m_dPositionCost = 9000.0;
    held->m_dMarketValue = held->m_dInstrumentValue = 10000.0;
    held->m_dFloatProfit = held->m_dPositionProfit = 1000.0;
    push(parentKey, held);
    const CAccountDataPtr store = c->getData();
    const auto holding = [&store]() {
        const std::vector<CPositionDetailPtr> all = records<CPositionDetail>(store);
        return all.size() == 1 ? all[0] : CPositionDetailPtr();
    };

    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    ASSERT_TRUE(m_positions.adjustPositionOfChildByParent(parent, {store}, c,
                                                          {testkit::adjustItem("SH", "600000", 1000, false)}));
    EXPECT_EQ(1, log.count("证券和信用隔夜仓调整, 不调整成交, accountKey: " + parentKey));
    ASSERT_TRUE(holding());
    EXPECT_EQ(1000, holding()->m_nVolume);
    EXPECT_EQ(1000, holding()->m_nCanUseVolume);
    EXPECT_DOUBLE_EQ(10000.0, holding()->m_dOpenCost) << "valued at the last price";
    EXPECT_DOUBLE_EQ(10000.0, store->getAccountDetail()->m_dDeposit);
    EXPECT_EQ(1000, volumeOf(parent)) << "the parent's holding is never reduced";

    // Cost 10000 to 9.5 a share: 500 taken out; then to 10.5: 1000 paid in.
    const auto openPrice = [&](double price) {
        return m_positions.adjustOpenPriceOfChildByParent(parent, c, {testkit::openPriceItem("SH", "600000", price)});
    };
    ASSERT_TRUE(openPrice(9.5));
    EXPECT_DOUBLE_EQ(500.0, store->getAccountDetail()->m_dWithdraw);
    ASSERT_TRUE(openPrice(10.5));
    EXPECT_DOUBLE_EQ(11000.0, store->getAccountDetail()->m_dDeposit);
    EXPECT_DOUBLE_EQ(10500.0, holding()->m_dOpenCost);

    // Bonus shares: 100 usable now, 100 on the road.
    ASSERT_TRUE(m_positions.adjustPositionByStockDividend(parent, {store}, c,
                                                          {testkit::adjustItem("SH", "600000", 100, false),
                                                           testkit::adjustItem("SH", "600000", 100, true)},
                                                          0.0));
    EXPECT_EQ(1200, holding()->m_nVolume);
    EXPECT_EQ(1100, holding()->m_nCanUseVolume);
    EXPECT_EQ(100, holding()->m_nOnRoadVolume);

    // 300 repaid at the last price 10: 3000 out of the cost, into the withdrawals and the debt.
    const double debt = store->getAccountDetail()->m_dTotalDebt;
    const int yesterday = holding()->m_nYesterdayVolume;
    ASSERT_TRUE(m_positions.adjustPositionByRepayStock(parent, {store}, c,
                                                       {testkit::adjustItem("SH", "600000", -300, false)}));
    EXPECT_EQ(900, holding()->m_nVolume);
    EXPECT_EQ(800, holding()->m_nCanUseVolume);
    EXPECT_EQ(yesterday - 300, holding()->m_nYesterdayVolume);
    EXPECT_DOUBLE_EQ(7500.0, holding()->m_dOpenCost);
    EXPECT_NEAR(7500.0 / 900, holding()->m_dOpenPrice, 1e-9);
    EXPECT_DOUBLE_EQ(3500.0, store->getAccountDetail()->m_dWithdraw);
    EXPECT_DOUBLE_EQ(debt + 3000.0, store->getAccountDetail()->m_dTotalDebt);

    // A restart: a new sub-account over a new store finds the holding and the funds saved.
    m_persist.restart();
    const SubAccountPtr c2 = child(parent, "C");
    ASSERT_TRUE(m_router->calcNow(parentKey));
    const std::vector<CPositionDetailPtr> reloaded = records<CPositionDetail>(c2->getData());
    ASSERT_EQ(1u, reloaded.size());
    EXPECT_EQ(900, reloaded[0]->m_nVolume);
    EXPECT_EQ(800, reloaded[0]->m_nCanUseVolume);
    EXPECT_EQ(100, reloaded[0]->m_nOnRoadVolume);
    EXPECT_DOUBLE_EQ(7500.0, reloaded[0]->m_dOpenCost);
    EXPECT_DOUBLE_EQ(11000.0, c2->getData()->getAccountDetail()->m_dDeposit);
    EXPECT_DOUBLE_EQ(3500.0, c2->getData()->getAccountDetail()->m_dWithdraw);
}


// A stock parent sells below what its child holds: the child is closed by its share of the sale,
// not by the whole sale's amount.
TEST_F(ParentChildRoad, AForcedCloseCostsTheChildItsShareOfTheParentsSale) {
    const CAccountDataPtr parent = parentStore(BROKER_TYPE_STOCK, "fc-s");
    const std::string parentKey = parent->getAccountInfo()->getKey();
    // No commission: the share of the sale is all that moves the cost.
    parent->setData(stockFee(parent->getAccountInfo(), "SH", "600000", 0.0));
    parent->setInitialized(true);
    const SubAccountPtr c = child(parent, "C");
    ASSERT_TRUE(m_router->calcNow(parentKey));
    const auto parentHeld = [&](int volume) {
        CPositionDetailPtr h = testkit::makePosition(parent->getAccountInfo(), "SH", "600000", volume, volume);
        h->m_eSideFlag = SIDE_LONG;
        h->m_bIsToday = false;
        h->m_nCanUseVolume = volume;
        h->m_nOnRoadVolume = h->m_nFrozenVolume = 0;
        h->m_dLastPrice = h->m_dOpenPrice = 10.0;
        h->m_dOpenCost = h->m_dPositionCost = h->m_dMarketValue = h->m_dInstrumentValue = volume * 10.0;
        h->m_dFloatProfit = h->m_dPositionProfit = 0.0;
        return h;
    };
    push(parentKey, parentHeld(1100));
    const CAccountDataPtr store = c->getData();
    ASSERT_TRUE(m_positions.adjustPositionOfChildByParent(parent, {store}, c,
                                                          {testkit::adjustItem("SH", "600000", 300, false)}));
    std::vector<CPositionDetailPtr> held = records<CPositionDetail>(store);
    ASSERT_EQ(1u, held.size());
    ASSERT_DOUBLE_EQ(3000.0, held[0]->m_dOpenCost);

    // The parent sells 1000 at 12.0 and keeps 100: the child gives up 200.
    CDealDetailPtr sale = dealOf(parent, "TS", "SS");
    sale->m_nOffsetFlag = OFFSET_CLOSE;
    sale->m_nDirection = ENTRUST_SELL;
    sale->m_nHedgeFlag = HEDGE_SPECULATION;
    sale->m_eEntrustType = ENTRUST_BUY_SELL;
    sale->m_strTradeTime = "10:00:00";
    sale->m_nVolume = 1000;
    sale->m_dPrice = 12.0;
    sale->m_dTradeAmount = 12000.0;
    sale->m_dComssion = 0.0;
    push(parentKey, parentHeld(100));
    std::map<CAccountDataPtr, int> result;
    EXPECT_EQ(200, m_positions.checkClosePosition(parent, {store}, sale, result));
    EXPECT_EQ(200, result[store]);
    held = records<CPositionDetail>(store);
    ASSERT_EQ(1u, held.size());
    EXPECT_EQ(100, held[0]->m_nVolume);
    EXPECT_DOUBLE_EQ(600.0, held[0]->m_dOpenCost);
    EXPECT_DOUBLE_EQ(6.0, held[0]->m_dOpenPrice);
    EXPECT_EQ(1000, sale->m_nVolume) << "the parent's deal is left alone";
    EXPECT_DOUBLE_EQ(12000.0, sale->m_dTradeAmount);
}

}  // namespace
}  // namespace zavodurez
