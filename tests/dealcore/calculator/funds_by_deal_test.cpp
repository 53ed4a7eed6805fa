// Deals reaching an account: the commission they book, what they release of their order's
// freeze, what the position engine answers, and how the deal and the funds reach the host.
#include <cfloat>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/base/plugin/ConfigCollector.h"
#include "kit/calculator/CalculatorFixture.h"

namespace zavodurez {
namespace {

using testkit::typesOf;

const int ORDER = COrderDetail::TYPE_ID;
const int DEAL = CDealDetail::TYPE_ID;
const int FUNDS = CAccountDetail::TYPE_ID;

class FundsByDealTest : public testkit::CalculatorFixture {
protected:
    void TearDown() override {
        ConfigCollector::instance()->readConfig("");
        CalculatorFixture::TearDown();
    }
    // A stock store holding a working buy of 1000 @ 10.00 (order "S1"), freezing 10000 and 10.
    CAccountDataPtr storeWithWorkingBuy(int brokerType, const std::string& id) {
        CAccountDataPtr store = startedStore(brokerType, id);
        store->setData(stockFee(store->getAccountInfo(), "SH", "600000"));
        m_calculator->updateOrder(store, limitOrder(store->getAccountInfo(), "1", "S1", '0', 1000, 10.0));
        m_engine->calls.clear();
        return store;
    }
    static CDealDetailPtr dealOf(const CAccountDataPtr& store, const std::string& tradeId, int volume,
                                 double commission) {
        CDealDetailPtr deal = testkit::makeDeal(store->getAccountInfo(), tradeId, "S1", volume);
        deal->m_nOffsetFlag = '0';
        deal->m_eBrokerPriceType = '2';
        deal->m_dPrice = 10.0;
        deal->m_dTradeAmount = 10.0 * volume;
        deal->m_dComssion = commission;
        return deal;
    }
};

TEST_F(FundsByDealTest, AStockDealBooksItsCommissionAndReleasesTheFreezeOfTheDealtVolume) {
    CAccountDataPtr store = storeWithWorkingBuy(2, "deal-stock");
    ASSERT_DOUBLE_EQ(10000.0, store->getAccountDetail()->m_dFrozenMargin);
    m_engine->dealAnswer = 7;
    testkit::PushRecorder pushes(m_dataCenter);

    EXPECT_EQ(7, m_calculator->updateDeal(store, dealOf(store, "T1", 400, 5.0), false))
        << "the position engine's answer is passed back";

    CAccountDetailPtr funds = store->getAccountDetail();
    EXPECT_DOUBLE_EQ(5.0, funds->m_dCommission);
    EXPECT_DOUBLE_EQ(6000.0, funds->m_dFrozenMargin);
    EXPECT_DOUBLE_EQ(6.0, funds->m_dFrozenCommission);
    EXPECT_DOUBLE_EQ(6006.0, funds->m_dFrozenCash);
    EXPECT_DOUBLE_EQ(100000.0, funds->m_dBalance) << "a stock balance keeps the day's commission";
    EXPECT_EQ(std::vector<std::string>({"deal 400", "statics SH 600000 apply"}), m_engine->calls);
    EXPECT_EQ(std::vector<int>({DEAL, FUNDS}), typesOf(pushes.singles()));
    EXPECT_TRUE(pushes.batches().empty());
}

TEST_F(FundsByDealTest, AStockConnectDealBooksItsCommissionAtItsExchangeRate) {
    struct Case {
        int brokerType;
        double booked;
    };
    for (const Case& c : {Case{2, 10.0}, Case{7, 9.0}}) {
        SCOPED_TRACE(c.brokerType);
        CAccountDataPtr store = startedStore(c.brokerType, "deal-rate-" + std::to_string(c.brokerType));
        CDealDetailPtr deal = dealOf(store, "T1", 100, 10.0);
        deal->m_dExchangeRate = 0.9;
        m_calculator->updateDeal(store, deal, false);
        EXPECT_DOUBLE_EQ(c.booked, store->getAccountDetail()->m_dCommission);
    }
}

TEST_F(FundsByDealTest, ADealWhoseCommissionIsNotKnownChangesNoFunds) {
    CAccountDataPtr store = storeWithWorkingBuy(2, "deal-unknown-fee");
    m_engine->dealAnswer = 1;
    CDealDetailPtr deal = dealOf(store, "T1", 400, INVALID_DOUBLE);
    EXPECT_EQ(1, m_calculator->updateDeal(store, deal, false));
    CAccountDetailPtr funds = store->getAccountDetail();
    EXPECT_DOUBLE_EQ(0.0, funds->m_dCommission);
    EXPECT_DOUBLE_EQ(10000.0, funds->m_dFrozenMargin);
    EXPECT_DOUBLE_EQ(10.0, funds->m_dFrozenCommission);
    EXPECT_TRUE(store->getData(DEAL, deal->getKey())) << "the deal itself is stored";
}

TEST_F(FundsByDealTest, ADealOfAStoreNotStartedIsDroppedUnlessForced) {
    CAccountDataPtr store = makeStore(2, "deal-idle");
    store->setData(fundedDetail(store->getAccountInfo(), 1000.0));
    m_engine->dealAnswer = 3;
    CDealDetailPtr dropped = dealOf(store, "T1", 100, 1.0);
    EXPECT_EQ(0, m_calculator->updateDeal(store, dropped, false));
    EXPECT_FALSE(store->getData(DEAL, dropped->getKey()));
    EXPECT_TRUE(m_engine->calls.empty());

    CDealDetailPtr forced = dealOf(store, "T2", 100, 1.0);
    EXPECT_EQ(3, m_calculator->updateDeal(store, forced, true));
    EXPECT_TRUE(store->getData(DEAL, forced->getKey()));
    EXPECT_DOUBLE_EQ(1.0, store->getAccountDetail()->m_dCommission);
}

TEST_F(FundsByDealTest, AnOptionOrderIsCachedButItsDealIsPushedAtOnce) {
    CAccountDataPtr store = startedStore(6, "deal-option");
    CAccountInfoPtr account = store->getAccountInfo();
    testkit::PushRecorder pushes(m_dataCenter);
    COrderDetailPtr order = limitOrder(account, "1", "S1", '0', 2, 0.5, "SHO", "10000001");
    m_calculator->updateOrder(store, order);
    EXPECT_TRUE(pushes.singles().empty());
    ASSERT_EQ(1u, pushes.batches().size());
    EXPECT_EQ(std::vector<int>({ORDER, FUNDS}), typesOf(pushes.batches()[0]));

    CDealDetailPtr deal = testkit::makeDeal(account, "T1", "S1", 2, "SHO", "10000001");
    deal->m_dPrice = 0.5;
    deal->m_dComssion = 3.0;
    m_calculator->updateDeal(store, deal, false);
    EXPECT_EQ(1u, pushes.batches().size());
    EXPECT_EQ(std::vector<int>({DEAL, FUNDS}), typesOf(pushes.singles()));
}

TEST_F(FundsByDealTest, AFuturesDealReachesTheHostInOneBatchFundsLastAndKeepsTheOrdersFreeze) {
    CAccountDataPtr store = startedStore(1, "deal-futures");
    CAccountInfoPtr account = store->getAccountInfo();
    COrderDetailPtr order = limitOrder(account, "1", "S1", '0', 2, 3000.0, "IF", "IF2606");
    order->m_dFrozenMargin = 600.0;
    m_calculator->updateOrder(store, order);
    testkit::PushRecorder pushes(m_dataCenter);
    CDealDetailPtr deal = testkit::makeDeal(account, "T1", "S1", 1, "IF", "IF2606");
    deal->m_dPrice = 3000.0;
    deal->m_dComssion = 2.5;
    m_calculator->updateDeal(store, deal, false);
    EXPECT_TRUE(pushes.singles().empty());
    ASSERT_EQ(1u, pushes.batches().size());
    EXPECT_EQ(std::vector<int>({DEAL, FUNDS}), typesOf(pushes.batches()[0]));
    CAccountDetailPtr funds = store->getAccountDetail();
    EXPECT_DOUBLE_EQ(2.5, funds->m_dCommission);
    EXPECT_DOUBLE_EQ(600.0, funds->m_dFrozenMargin) << "the order still holds what the broker froze";
    EXPECT_DOUBLE_EQ(100000.0 - 2.5, funds->m_dBalance) << "a futures balance pays the day's commission";
}

TEST_F(FundsByDealTest, PledgeDealsRefreshTheStandardBondAndTheSecurityBehindButBookNoFunds) {
    CAccountDataPtr store = startedStore(2, "deal-pledge");
    store->m_funcGetCodeByPledgeCode = [](const std::string& market, const std::string& code) {
        return market == "SH" && code == "090001" ? std::string("010107") : std::string();
    };
    struct Case {
        int offset;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {'Q', {"deal 100", "statics SH 888880 apply"}},
        {'B', {"deal 100", "statics SH 888880 apply", "statics SH 010107 apply"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.offset));
        m_engine->calls.clear();
        CDealDetailPtr pledge = dealOf(store, "P" + std::to_string(++n), 100, 3.0);
        pledge->m_strInstrumentID = "090001";
        pledge->m_nOffsetFlag = c.offset;
        m_calculator->updateDeal(store, pledge, false);
        EXPECT_EQ(c.calls, m_engine->calls);
        EXPECT_DOUBLE_EQ(0.0, store->getAccountDetail()->m_dCommission);
    }
}

TEST_F(FundsByDealTest, ReverseRepurchaseDealsCountIntoTheStoresDebtOnPlatformsThatComputeIt) {
    struct Case {
        const char* name;
        const char* config;
        double balance;
    };
    // Two lending deals of 100000.0 on a detail already holding 50.0.
    const Case cases[] = {
        {"platform listed: the store's sum", "[setting]\nneedcalcdebt=10001\n", 200000.0},
        {"platform not listed: added to the figure", "[setting]\nneedcalcdebt=8\n", 200050.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigCollector::instance()->readConfig(c.config);
        CAccountDataPtr store = startedStore(2, std::string("deal-repo-") + c.name);
        store->getAccountDetail()->m_dRepurchaseBalance = 50.0;
        for (const char* id : {"T1", "T2"}) {
            CDealDetailPtr lend = testkit::makeDeal(store->getAccountInfo(), id, "R1", 1000, "SH", "204001");
            lend->m_nOffsetFlag = '0';
            lend->m_dPrice = 100.0;
            lend->m_dTradeAmount = 100000.0;
            lend->m_dComssion = 0.0;
            m_calculator->updateDeal(store, lend, false);
        }
        EXPECT_DOUBLE_EQ(c.balance, store->getAccountDetail()->m_dRepurchaseBalance);
    }
}

}  // namespace
}  // namespace zavodurez
