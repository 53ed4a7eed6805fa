// Position costs as shared records: a holder of a cost record sees every later fold and fix;
// a cost fixed by hand survives a refold and a restart of the persistence layer; a deal
// without a trade date leaves the store's date and bases alone.
#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/cost/CostData.h"
#include "recstore/records/CCostDetail.h"
#include "recstore/records/COpenPriceAdjustItem.h"
#include "kit/store/StoreFixture.h"
#include "kit/store/PersistFile.h"

namespace zavodurez {
namespace {

const char* const kDay1 = "20260302";
const char* const kDay2 = "20260303";

struct DealSpec {
    const char* tradeId;
    int offset;
    int volume;
    double amount;
    const char* time;
    const char* date;
};

// Bought 100 for 1000 and 200 for 2600, then sold 150: 150 left at 1800.0 (12.0 each).
const std::vector<DealSpec> kDay1Deals = {
    {"A1", OFFSET_CLOSE, 150, 2000.0, "10:30:00", kDay1},
    {"B1", OFFSET_OPEN, 100, 1000.0, "09:30:00", kDay1},
    {"C1", OFFSET_OPEN, 200, 2600.0, "10:00:00.5", kDay1},
};

class CostSharedRecordTest : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_store = newStore();
    }

    CAccountDataPtr newStore() { return makeStore(BROKER_TYPE_STOCK, "SHAREDCOST", false); }

    static CDealDetailPtr addDeal(const CAccountDataPtr& store, const DealSpec& s) {
        CDealDetailPtr d = testkit::makeDeal(store->getAccountInfo(), s.tradeId, std::string("O") + s.tradeId,
                                             s.volume, "SH", "600000");
        d->m_nOffsetFlag = s.offset;
        d->m_dTradeAmount = s.amount;
        d->m_strTradeTime = s.time;
        d->m_strTradeDate = s.date;
        store->setData(d);
        return d;
    }
    static void addDeals(const CAccountDataPtr& store, const std::vector<DealSpec>& specs) {
        for (const DealSpec& s : specs) addDeal(store, s);
    }
    static CPositionDetailPtr addPosition(const CAccountDataPtr& store, int volume) {
        CPositionDetailPtr p = testkit::makePosition(store->getAccountInfo(), "SH", "600000", volume);
        p->m_strOpenDate = kDay1;
        p->m_strTradeID = "";
        p->m_strSubKey = "";
        p->m_eSideFlag = SIDE_LONG;
        store->setData(p);
        return p;
    }
    static CostDataPtr newCosts(const CAccountDataPtr& store) {
        CostDataPtr cost = boost::make_shared<CostData>();
        EXPECT_TRUE(cost->initCostData(store, kDay1));
        return cost;
    }
    // The store's own cost data, the day's deals folded in.
    static CostDataPtr storeCosts(const CAccountDataPtr& store) {
        CostData::initFor(store, kDay1);
        return store->getCostData();
    }
    static bool fix(const CostDataPtr& cost, const CAccountDataPtr& store, double price) {
        COpenPriceAdjustItem item;
        item.m_strExchangeID = "SH";
        item.m_strInstrumentID = "600000";
        item.m_dSingleCost = price;
        item.m_nVolume = 1;
        return cost->fixSingleCost(store, item);
    }
    static void expectFigures(const CCostDetailPtr& c, int volume, double total, double single) {
        EXPECT_EQ(volume, c->m_nVolume);
        EXPECT_DOUBLE_EQ(total, c->m_dTotalCost);
        EXPECT_DOUBLE_EQ(single, c->m_dSingleCost);
    }
    static void expectCost(const CostDataPtr& cost, int volume, double total, double single) {
        expectFigures(cost->getCostDetail("SH", "600000"), volume, total, single);
    }

    testkit::PersistFile m_persist;
    CAccountDataPtr m_store;
};

// Each way of changing a stored cost changes the record that getCostDetail handed out.
TEST_F(CostSharedRecordTest, HolderOfTheRecordSeesEveryChange) {
    struct Case {
        const char* name;
        std::function<void(const CAccountDataPtr&, const CostDataPtr&)> change;
        int volume;
        double total;
        double single;
    };
    const std::vector<Case> cases = {
        {"fold of the account's new deals",
         [](const CAccountDataPtr& store, const CostDataPtr& cost) {
             addDeal(store, {"D1", OFFSET_OPEN, 50, 650.0, "11:00:00", kDay1});
             cost->calcCostByDeal(store);
         },
         200, 2450.0, 12.25},
        {"fold of one deal into its position",
         [](const CAccountDataPtr& store, const CostDataPtr&) {
             CDealDetailPtr d = addDeal(store, {"D1", OFFSET_OPEN, 50, 650.0, "11:00:00", kDay1});
             CPositionDetailPtr p = addPosition(store, 200);
             p->m_dTotalCost = 1800.0;
             EXPECT_TRUE(CostData::calcCostByDeal(store, d, p));
         },
         200, 2450.0, 12.25},
        {"cost fixed by hand",
         [](const CAccountDataPtr& store, const CostDataPtr& cost) {
             addPosition(store, 150);
             EXPECT_TRUE(fix(cost, store, 10.5));
         },
         150, 1575.0, 10.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_store = newStore();
        addDeals(m_store, kDay1Deals);
        CostDataPtr cost = storeCosts(m_store);
        CCostDetailPtr held = cost->getCostDetail("SH", "600000");
        expectFigures(held, 150, 1800.0, 12.0);

        c.change(m_store, cost);
        EXPECT_EQ(held, cost->getCostDetail("SH", "600000"));
        expectFigures(held, c.volume, c.total, c.single);
    }
}

// The fix holds through a refold of the day's deals, through a save and a restart with a
// refold, and later deals fold onto the fixed cost.
TEST_F(CostSharedRecordTest, FixedCostSurvivesRefoldAndRestart) {
    addDeals(m_store, kDay1Deals);
    addPosition(m_store, 150);
    CostDataPtr cost = newCosts(m_store);
    cost->calcCostByDeal(m_store);
    ASSERT_TRUE(fix(cost, m_store, 10.5));
    expectCost(cost, 150, 1575.0, 10.5);

    cost->clearIDs();
    cost->calcCostByDeal(m_store);
    expectCost(cost, 150, 1575.0, 10.5);

    ASSERT_TRUE(cost->flushBuff(true));
    m_persist.restart();
    CAccountDataPtr again = newStore();
    addDeals(again, kDay1Deals);
    addPosition(again, 150);
    CostDataPtr reloaded = newCosts(again);
    expectCost(reloaded, 150, 1575.0, 10.5);
    reloaded->clearIDs();
    reloaded->calcCostByDeal(again);
    expectCost(reloaded, 150, 1575.0, 10.5);

    // Bought 50 more for 600: (1575 + 600) / 200, also after the next refold.
    addDeal(again, {"E1", OFFSET_OPEN, 50, 600.0, "13:00:00", kDay1});
    reloaded->calcCostByDeal(again);
    expectCost(reloaded, 200, 2175.0, 10.875);
    reloaded->clearIDs();
    reloaded->calcCostByDeal(again);
    expectCost(reloaded, 200, 2175.0, 10.875);
}

// One deal folded into its position sets the store's trade date from the deal; a deal without
// a date neither moves the date nor drops the day's bases, so a refold counts each deal once.
TEST_F(CostSharedRecordTest, DealWithoutTradeDateKeepsDateAndBases) {
    struct Case {
        const char* dealDate;
        const char* storeDate;
    };
    const std::vector<Case> cases = {{"", kDay1}, {kDay1, kDay1}, {kDay2, kDay2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("deal date '") + c.dealDate + "'");
        m_store = newStore();
        addDeals(m_store, kDay1Deals);
        CostDataPtr cost = storeCosts(m_store);

        CDealDetailPtr d = addDeal(m_store, {"D1", OFFSET_OPEN, 50, 650.0, "11:00:00", c.dealDate});
        CPositionDetailPtr p = addPosition(m_store, 200);
        p->m_dTotalCost = 1800.0;
        ASSERT_TRUE(CostData::calcCostByDeal(m_store, d, p));
        EXPECT_EQ(c.storeDate, cost->getDate(false));
        expectCost(cost, 200, 2450.0, 12.25);

        if (std::string(c.storeDate) != kDay1) continue;  // a new day folds onto the costs as they stand
        cost->clearIDs();
        cost->calcCostByDeal(m_store);
        expectCost(cost, 200, 2450.0, 12.25);
    }
}

}  // namespace
}  // namespace zavodurez
