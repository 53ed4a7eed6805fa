// Positions carried into the funds record: the class field a stock-like position's value goes
// to, the Stock Connect value at the account's rate, unset margins, positions without a
// direction, and the margin a combination leg relieves against its other leg.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>

#include "kit/calculator/FundsFixture.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/records/CCombinePositionDetail.h"

namespace zavodurez {
namespace {

// Carries positions into an account's funds record and checks the totals that result. There are
// two roads: calcAccountDetailByPosition applies the difference between a position and its
// previous state, where a null previous means it is new, and calcAccountDetailByPositionDetail
// sums the positions filed in the store. Where a test uses both roads, they must agree. The tests
// read and preset the store's live funds record, so each case starts a store of its own.
class FundsByPositionTest : public testkit::FundsFixture {
protected:
    // Builds the position but does not file it; the caller decides whether the store gets to know
    // it.
    CPositionDetailPtr valued(const CAccountDataPtr& store, const std::string& market, const std::string& code,
                              double value, int volume = 100) {
        CPositionDetailPtr p = testkit::makePosition(store->getAccountInfo(), market, code, volume);
        p->m_dInstrumentValue = value;
        return p;
    }
    // Refers to the store's own record, so an assignment through it presets the account's totals.
    // The reference is good only while the store keeps that record.
    CAccountDetail& funds(const CAccountDataPtr& store) { return *store->getAccountDetail(); }
    // The position carried in as a change from nothing, or filed and summed by the rebuild.
    void carry(const CAccountDataPtr& store, const CPositionDetailPtr& p, bool incremental) {
        if (incremental) {
            m_funds->calcAccountDetailByPosition(store, p, CPositionDetailPtr());
        } else {
            // The rebuild reads its positions from the store, so filing must come first. The other
            // road is handed the position directly and works without it being filed.
            store->setData(p);
            m_funds->calcAccountDetailByPositionDetail(store);
        }
    }
};

// The code decides the class on the same market. Whatever the class, the value of 1000 also enters
// m_dInstrumentValue, and at most one class field receives it.
TEST_F(FundsByPositionTest, AStockLikeValueGoesToTheFieldOfItsClassOnBothRoads) {
    struct Case {
        const char* name;
        const char* code;
        double stock, bond, fund, repo;
    };
    // The four numbers are the expected stock, bond, fund and repo values. Standard bonds and
    // reverse repos share the repo field, and the last code has a value that reaches the total but
    // no class.
    const Case cases[] = {
        {"share", "600000", 1000, 0, 0, 0},         {"bond", "010107", 0, 1000, 0, 0},
        {"listed fund", "500001", 0, 0, 1000, 0},   {"ETF", "510050", 0, 0, 1000, 0},
        {"standard bond", "888880", 0, 0, 0, 1000}, {"reverse repo", "204001", 0, 0, 0, 1000},
        {"of no class", "799999", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (bool incremental : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (incremental ? ", by change" : ", by rebuild"));
            // The road is part of the store name, so the rebuild does not begin with the figures
            // of the change.
            CAccountDataPtr store =
                started(BROKER_TYPE_STOCK, std::string("class-") + c.name + (incremental ? "-i" : "-r"));
            carry(store, valued(store, "SH", c.code, 1000.0), incremental);
            const CAccountDetail& d = funds(store);
            EXPECT_DOUBLE_EQ(1000.0, d.m_dInstrumentValue);
            EXPECT_DOUBLE_EQ(c.stock, d.m_dStockValue);
            EXPECT_DOUBLE_EQ(c.bond, d.m_dBondValue);
            EXPECT_DOUBLE_EQ(c.fund, d.m_dFundValue);
            EXPECT_DOUBLE_EQ(c.repo, d.m_dRepoValue);
            EXPECT_DOUBLE_EQ(0.0, d.m_dLongValue);
        }
    }
}

// Two totals are kept side by side. The stock value adds up as given, 1000 + 500 = 1500, while the
// rated value takes each position at 0.8, 800 + 400 = 1200.
TEST_F(FundsByPositionTest, StockConnectValueIsCountedAtTheSellingRate) {
    CAccountDataPtr store = started(BROKER_TYPE_HGT, "hgt-rate");
    // The rates have to be in place before the first position is carried in, because its value is
    // converted during that call.
    stockConnectRates(store);

    CPositionDetailPtr first = valued(store, "HGT", "00700", 1000.0);
    m_funds->calcAccountDetailByPosition(store, first, CPositionDetailPtr());
    EXPECT_DOUBLE_EQ(1000.0, funds(store).m_dStockValue);
    EXPECT_DOUBLE_EQ(800.0, funds(store).m_dRateInstrumentValue);
    // The rate used is also written back onto the position that was passed in.
    EXPECT_DOUBLE_EQ(0.8, first->m_dExchangeRate);

    CPositionDetailPtr second = valued(store, "HGT", "00005", 500.0);
    m_funds->calcAccountDetailByPosition(store, second, CPositionDetailPtr());
    EXPECT_DOUBLE_EQ(1500.0, funds(store).m_dStockValue);
    EXPECT_DOUBLE_EQ(1200.0, funds(store).m_dRateInstrumentValue);

    // The rebuild gives the same figures.
    store->setData(first);
    store->setData(second);
    // Cleared so that the 1200 below has to be computed anew. The stock value stays at 1500 on
    // purpose: a rebuild that added to it instead of starting over would end at 3000.
    funds(store).m_dRateInstrumentValue = 0.0;
    m_funds->calcAccountDetailByPositionDetail(store);
    EXPECT_DOUBLE_EQ(1500.0, funds(store).m_dStockValue);
    EXPECT_DOUBLE_EQ(1200.0, funds(store).m_dRateInstrumentValue);
}

// A gold account takes the futures rules of a change without the futures margin recomputation,
// so the margin the change carries stays in the record.
TEST_F(FundsByPositionTest, AnUnsetMarginOrCloseProfitOnEitherSideLeavesItsTotalAlone) {
    // A marker for "not set", not an amount. A difference taken with it on either side would carry
    // the marker into the account's total.
    const double unset = INVALID_DOUBLE;
    struct Case {
        const char* name;
        double before, after;
        double change;
    };
    // With both sides set the change is 300 - 100 = 200. If one side is unset there is no
    // meaningful difference, so the expected change is 0, not 300 or -100.
    const Case cases[] = {
        {"both set", 100.0, 300.0, 200.0},
        {"previous unset", unset, 300.0, 0.0},
        {"new unset", 100.0, unset, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = started(BROKER_TYPE_GOLD, std::string("unset-") + c.name);
        // The totals start away from zero, so a total left alone can be told from one that was
        // reset.
        funds(store).m_dCurrMargin = 1000.0;
        funds(store).m_dCloseProfit = 50.0;
        CPositionDetailPtr previous = valued(store, "SGE", "Au(T+D)", 0.0);
        previous->m_dMargin = c.before;
        previous->m_dCloseProfit = c.before;
        // Copied from the previous state, so margin and close profit are the only fields in which
        // the two differ.
        CPositionDetailPtr now = boost::dynamic_pointer_cast<CPositionDetail>(previous->copy());
        now->m_dMargin = c.after;
        now->m_dCloseProfit = c.after;
        m_funds->calcAccountDetailByPosition(store, now, previous);
        EXPECT_DOUBLE_EQ(1000.0 + c.change, funds(store).m_dCurrMargin);
        EXPECT_DOUBLE_EQ(50.0 + c.change, funds(store).m_dCloseProfit);
    }
}

// Checked on both roads and for both kinds, since the change and the rebuild each have to skip
// such a position by themselves.
TEST_F(FundsByPositionTest, APositionWithoutADirectionCountsForNothingNotEvenItsCloseProfit) {
    for (int kind : {BROKER_TYPE_STOCK, BROKER_TYPE_GOLD}) {
        for (bool incremental : {true, false}) {
            SCOPED_TRACE(std::to_string(kind) + (incremental ? ", by change" : ", by rebuild"));
            CAccountDataPtr store = started(kind, "no-direction-" + std::to_string(kind) + (incremental ? "-i" : "-r"));
            CPositionDetailPtr p = valued(store, "SH", "600000", 1000.0);
            // Direction 0 is neither a buy nor a sell. The amounts set below are all nonzero, so
            // any one that slipped through would show in its total.
            p->m_nDirection = 0;
            p->m_dPositionProfit = 70.0;
            p->m_dCloseProfit = 30.0;
            p->m_dMargin = p->m_dPositionCost = 500.0;
            p->m_dOpenPrice = 10.0;
            carry(store, p, incremental);
            const CAccountDetail& d = funds(store);
            EXPECT_DOUBLE_EQ(0.0, d.m_dInstrumentValue);
            EXPECT_DOUBLE_EQ(0.0, d.m_dPositionProfit);
            EXPECT_DOUBLE_EQ(0.0, d.m_dCloseProfit);
            EXPECT_DOUBLE_EQ(0.0, d.m_dCurrMargin);
        }
    }
}

TEST_F(FundsByPositionTest, ALegOfThreeAgainstALegOfFiveRelievesTheSmallerMarginOfThree) {
    CAccountDataPtr store = started(BROKER_TYPE_GOLD, "legs");
    CAccountInfoPtr account = store->getAccountInfo();
    // Builds a leg together with the combination record that describes it. Only the combination
    // record is filed here; the position is returned, and the caller files it or passes it on.
    auto leg = [&](const std::string& code, int legId, int direction, int volume, double margin) {
        CPositionDetailPtr p = testkit::makePosition(account, "SGE", code, volume, 0, direction);
        p->m_strTradeID = "T" + std::to_string(legId);
        p->m_eSideFlag = SIDE_LONG;
        p->m_ePositionType = FUTURE_TRADE_COMBINATION;
        p->m_eFutureTradeType = FUTURE_TRADE_COMBINATION;
        // Both legs carry the same combination id and differ in leg id, trade id and direction.
        // The combination record repeats these values, so they must be kept equal in both places.
        p->m_strComTradeID = "C1";
        p->m_nLegId = legId;
        p->m_dMargin = margin;
        p->m_dInstrumentValue = 0.0;
        CCombinePositionDetailPtr combined = boost::make_shared<CCombinePositionDetail>();
        combined->m_accountInfo = account;
        combined->m_strExchangeID = "SGE";
        combined->m_strComTradeID = "C1";
        combined->m_nLegId = legId;
        combined->m_strInstrumentID = code;
        combined->m_nHedgeFlag = p->m_nHedgeFlag;
        combined->m_nDirection = direction;
        combined->m_strTradeID = p->m_strTradeID;
        combined->m_nVolume = volume;
        store->setData(combined);
        return p;
    };
    // The other leg: 5 contracts holding 400 (80 each); it is in the store, not yet counted.
    store->setData(leg("Ag(T+D)", 1, ENTRUST_SELL, 5, 400.0));
    // The new leg: 3 contracts holding 300 (100 each). Relief min(300, 80 x 3) = 240.
    CPositionDetailPtr three = leg("Au(T+D)", 0, ENTRUST_BUY, 3, 300.0);
    // The leg brings its margin of 300 and the relief of 240 is taken off, which leaves 60. The
    // other leg's 400 is not in the total, because that leg was filed but never carried in.
    m_funds->calcAccountDetailByPosition(store, three, CPositionDetailPtr());
    EXPECT_DOUBLE_EQ(60.0, funds(store).m_dCurrMargin);

    // Down to 2 contracts holding 200: the 240 come back, min(200, 80 x 2) = 160 go.
    CPositionDetailPtr two = boost::dynamic_pointer_cast<CPositionDetail>(three->copy());
    two->m_nVolume = 2;
    two->m_dMargin = 200.0;
    // The previous state is passed so that its relief can be undone as well as its margin.
    m_funds->calcAccountDetailByPosition(store, two, three);
    // This comes to 40, the same as 200 - 160 for the smaller leg carried in afresh. Forgetting to
    // return the old 240 would leave the total at -200.
    EXPECT_DOUBLE_EQ(60.0 - 100.0 + 240.0 - 160.0, funds(store).m_dCurrMargin);
}

}  // namespace
}  // namespace zavodurez
