// The rebuild of an account's funds from everything its store holds: what working orders and
// deals not yet received freeze, the day's commission, agreement with the incremental roads,
// and the comparison log.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "kit/LogCapture.h"
#include "kit/calculator/CalculatorFixture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"

namespace zavodurez {
namespace {

using testkit::makeDeal;

const char* const COMPARISON = "[zavodurez::Calculator::calcAccountDetail] old : ";

// A change to a store and the frozen margin the rebuild after it gives.
struct Step {
    const char* name;
    std::function<void()> change;
    double frozen;
};

class FullRecomputationTest : public testkit::CalculatorFixture {
protected:
    // A stock store whose fee for 600000 charges no commission.
    CAccountDataPtr freeStockStore(const std::string& id, double funds = 100000.0,
                                   int priceInterval = CAccountData::PRICE_UPDATE_OFF) {
        CAccountDataPtr store = startedStore(2, id, funds, priceInterval);
        store->setData(stockFee(store->getAccountInfo(), "SH", "600000", 0.0));
        return store;
    }
    static CDealDetailPtr dealWithCommission(const CAccountDataPtr& store, const std::string& tradeId,
                                             const std::string& sysId, int volume, double commission) {
        CDealDetailPtr deal = makeDeal(store->getAccountInfo(), tradeId, sysId, volume);
        deal->m_nOffsetFlag = '0';
        deal->m_eBrokerPriceType = '2';
        deal->m_dPrice = 10.0;
        deal->m_dTradeAmount = 10.0 * volume;
        deal->m_dComssion = commission;
        return deal;
    }
};

TEST_F(FullRecomputationTest, AnOrderFreezesItsRemainderAndTheTradedPartWhoseDealsHaveNotArrived) {
    struct Case {
        const char* name;
        int traded;
        int status;
        double frozen;
    };
    // 10 @ 100.00; deals for 2 of the traded contracts have arrived.
    const Case cases[] = {
        {"working, 3 traded: 1 unreceived + 7 untraded", 3, '2', 800.0},
        {"cancelled after 3 traded: the unreceived 1", 3, '5', 100.0},
        {"rejected", 0, '9', 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = freeStockStore(std::string("full-volume-") + c.name);
        CAccountInfoPtr account = store->getAccountInfo();
        store->setData(nextState(limitOrder(account, "1", "S1", '0', 10, 100.0), c.traded, c.status));
        if (c.traded > 0) {
            store->updateData(dealWithCommission(store, "T1", "S1", 1, 0.0), false);
            store->updateData(dealWithCommission(store, "T2", "S1", 1, 0.0), false);
        }
        m_calculator->calcAccountDetail(store);
        EXPECT_DOUBLE_EQ(c.frozen, store->getAccountDetail()->m_dFrozenMargin);
    }
}

// The traded part whose deals have not arrived counts only the deals naming the order on its
// market, as they stand after changes made in place.
TEST_F(FullRecomputationTest, AnOrdersArrivedDealsAreTheOnesNamingItOnItsMarketAsTheyStandNow) {
    CAccountDataPtr store = freeStockStore("full-deal-volumes");
    CAccountInfoPtr account = store->getAccountInfo();
    // 10 @ 100.00, 3 traded: what is frozen is 100.00 a contract, untraded or unreceived.
    store->setData(nextState(limitOrder(account, "1", "S1", '0', 10, 100.0), 3, '2'));
    CDealDetailPtr here = dealWithCommission(store, "T1", "S1", 1, 0.0);
    CDealDetailPtr elsewhere = dealWithCommission(store, "T2", "S1", 1, 0.0);
    elsewhere->m_strExchangeID = "SZ";
    store->setData(here);
    store->setData(elsewhere);
    store->setData(dealWithCommission(store, "T3", "S9", 1, 0.0));
    const Step steps[] = {
        {"one of the order's deals is on another market", [] {}, 900.0},
        {"that deal moved to the order's market in place", [&] { elsewhere->m_strExchangeID = "SH"; }, 800.0},
        {"the other deal now names another order", [&] { here->m_strOrderSysID = "S2"; }, 900.0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        store->noteChangedInPlace(CDealDetail::TYPE_ID);
        m_calculator->calcAccountDetail(store);
        EXPECT_DOUBLE_EQ(step.frozen, store->getAccountDetail()->m_dFrozenMargin);
    }
}

// The walk keeps each order's fee; whatever makes a key name another fee, or the order another
// instrument, finds it again: a fee removed or filed anew, the order moved in place.
TEST_F(FullRecomputationTest, AnOrdersFeeIsFoundAgainWhenTheFeesOrTheOrdersInstrumentChange) {
    CAccountDataPtr store = freeStockStore("full-kept-fees");
    CAccountInfoPtr account = store->getAccountInfo();
    COrderDetailPtr order = limitOrder(account, "1", "S1", '0', 10, 100.0);
    store->setData(order);
    auto feeOf = [&](const std::string& code) {
        return store->getData(CInstrumentFee::TYPE_ID, instrumentFeeKey(account, "SH", code));
    };
    auto withoutRates = [&](const std::string& code) {
        boost::shared_ptr<CInstrumentFee> fee = stockFee(account, "SH", code, 0.0);
        fee->m_stkRate.reset();
        return fee;
    };
    // Without a fee an order freezes nothing; with one whose rates are missing, nothing either.
    const Step steps[] = {
        {"the fee as filed", [] {}, 1000.0},
        {"the fee removed", [&] { store->removeData(feeOf("600000")); }, 0.0},
        {"a fee filed again", [&] { store->setData(stockFee(account, "SH", "600000", 0.0)); }, 1000.0},
        {"replaced by one without rates", [&] { store->setData(withoutRates("600000")); }, 0.0},
        {"the order moved in place to an instrument without a fee",
         [&] {
             store->setData(stockFee(account, "SH", "600000", 0.0));
             order->m_strInstrumentID = "600004";
             store->noteChangedInPlace(COrderDetail::TYPE_ID);
         },
         0.0},
        {"a fee filed for it", [&] { store->setData(stockFee(account, "SH", "600004", 0.0)); }, 1000.0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        m_calculator->calcAccountDetail(store);
        EXPECT_DOUBLE_EQ(step.frozen, store->getAccountDetail()->m_dFrozenMargin);
    }
}

TEST_F(FullRecomputationTest, TheDaysCommissionComesFromTheDealsAndNeverGoesDown) {
    struct Case {
        const char* name;
        int brokerType;
        std::vector<double> commissions;
        double present;
        double after;
    };
    const Case cases[] = {
        {"no deals", 2, {}, 50.0, 0.0},
        {"deals above the present figure", 2, {3.0, 4.0}, 5.0, 7.0},
        {"deals below the present figure", 2, {1.0, 2.0}, 5.0, 5.0},
        {"an unknown commission adds nothing", 2, {3.0, INVALID_DOUBLE}, 0.0, 3.0},
        {"Stock Connect, at each deal's rate", 7, {10.0, 20.0}, 0.0, 27.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = startedStore(c.brokerType, std::string("full-commission-") + c.name);
        store->getAccountDetail()->m_dCommission = c.present;
        int n = 0;
        for (double commission : c.commissions) {
            CDealDetailPtr deal = dealWithCommission(store, "T" + std::to_string(++n), "S1", 1, commission);
            deal->m_dExchangeRate = 0.9;
            store->setData(deal);
        }
        m_calculator->calcAccountDetail(store);
        EXPECT_DOUBLE_EQ(c.after, store->getAccountDetail()->m_dCommission);
    }
}

TEST_F(FullRecomputationTest, AfterOrdersDealsAndAQuoteItGivesWhatTheIncrementalRoadsGave) {
    // The real position engine revalues the quoted holding at the tick.
    m_calculator = boost::make_shared<Calculator>();
    m_core->setCalculator(m_calculator);
    CAccountDataPtr store = makeStore(2, "full-agrees");
    CAccountInfoPtr account = store->getAccountInfo();
    store->setData(fundedDetail(account, 100000.0));
    store->setData(stockFee(account, "SH", "600000"));
    CPositionDetailPtr held = testkit::makePosition(account, "SH", "600036", 100);
    held->m_dOpenPrice = held->m_dLastPrice = 10.0;
    held->m_dPositionCost = held->m_dOpenCost = held->m_dInstrumentValue = 1000.0;
    held->m_dPositionProfit = held->m_dCloseProfit = 0.0;
    held->m_nCanUseVolume = 100;
    store->setData(held);
    CInstrumentFeePtr heldFee = testkit::makeInstrumentFee(account, "SH", "600036", "");
    heldFee->m_instrumentDetail->m_nVolumeMultiple = 1;
    heldFee->m_instrumentDetail->m_dAccruedInterest = 0.0;
    store->setData(heldFee);
    store->setInitialized(true);
    m_calculator->calcAccountDetail(store);
    ASSERT_DOUBLE_EQ(1000.0, store->getAccountDetail()->m_dInstrumentValue);

    COrderDetailPtr buy = limitOrder(account, "1", "S1", '0', 1000, 10.0);
    m_calculator->updateOrder(store, buy);
    m_calculator->updateOrder(store, nextState(buy, 400, '2'));
    m_calculator->updateDeal(store, dealWithCommission(store, "T1", "S1", 400, 5.0), false);
    COrderDetailPtr other = limitOrder(account, "2", "S2", '0', 200, 10.0);
    m_calculator->updateOrder(store, other);
    m_calculator->updateOrder(store, nextState(other, 0, '5'));
    Calculator::PriceMap quotes;
    quotes[std::make_pair(std::string("SH"), std::string("600036"))] = testkit::makePrice("SH", "600036", 12.0);
    m_calculator->updatePrice(store, quotes);

    CAccountDetailPtr incremental = boost::dynamic_pointer_cast<CAccountDetail>(store->getAccountDetail()->copy());
    ASSERT_DOUBLE_EQ(6000.0, incremental->m_dFrozenMargin);
    // The quote is cut to 1e-5 steps after adding 1e-5, so 12.0 values at 12.00001; the 400
    // bought stand at their deal price of 10.
    ASSERT_NEAR(1200.0 + 4000.0, incremental->m_dInstrumentValue, 0.01);
    m_calculator->calcAccountDetail(store);
    CAccountDetailPtr full = store->getAccountDetail();
    EXPECT_DOUBLE_EQ(incremental->m_dFrozenMargin, full->m_dFrozenMargin);
    EXPECT_DOUBLE_EQ(incremental->m_dFrozenCommission, full->m_dFrozenCommission);
    EXPECT_DOUBLE_EQ(incremental->m_dCommission, full->m_dCommission);
    EXPECT_DOUBLE_EQ(incremental->m_dInstrumentValue, full->m_dInstrumentValue);
    EXPECT_DOUBLE_EQ(incremental->m_dStockValue, full->m_dStockValue);
    EXPECT_DOUBLE_EQ(incremental->m_dPositionProfit, full->m_dPositionProfit);
    EXPECT_DOUBLE_EQ(incremental->m_dAvailable, full->m_dAvailable);
}

TEST_F(FullRecomputationTest, ANotableChangeOfTheAvailableFundsIsLoggedUnlessPriceUpdatesAreOff) {
    struct Case {
        const char* name;
        int priceInterval;
        int lines;
    };
    for (const Case& c : {Case{"price updates on", 500, 1}, Case{"price updates off", 2147483647, 0}}) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = freeStockStore(std::string("full-log-") + c.name, 1000.0, c.priceInterval);
        store->getAccountDetail()->m_dAvailable = 1000.0;
        store->setData(limitOrder(store->getAccountInfo(), "1", "S1", '0', 60, 10.0));
        testsupport::ScopedLogCapture log;
        m_calculator->calcAccountDetail(store);
        EXPECT_DOUBLE_EQ(400.0, store->getAccountDetail()->m_dAvailable);
        EXPECT_EQ(c.lines, log.count(COMPARISON));
        if (c.lines) {
            std::string line;
            for (const std::string& l : log.lines())
                if (l.find(COMPARISON) != std::string::npos) line = l;
            const size_t split = line.find(" new : ");
            ASSERT_NE(std::string::npos, split);
            EXPECT_NE(std::string::npos, line.substr(0, split).find("m_dAvailable: 1000,")) << line;
            EXPECT_NE(std::string::npos, line.substr(split).find("m_dAvailable: 400,")) << line;
        }
    }
    CAccountDataPtr unchanged = freeStockStore("full-log-unchanged", 1000.0, 500);
    m_calculator->calcAccountDetail(unchanged);
    testsupport::ScopedLogCapture log;
    m_calculator->calcAccountDetail(unchanged);
    EXPECT_EQ(0, log.count(COMPARISON));
}

// A futures rebuild after every record was told as changed in place: the margin walk's part of the
// holdings is kept only while none of them moved what the walk reads. "cu" is charged on its
// larger side: the long 1,000 against the short 600.
TEST_F(FullRecomputationTest, AFuturesRebuildAfterAChangeInPlaceReadsAgainTheHoldingsThatMoved) {
    struct Case {
        const char* name;
        std::function<void(CPositionDetail& longHeld, CPositionDetail& shortHeld)> change;
        double current;
    };
    const Case cases[] = {
        {"nothing the margin reads (the last price)", [](CPositionDetail& l, CPositionDetail&) { l.m_dLastPrice = 11.0; },
         1000.0},
        {"the long holding's margin", [](CPositionDetail& l, CPositionDetail&) { l.m_dMargin = 500.0; }, 600.0},
        {"the short holding's side", [](CPositionDetail&, CPositionDetail& s) { s.m_nDirection = ENTRUST_BUY; },
         1600.0},
        {"the long holding's volume", [](CPositionDetail& l, CPositionDetail&) { l.m_nVolume = 0; }, 600.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = startedStore(BROKER_TYPE_FUTURE, std::string("full-futures-") + c.name);
        CAccountInfoPtr account = store->getAccountInfo();
        CPositionDetailPtr held[2];
        int i = 0;
        for (const auto& side : {std::make_pair("cu2605", ENTRUST_BUY), std::make_pair("cu2609", ENTRUST_SELL)}) {
            CPositionDetailPtr p = testkit::makePosition(account, "SHFE", side.first, 1, 0, side.second);
            p->m_strProductID = "cu";
            p->m_dMargin = side.second == ENTRUST_BUY ? 1000.0 : 600.0;
            p->m_dLastPrice = 10.0;
            p->m_eFutureTradeType = FUTURE_TRADE_COMMON;
            store->setData(p);
            held[i++] = p;
        }
        m_calculator->calcAccountDetail(store);
        ASSERT_DOUBLE_EQ(1000.0, store->getAccountDetail()->m_dCurrMargin);
        {
            CAccountData::Lock lock(store);
            c.change(*held[0], *held[1]);
        }
        store->noteChangedInPlace(RecordNotices::ANY_TYPE);
        m_calculator->calcAccountDetail(store);
        EXPECT_DOUBLE_EQ(c.current, store->getAccountDetail()->m_dCurrMargin);
    }
}

}  // namespace
}  // namespace zavodurez
