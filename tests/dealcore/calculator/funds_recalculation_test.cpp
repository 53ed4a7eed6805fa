// The derived totals of a funds record: balance, available funds under the futures rules, risk
// and their logs.
#include <cfloat>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/plugin/ConfigCollector.h"
#include "kit/LogCapture.h"
#include "recstore/records/CCalcInfo.h"
#include "kit/calculator/CalculatorFixture.h"

namespace zavodurez {
namespace {

// Presets the inputs of a funds record, calls recalcAccountDetail through recalc, and checks the
// totals derived from them. Stores of kind 2 show the stock rules. Stores of kind 1 show the
// futures rules, where the CCalcInfo record filed in the store decides how profits enter the
// available funds. Positions, orders and rules must therefore be in the store before recalc runs,
// and the results are read from the same record afterwards.
class FundsRecalculationTest : public testkit::CalculatorFixture {
protected:
    // The collector is shared by the tests of the process, and one test below loads a fee setting
    // into it. It is read again here, ahead of the base teardown, so that the setting does not
    // carry over.
    void TearDown() override {
        ConfigCollector::instance()->readConfig("");
        CalculatorFixture::TearDown();
    }
    // The lock covers just the recalculation and is released on return, so the tests read the
    // figures without holding it.
    void recalc(const CAccountDataPtr& store) {
        CAccountData::Lock lock(store);
        m_calculator->recalcAccountDetail(store, store->getAccountDetail(), 0.0, 0.0);
    }
};

// Risk is the current margin over the balance, 250 / 1000 = 0.25 in the last case. With a balance
// of almost zero or an unset margin there is no usable quotient, so both risk fields get the
// INVALID_DOUBLE marker and one line is logged.
TEST_F(FundsRecalculationTest, RiskCannotBeComputedWithoutBalanceOrWithAnUnsetMargin) {
    struct Case {
        const char* name;
        double funds;
        double currentMargin;
        const char* balanceText;
    };
    // The last text is 1000 for a balance of 1000.7, so a balance rounded to 1001 in the log would
    // fail.
    const Case cases[] = {
        {"zero balance", 0.0, 0.0, "0"},
        {"balance within 1e-5 of zero", 0.000001, 0.0, "0"},
        {"unset current margin", 1000.7, INVALID_DOUBLE, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = startedStore(2, std::string("recalc-risk-") + c.name, c.funds);
        store->getAccountDetail()->m_dCurrMargin = c.currentMargin;
        testsupport::ScopedLogCapture log;
        recalc(store);
        EXPECT_EQ(INVALID_DOUBLE, store->getAccountDetail()->m_dRisk);
        EXPECT_EQ(INVALID_DOUBLE, store->getAccountDetail()->m_dRiskDegree);
        const std::string text = "[risk] risk is invalid data " + store->getAccountInfo()->getKey() + " m_dBalance " +
                                 c.balanceText;
        EXPECT_EQ(1, log.count(text));
        // The first count checks the full wording; this one checks that no second risk line was
        // logged with other figures.
        EXPECT_EQ(1, log.count("[risk] risk is invalid data"));
    }
    CAccountDataPtr store = startedStore(2, "recalc-risk-fine", 1000.0);
    store->getAccountDetail()->m_dCurrMargin = 250.0;
    recalc(store);
    EXPECT_DOUBLE_EQ(0.25, store->getAccountDetail()->m_dRisk);
}

// 100 less the frozen 150 gives -50. The shortfall stays in the record instead of being cut to 0.
TEST_F(FundsRecalculationTest, ANegativeAvailableIsKeptAndLogged) {
    CAccountDataPtr store = startedStore(2, "recalc-negative", 100.0);
    store->getAccountDetail()->m_dFrozenMargin = 150.0;
    testsupport::ScopedLogCapture log;
    recalc(store);
    EXPECT_DOUBLE_EQ(-50.0, store->getAccountDetail()->m_dAvailable);
    // The text is compared literally, down to the two spaces after m_dCredit, so a change to the
    // log format has to be made here too.
    EXPECT_EQ(1, log.count("calcAvailable<0 " + store->getAccountInfo()->getKey() +
                           ",dDynamicMoney 100.00 ret -50.00 m_dAssetBalance 0.00 m_dCurrMargin 0.00 "
                           "m_dFrozenMargin 150.00 m_dPositionProfit 0.00 m_dFrozenCommission 0.00 m_dCredit  0.00"));
}

// Under rules '1' and '2' the available funds equal the balance, 100000 - 200 = 99800. Rules '3'
// and '4' add the 200 back and reach 100000. The balance is 99800 under all four.
TEST_F(FundsRecalculationTest, FuturesFloatRulesThreeAndFourGiveBackThePositionLosses) {
    struct Case {
        int rule;
        double available;
    };
    // Balance 100000 with a position losing 200: the losses P = -200 reduce the balance already.
    for (const Case& c : {Case{'1', 99800.0}, Case{'2', 99800.0}, Case{'3', 100000.0}, Case{'4', 100000.0}}) {
        SCOPED_TRACE(static_cast<char>(c.rule));
        CAccountDataPtr store = startedStore(1, std::string("recalc-rule-") + static_cast<char>(c.rule));
        CPositionDetailPtr losing = testkit::makePosition(store->getAccountInfo(), "IF", "IF2606", 1);
        losing->m_dFloatProfit = -200.0;
        losing->m_dPositionProfit = -200.0;
        // Without margin the available funds differ from the balance by the profit rule alone, and
        // the risk is 0 / 99800 = 0.
        losing->m_dMargin = 0.0;
        store->setData(losing);
        // The loss is put into the funds record as well as on the position, because filing the
        // position does not by itself go through the calculator here.
        store->getAccountDetail()->m_dPositionProfit = -200.0;
        boost::shared_ptr<CCalcInfo> rules = boost::make_shared<CCalcInfo>();
        rules->m_eProfitRule = c.rule;
        rules->m_eCloseProfitRule = '1';
        store->setData(rules);
        recalc(store);
        CAccountDetailPtr funds = store->getAccountDetail();
        EXPECT_DOUBLE_EQ(99800.0, funds->m_dBalance);
        EXPECT_DOUBLE_EQ(c.available, funds->m_dAvailable);
        EXPECT_DOUBLE_EQ(0.0, funds->m_dCurrMargin);
        EXPECT_DOUBLE_EQ(0.0, funds->m_dRisk);
    }
}

// The close profit of 300 raises the balance to 100300, and rule '2' takes it out again for the
// available funds, 100300 - 300 = 100000.
TEST_F(FundsRecalculationTest, AFuturesCloseProfitRuleTwoKeepsTodaysCloseProfitOutOfTheAvailableFunds) {
    CAccountDataPtr store = startedStore(1, "recalc-close-rule");
    store->getAccountDetail()->m_dCloseProfit = 300.0;
    boost::shared_ptr<CCalcInfo> rules = boost::make_shared<CCalcInfo>();
    rules->m_eProfitRule = '1';
    rules->m_eCloseProfitRule = '2';
    store->setData(rules);
    recalc(store);
    EXPECT_DOUBLE_EQ(100300.0, store->getAccountDetail()->m_dBalance);
    EXPECT_DOUBLE_EQ(100000.0, store->getAccountDetail()->m_dAvailable);
}

TEST_F(FundsRecalculationTest, AFuturesAccountPaysTheDeclarationFeeOfEachOrderThatReachedTheExchange) {
    // Sets a fee of 5 for product ab, the product id the orders below carry.
    ConfigCollector::instance()->readConfig("[FUTURE_SUBSCRIBE_PRODUCTS]\nab=5\n");
    CAccountDataPtr store = startedStore(1, "recalc-declaration");
    CAccountInfoPtr account = store->getAccountInfo();
    struct Placed {
        const char* ref;
        const char* sysId;
        int status;
    };
    // Reached the exchange: 5; in status '6': 5 twice; without the exchange's number yet: 0.
    for (const Placed& p : {Placed{"1", "S1", '3'}, Placed{"2", "S2", '6'}, Placed{"3", "", '3'}}) {
        COrderDetailPtr order = limitOrder(account, p.ref, p.sysId, '0', 1, 3000.0, "SF", "ab2606");
        order->m_strProductId = "ab";
        order->m_nOrderStatus = p.status;
        // With nothing frozen on the orders, the fee is the one amount they bring to the account.
        order->m_dFrozenMargin = order->m_dFrozenCommission = 0.0;
        // Filed directly, without updateOrder, so the total of 5 + 10 + 0 = 15 has to come from
        // recalc going through the stored orders.
        store->setData(order);
    }
    recalc(store);
    EXPECT_DOUBLE_EQ(15.0, store->getAccountDetail()->m_dSubscribFee);
}

// The balance is 1000 + 50 = 1050, and the commission of 10 is not taken off. The available funds
// then lose the frozen 202, the asset balance of 100 and the profit of 50 that the balance had
// included, which leaves 698.
TEST_F(FundsRecalculationTest, AStockBalanceKeepsTheCommissionAndItsAvailableLeavesOutAssetsAndProfit) {
    CAccountDataPtr store = startedStore(2, "recalc-stock", 1000.0);
    CAccountDetailPtr d = store->getAccountDetail();
    d->m_dCommission = 10.0;
    d->m_dPositionProfit = 50.0;
    d->m_dAssetBalance = 100.0;
    d->m_dFrozenMargin = 200.0;
    d->m_dFrozenCommission = 2.0;
    recalc(store);
    EXPECT_DOUBLE_EQ(1050.0, d->m_dBalance);
    EXPECT_DOUBLE_EQ(1050.0 - 200.0 - 2.0 - 100.0 - 50.0, d->m_dAvailable);
    EXPECT_DOUBLE_EQ(202.0, d->m_dFrozenCash);
    EXPECT_DOUBLE_EQ(1050.0, d->m_dAssureAsset);
}

}  // namespace
}  // namespace zavodurez
