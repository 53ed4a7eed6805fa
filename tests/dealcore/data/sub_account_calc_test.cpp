// A sub-account calculated from its parent: which orders and deals are whose, the new funds
// record, the stock sell orders, the super account; and the whole road from the gateway's
// pushes through the data centre to the sub-accounts' positions and funds, across a restart
// and a day change.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "Dealcore/base/data/subaccount/SubAccountRouter.h"
#include "kit/subaccount/SubAccountRoad.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/LogCapture.h"
#include "kit/store/PersistFile.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CFtAccountDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/COrderTag.h"
#include "recstore/records/CPledgeRateInfo.h"
#include "recstore/records/CZwOrderTag.h"
#include "support/records/FeeBuilders.h"
#include "support/records/RecordBuilders.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {
namespace {

using testkit::makeAccountInfo;
using testkit::makeDeal;
using testkit::makeOrder;

// Records the stock sell orders the calculation hands on.
class StockOrderEngine : public testkit::RecordingPositionEngine {
public:
    int updatePositionByStkOrder(AccountPtr, boost::shared_ptr<COrderDetail> order, bool finished) override {
        calls.push_back((finished ? "final " : "new ") + order->m_strOrderRef);
        return 0;
    }
};

class SubAccountCalcBase : public testkit::SubAccountKit {
protected:
    void SetUp() override {
        SubAccountKit::SetUp();
        m_engine = boost::make_shared<StockOrderEngine>();
        m_calculator = boost::make_shared<Calculator>(m_engine);
        m_core->setCalculator(m_calculator);
    }
    int callsOf(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : m_engine->calls) n += c.compare(0, prefix.size(), prefix) == 0;
        return n;
    }

    boost::shared_ptr<StockOrderEngine> m_engine;
};

class SubAccountCalcTest : public SubAccountCalcBase {};

TEST_F(SubAccountCalcTest, OrdersAndDealsGoToTheirSubAccount) {
    CAccountDataPtr parent = parentStore(BROKER_TYPE_STOCK, "P1");
    CAccountDataPtr a = subStore(parent, "A");
    CAccountDataPtr b = subStore(parent, "B");
    CAccountDataPtr whole = subStore(parent, "");
    for (const char* ref : {"1", "2", "3"}) {
        parent->setData(makeOrder(parent->getAccountInfo(), ref, std::string("S") + ref));
        parent->setData(dealOf(parent, std::string("T") + ref, std::string("S") + ref));
    }
    SubAccount subA(a, config(1000000.0));
    SubAccount subB(b, config(1000000.0, false));
    SubAccount super(whole, config(0));
    // A's order is found by its key, B's by its broker order id.
    const std::list<COrderInfoPtr> infos = {info(a, "1"), info(b, "9", "S2")};
    for (SubAccount* sub : {&subA, &subB, &super}) sub->calcAccount(parent, infos, {});

    const std::vector<COrderDetailPtr> ordersA = records<COrderDetail>(a);
    ASSERT_EQ(1u, ordersA.size());
    EXPECT_EQ("1", ordersA[0]->m_strOrderRef);
    EXPECT_EQ(a->getAccountInfo(), ordersA[0]->m_accountInfo);
    EXPECT_EQ("trader-1", ordersA[0]->m_orderTag->m_strUser);
    const std::vector<CDealDetailPtr> dealsA = records<CDealDetail>(a);
    ASSERT_EQ(1u, dealsA.size());
    EXPECT_EQ("T1", dealsA[0]->m_strTradeID);
    EXPECT_EQ("trader-1", dealsA[0]->m_orderTag->m_strUser);
    EXPECT_TRUE(records<COrderDetail>(b).empty());
    ASSERT_EQ(1u, records<CDealDetail>(b).size());
    EXPECT_EQ("T2", records<CDealDetail>(b)[0]->m_strTradeID);
    EXPECT_EQ(3u, records<COrderDetail>(whole).size());
    EXPECT_EQ(3u, records<CDealDetail>(whole).size());

    // New sub-accounts start from their initial funds; the day's deals count as taken over.
    for (const auto& row : {std::make_pair(a, std::string("登录成功")), std::make_pair(b, std::string("已停用"))}) {
        CAccountDetailPtr d = row.first->getAccountDetail();
        ASSERT_TRUE(d);
        EXPECT_EQ(row.second, d->m_strStatusMsg);
        EXPECT_EQ("20260302", d->m_strTradingDay);
        EXPECT_TRUE(row.first->initialized());
    }
    EXPECT_EQ(1000000.0, a->getAccountDetail()->m_dInitFunds);
    EXPECT_EQ(1000000.0, a->getAccountDetail()->m_dPreBalance);
    EXPECT_EQ(1u, subA.deals().size());
    // The super account takes the parent's funds record.
    EXPECT_EQ(500000.0, whole->getAccountDetail()->m_dPreBalance);
    EXPECT_EQ(0, callsOf("deal"));

    // A new deal of A's order is applied once, however often the calculation runs.
    parent->setData(dealOf(parent, "T1b", "S1"));
    for (int run = 0; run < 3; ++run) {
        subA.calcAccount(parent, infos, {});
        super.calcAccount(parent, infos, {});
    }
    EXPECT_EQ(1, callsOf("deal"));
    EXPECT_EQ(2u, records<CDealDetail>(a).size());

    // The super account applies reverse repos only.
    parent->setData(dealOf(parent, "T4", "S3", "SH", "204001"));
    super.calcAccount(parent, infos, {});
    super.calcAccount(parent, infos, {});
    EXPECT_EQ(2, callsOf("deal"));
}

TEST_F(SubAccountCalcTest, ANewFundsRecordOfTheAccountKind) {
    struct Row {
        int brokerType;
        const char* kind;  // "ft", "plain", "credit"
        bool quotas;
    } rows[] = {{BROKER_TYPE_FUTURE, "ft", false},       {BROKER_TYPE_STOCK, "plain", false},
                {BROKER_TYPE_HGT, "plain", false},       {BROKER_TYPE_NEEQ, "plain", false},
                {BROKER_TYPE_CREDIT, "credit", true},    {BROKER_TYPE_STOCK_OPTION, "credit", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.brokerType);
        CAccountDataPtr parent = parentStore(r.brokerType, "P2" + std::to_string(r.brokerType));
        CAccountDataPtr store = subStore(parent, "A");
        SubAccount sub(store, config(1000000.0));
        sub.calcAccount(parent, {}, {});
        CAccountDetailPtr d = store->getAccountDetail();
        ASSERT_TRUE(d);
        boost::shared_ptr<CCreditAccountDetail> credit = boost::dynamic_pointer_cast<CCreditAccountDetail>(d);
        EXPECT_EQ(std::string(r.kind) == "ft", bool(boost::dynamic_pointer_cast<CFtAccountDetail>(d)));
        EXPECT_EQ(std::string(r.kind) == "credit", bool(credit));
        if (credit) {
            EXPECT_EQ(r.quotas ? 7.0 : 0.0, credit->m_dFinMaxQuota);
            EXPECT_EQ(r.quotas ? 8.0 : 0.0, credit->m_dSloMaxQuota);
        }
        EXPECT_EQ(1000000.0, d->m_dAvailable);
    }
}

TEST_F(SubAccountCalcTest, AStockSellOrderHoldsOnceAndReleasesOnce) {
    struct Row {
        const char* ref;
        const char* code;
        int firstStatus, finalStatus;
        int operation;
        int asNew, asFinal;
    } rows[] = {
        {"1", "600000", ENTRUST_STATUS_REPORTED, ENTRUST_STATUS_CANCELED_6, OPT_SELL, 1, 1},
        {"2", "600000", ENTRUST_STATUS_REPORTED, ENTRUST_STATUS_FINAL_8, OPT_SELL, 1, 0},
        {"3", "600000", ENTRUST_STATUS_REJECTED, ENTRUST_STATUS_REJECTED, OPT_SELL, 0, 0},
        {"4", "204001", ENTRUST_STATUS_REPORTED, ENTRUST_STATUS_CANCELED_6, OPT_SELL, 0, 0},
        {"5", "600000", ENTRUST_STATUS_REPORTED, ENTRUST_STATUS_CANCELED_6, OPT_SLO_SELL, 0, 0},
        {"6", "600000", ENTRUST_STATUS_REPORTED, ENTRUST_STATUS_CANCELED_6, OPT_BUY_SECU_REPAY, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ref);
        CAccountDataPtr parent = parentStore(BROKER_TYPE_STOCK, std::string("P3") + r.ref);
        CAccountDataPtr store = subStore(parent, "A");
        SubAccount sub(store, config(100000.0));
        const std::list<COrderInfoPtr> infos = {info(store, r.ref, "", r.operation)};
        sub.calcAccount(parent, infos, {});  // the funds record
        COrderDetailPtr order = makeOrder(parent->getAccountInfo(), r.ref, "S1", "SH", r.code);
        order->m_nDirection = ENTRUST_SELL;
        order->m_nOffsetFlag = OFFSET_CLOSE;
        order->m_nOrderStatus = r.firstStatus;
        parent->setData(order);
        m_engine->calls.clear();
        sub.calcAccount(parent, infos, {});
        sub.calcAccount(parent, infos, {});
        COrderDetailPtr finished = boost::dynamic_pointer_cast<COrderDetail>(order->copy());
        finished->m_nOrderStatus = r.finalStatus;
        parent->setData(finished);
        sub.calcAccount(parent, infos, {});
        sub.calcAccount(parent, infos, {});
        EXPECT_EQ(r.asNew, callsOf("new "));
        EXPECT_EQ(r.asFinal, callsOf("final "));
    }
}

// Records whether the sub-account's store was started when its funds were recalculated.
class ProbeCalculator : public Calculator {
public:
    using Calculator::Calculator;
    void calcAccountDetail(AccountPtr account) override {
        if (account == watched) startedAtCall.push_back(account->initialized());
        Calculator::calcAccountDetail(account);
    }
    AccountPtr watched;
    std::vector<bool> startedAtCall;
};

TEST_F(SubAccountCalcTest, TheStoreIsNotStartedWhileItIsCalculated) {
    CAccountDataPtr parent = parentStore(BROKER_TYPE_FUTURE, "P4");
    CAccountDataPtr store = subStore(parent, "A");
    store->setData(fundedDetail(store->getAccountInfo(), 1000.0));
    store->setInitialized(true);
    boost::shared_ptr<ProbeCalculator> probe = boost::make_shared<ProbeCalculator>(m_engine);
    probe->watched = store;
    m_core->setCalculator(probe);
    SubAccount sub(store, config(1000.0));
    probe->startedAtCall.clear();
    sub.calcAccount(parent, {}, {});
    ASSERT_FALSE(probe->startedAtCall.empty());
    EXPECT_FALSE(probe->startedAtCall.front());
    EXPECT_TRUE(store->initialized());
}

TEST_F(SubAccountCalcTest, ASuperAccountWithoutTheParentsFundsStaysStopped) {
    CAccountDataPtr parent = makeStore(BROKER_TYPE_STOCK, "P5");
    parent->setTradeDate("20260302");
    CAccountDataPtr whole = subStore(parent, "");
    SubAccount super(whole, config(0));
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
    super.calcAccount(parent, {}, {});
    EXPECT_FALSE(whole->initialized());
    EXPECT_EQ(1, log.count("no account detail of the parent"));
}

TEST_F(SubAccountCalcTest, TheDayChangeFollowsTheParentForward) {
    CAccountDataPtr parent = parentStore(BROKER_TYPE_STOCK, "P6");
    CAccountDataPtr store = subStore(parent, "A");
    SubAccount sub(store, config(1000.0));
    sub.setTradeDateList({{"SH", {20260227, 20260226}}, {"SZ", {20260302}}});
    sub.calcAccount(parent, {}, {});
    EXPECT_EQ("20260302", store->getTradeDate());
    parent->setTradeDate("20260303");
    sub.calcAccount(parent, {}, {});
    EXPECT_EQ("20260303", store->getTradeDate());
    EXPECT_EQ("20260303", store->getAccountDetail()->m_strTradingDay);
    // A parent behind the sub-account moves nothing back.
    parent->setTradeDate("20260302");
    sub.calcAccount(parent, {}, {});
    EXPECT_EQ("20260303", store->getTradeDate());
}

// --- the whole road: the gateway's pushes through the data centre ---

class SubAccountRoadTest : public testkit::SubAccountRoad {};

TEST_F(SubAccountRoadTest, FuturesDealsReachTheirSubAccountOnceAcrossRestartAndDayChange) {
    CAccountDataPtr parent = parentStore(BROKER_TYPE_FUTURE, "P7");
    m_parentKey = parent->getAccountInfo()->getKey();
    parent->setData(testkit::makeFeeWithRates(parent->getAccountInfo(),
                                              testkit::makeContract("SHFE", "cu2605", 10, 0.0, 0.0, 100.0)));
    parent->setInitialized(true);
    CAccountDataPtr a = subStore(parent, "A");
    CAccountDataPtr b = subStore(parent, "B");
    CAccountDataPtr whole = subStore(parent, "");
    add(boost::make_shared<SubAccount>(a, config(100000.0)));
    add(boost::make_shared<SubAccount>(b, config(50000.0)));
    add(boost::make_shared<SubAccount>(whole, config(0)));
    m_router->setOrderInfos(m_parentKey, {info(a, "1", "S1"), info(b, "2", "S2")});
    ASSERT_TRUE(m_router->calcNow(m_parentKey));
    EXPECT_EQ(100000.0, a->getAccountDetail()->m_dAvailable);

    COrderDetailPtr order = makeOrder(parent->getAccountInfo(), "1", "S1", "SHFE", "cu2605");
    order->m_nDirection = ENTRUST_BUY;
    order->m_nOffsetFlag = OFFSET_OPEN;
    order->m_nHedgeFlag = HEDGE_SPECULATION;
    push(order);
    CDealDetailPtr deal = futuresDealOf(parent, "T1", "S1");
    push(deal);
    // The broker's own figures of the real account, which the super account takes.
    CPositionDetailPtr held = testkit::makePosition(parent->getAccountInfo(), "SHFE", "cu2605", 2);
    push(held);

    EXPECT_EQ(2, volumeOf(a));
    EXPECT_EQ(0, volumeOf(b));
    EXPECT_EQ(2, volumeOf(whole));
    // 2 lots at 100, 10 a point, 10% margin: 200 held (the valuation rounds the price up to
    // its tolerance, a fraction of a cent).
    EXPECT_DOUBLE_EQ(200.0, a->getAccountDetail()->m_dCurrMargin);
    EXPECT_NEAR(99800.0, a->getAccountDetail()->m_dAvailable, 0.01);
    EXPECT_EQ(50000.0, b->getAccountDetail()->m_dAvailable);
    EXPECT_EQ(500000.0, whole->getAccountDetail()->m_dPreBalance);
    const double available = a->getAccountDetail()->m_dAvailable;

    // The same deal pushed again, and more runs: nothing is applied twice.
    push(deal->copy());
    m_router->calcNow(m_parentKey);
    EXPECT_EQ(2, volumeOf(a));
    EXPECT_EQ(available, a->getAccountDetail()->m_dAvailable);

    // A restart: new sub-accounts over new stores find what was saved.
    m_persist.restart();
    CAccountDataPtr a2 = subStore(parent, "A");
    m_router->removeSubAccount(m_parentKey, a->getAccountInfo()->getKey());
    add(boost::make_shared<SubAccount>(a2, config(100000.0)));
    m_router->calcNow(m_parentKey);
    EXPECT_EQ(2, volumeOf(a2));
    EXPECT_EQ(1u, records<CDealDetail>(a2).size());

    // The next day: yesterday's deal, still in the parent, moves nothing.
    parent->setTradeDate("20260303");
    m_router->calcNow(m_parentKey);
    push(deal->copy());
    EXPECT_EQ("20260303", a2->getTradeDate());
    EXPECT_EQ(2, volumeOf(a2));
    for (const CPositionDetailPtr& p : records<CPositionDetail>(a2)) EXPECT_EQ(p->m_nVolume, p->m_nYesterdayVolume);
    // Settled where it opened: the new day starts with the same money and margin.
    EXPECT_DOUBLE_EQ(100000.0, a2->getAccountDetail()->m_dPreBalance);
    EXPECT_NEAR(99800.0, a2->getAccountDetail()->m_dAvailable, 0.01);
}

TEST_F(SubAccountRoadTest, AStockBuyOnASubAccountSpendsItsMoney) {
    CAccountDataPtr parent = parentStore(BROKER_TYPE_STOCK, "P8");
    m_parentKey = parent->getAccountInfo()->getKey();
    // A share is one unit of its price.
    const auto shareFee = [](const CAccountInfoPtr& account) {
        CInstrumentFeePtr fee = stockFee(account, "SH", "600000");
        fee->m_instrumentDetail->m_nVolumeMultiple = 1;
        return fee;
    };
    parent->setData(shareFee(parent->getAccountInfo()));
    parent->setInitialized(true);
    // A sub-account's store that takes each quote as it comes.
    CAccountDataPtr a = boost::make_shared<CAccountData>(0);
    CAccountInfoPtr subA = makeAccountInfo(BROKER_TYPE_STOCK, "P8");
    subA->m_strSubAccountId = "A";
    a->setAccountInfo(subA);
    // The sub-account prices its holding by the instrument's fee record, as the parent does.
    a->setData(shareFee(a->getAccountInfo()));
    add(boost::make_shared<SubAccount>(a, config(100000.0)));
    m_router->setOrderInfos(m_parentKey, {info(a, "1", "S1")});
    m_router->calcNow(m_parentKey);

    COrderDetailPtr order = makeOrder(parent->getAccountInfo(), "1", "S1", "SH", "600000");
    order->m_nDirection = ENTRUST_BUY;
    order->m_nOffsetFlag = OFFSET_OPEN;
    push(order);
    CDealDetailPtr deal = dealOf(parent, "T1", "S1");
    deal->m_nVolume = 1000;
    deal->m_dPrice = 10.0;
    deal->m_dTradeAmount = 10000.0;
    push(deal);
    push(deal->copy());
    m_router->calcNow(m_parentKey);
    EXPECT_EQ(1000, volumeOf(a));
    ASSERT_EQ(1u, records<CPositionDetail>(a).size());
    // The money spent, not the money back: 10000.00 and a commission of 0.1% of it.
    const CPositionDetailPtr held = records<CPositionDetail>(a)[0];
    EXPECT_DOUBLE_EQ(10010.0, held->m_dOpenCost);
    EXPECT_DOUBLE_EQ(10010.0, held->m_dPositionCost);
    EXPECT_DOUBLE_EQ(89990.0, a->getAccountDetail()->m_dAvailable);
    // Valued at the deal price, the account is worth what it had less the commission.
    EXPECT_DOUBLE_EQ(99990.0, a->getAccountDetail()->m_dBalance);

    // A quote moves what the holding is worth, not the money.
    m_gateway->deliver(testkit::makePrice("SH", "600000", 10.5, 10.5));
    net::RPCEngine::instance()->runUntilIdle();
    EXPECT_DOUBLE_EQ(490.0, held->m_dPositionProfit);
    EXPECT_DOUBLE_EQ(100490.0, a->getAccountDetail()->m_dBalance);
    EXPECT_DOUBLE_EQ(89990.0, a->getAccountDetail()->m_dAvailable);

    // More runs and the same deal again spend nothing more.
    push(deal->copy());
    m_router->calcNow(m_parentKey);
    EXPECT_EQ(1000, volumeOf(a));
    EXPECT_DOUBLE_EQ(89990.0, a->getAccountDetail()->m_dAvailable);
}


// A pledge-out order of a sub-account, as the parent's pushes bring it: the order freezes its
// standard bonds at the rate of the day, and its deal and its cancel give back as many, though
// the host's rate of the bond differs.
TEST_F(SubAccountRoadTest, ASubAccountsPledgeOutOrderIsReleasedAtTheRateItFrozeAt) {
    CAccountDataPtr parent = parentStore(BROKER_TYPE_STOCK, "P9");
    m_parentKey = parent->getAccountInfo()->getKey();
    parent->setData(stockFee(parent->getAccountInfo(), "SH", "090001", 0.0));
    parent->setInitialized(true);
    CAccountDataPtr a = subStore(parent, "A");
    a->m_funcGetCodeByPledgeCode = [](const std::string&, const std::string& code) {
        return code == "090001" ? std::string("010107") : std::string();
    };
    a->m_pledgeRateGetter = [](const std::string&, const std::string& code) {
        CPledgeRateInfoPtr r = boost::make_shared<CPledgeRateInfo>();
        r->m_dPledgeRate = code == "888880" ? 0.95 : 0.7;
        return r;
    };
    const auto hold = [&](const std::string& code, int volume, int canUse, int frozen) {
        CPositionDetailPtr h = testkit::makePosition(a->getAccountInfo(), "SH", code, volume);
        h->m_nCanUseVolume = canUse;
        h->m_nFrozenVolume = frozen;
        h->m_nOnRoadVolume = 0;
        a->setData(h);
    };
    hold("888880", 1200, 1200, 0);
    hold("010107", 1000, 0, 1000);
    add(boost::make_shared<SubAccount>(a, config(100000.0)));
    m_router->setOrderInfos(m_parentKey, {info(a, "1", "S1", OPT_BUY)});
    m_router->calcNow(m_parentKey);
    const auto standard = [&]() {
        for (const CPositionDetailPtr& p : records<CPositionDetail>(a))
            if (p->m_strInstrumentID == "888880") return p;
        return CPositionDetailPtr();
    };
    ASSERT_TRUE(standard());

    COrderDetailPtr out = makeOrder(parent->getAccountInfo(), "1", "S1", "SH", "090001");
    out->m_nOffsetFlag = OFFSET_PLEDGE_OUT;
    out->m_nDirection = ENTRUST_SELL;
    out->m_nHedgeFlag = HEDGE_SPECULATION;
    out->m_eEntrustType = ENTRUST_BUY_SELL;
    out->m_nVolumeTotalOriginal = out->m_nVolumeTotal = 1000;
    out->m_dCancelVolume = 0.0;
    push(out);
    EXPECT_EQ(250, standard()->m_nCanUseVolume);
    EXPECT_EQ(950, standard()->m_nFrozenVolume);

    CDealDetailPtr part = dealOf(parent, "T1", "S1", "SH", "090001");
    part->m_nOffsetFlag = OFFSET_PLEDGE_OUT;
    part->m_nDirection = ENTRUST_SELL;
    part->m_nHedgeFlag = HEDGE_SPECULATION;
    part->m_eEntrustType = ENTRUST_BUY_SELL;
    part->m_nVolume = 400;
    part->m_dTradeAmount = 4000.0;
    push(part);
    EXPECT_EQ(820, standard()->m_nVolume);
    EXPECT_EQ(570, standard()->m_nFrozenVolume);

    COrderDetailPtr cancelled = boost::dynamic_pointer_cast<COrderDetail>(out->copy());
    cancelled->m_nOrderStatus = ENTRUST_STATUS_CANCELED_6;
    cancelled->m_nVolumeTraded = 400;
    cancelled->m_nVolumeTotal = 0;
    cancelled->m_dCancelVolume = 600.0;
    push(cancelled);
    EXPECT_EQ(820, standard()->m_nVolume);
    EXPECT_EQ(820, standard()->m_nCanUseVolume);
    EXPECT_EQ(0, standard()->m_nFrozenVolume);
}

}  // namespace
}  // namespace zavodurez
