// A sub-account's figures through the parent's pushes: what the quotes told its holdings
// survives the runs of its calculation, a run comes only from what changes the sub-account, and
// a store rebuilt more often than its price interval still applies its quotes.
#include <algorithm>
#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "kit/subaccount/SubAccountRoad.h"
#include "kit/LogCapture.h"
#include "kit/TestClock.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "support/records/FeeBuilders.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace {

const char* const STOCK_MARKET = "SH";
const char* const FUTURES_MARKET = "SHFE";
const char* const FUTURES_CODE = "cu2605";
const double SUB_FUNDS = 100000.0;

class SubAccountValuation : public testkit::SubAccountRoad {
protected:
    // A share is one unit of its price; the commission is the fee record's.
    CInstrumentFeePtr shareFee(const CAccountInfoPtr& account, const std::string& code) {
        CInstrumentFeePtr fee = stockFee(account, STOCK_MARKET, code);
        fee->m_instrumentDetail->m_nVolumeMultiple = 1;
        return fee;
    }
    CAccountDataPtr stockParent(const std::string& id, const std::vector<std::string>& codes) {
        CAccountDataPtr parent = parentStore(BROKER_TYPE_STOCK, id);
        m_parentKey = parent->getAccountInfo()->getKey();
        for (const std::string& code : codes) parent->setData(shareFee(parent->getAccountInfo(), code));
        parent->setInitialized(true);
        return parent;
    }
    // A sub-account's store of the parent, with its price interval.
    CAccountDataPtr subOf(const CAccountDataPtr& parent, const std::string& sub, int interval) {
        const CAccountInfoPtr p = parent->getAccountInfo();
        CAccountDataPtr store = boost::make_shared<CAccountData>(interval);
        CAccountInfoPtr info = testkit::makeAccountInfo(p->m_nBrokerType, p->m_strAccountId);
        info->m_strSubAccountId = sub;
        store->setAccountInfo(info);
        return store;
    }
    // The parent's order of a task of the sub-account, already traded, and its deal.
    COrderDetailPtr tradedOrder(const CAccountDataPtr& parent, const std::string& ref, const std::string& market,
                                const std::string& code, int offset) {
        COrderDetailPtr order = testkit::makeOrder(parent->getAccountInfo(), ref, "S" + ref, market, code);
        order->m_nDirection = offset == OFFSET_OPEN ? ENTRUST_BUY : ENTRUST_SELL;
        order->m_nOffsetFlag = offset;
        order->m_nHedgeFlag = HEDGE_SPECULATION;
        order->m_nOrderStatus = ENTRUST_STATUS_FINAL_8;
        order->m_eEntrustType = ENTRUST_BUY_SELL;
        return order;
    }
    CDealDetailPtr stockDeal(const CAccountDataPtr& parent, const std::string& ref, const std::string& code, int offset,
                             int volume, double price) {
        CDealDetailPtr deal = dealOf(parent, "T" + ref, "S" + ref, STOCK_MARKET, code);
        deal->m_nOffsetFlag = offset;
        deal->m_nDirection = offset == OFFSET_OPEN ? ENTRUST_BUY : ENTRUST_SELL;
        deal->m_nHedgeFlag = HEDGE_SPECULATION;
        deal->m_nVolume = volume;
        deal->m_dPrice = price;
        deal->m_dTradeAmount = volume * price;
        return deal;
    }
    static CAccountDetailPtr funds(const CAccountDataPtr& store) { return store->getAccountDetail(); }
    static std::string describe(const CAccountDataPtr& store) {
        std::string out;
        for (const CPositionDetailPtr& p : records<CPositionDetail>(store))
            out += p->m_strInstrumentID + " v" + std::to_string(p->m_nVolume) + " oc" + std::to_string(p->m_dOpenCost) +
                   " pc" + std::to_string(p->m_dPositionCost) + " val" + std::to_string(p->m_dInstrumentValue) + " pr" +
                   std::to_string(p->m_dPositionProfit) + " last" + std::to_string(p->m_dLastPrice) + "; ";
        return out;
    }
    static double profitOf(const CAccountDataPtr& store) {
        double profit = 0.0;
        for (const CPositionDetailPtr& p : records<CPositionDetail>(store)) profit += p->m_dPositionProfit;
        return profit;
    }
};

TEST_F(SubAccountValuation, AParentsFundsRecordLeavesTheSubAccountAtItsQuotes) {
    CAccountDataPtr parent = stockParent("V1", {"600000"});
    CAccountDataPtr a = subOf(parent, "A", 0);
    a->setData(shareFee(a->getAccountInfo(), "600000"));
    add(boost::make_shared<SubAccount>(a, config(SUB_FUNDS)));
    m_router->setOrderInfos(m_parentKey, {info(a, "1", "S1"), info(a, "2", "S2")});
    m_router->calcNow(m_parentKey);
    push(tradedOrder(parent, "1", STOCK_MARKET, "600000", OFFSET_OPEN));
    push(stockDeal(parent, "1", "600000", OFFSET_OPEN, 1000, 10.0));
    m_gateway->deliver(testkit::makePrice(STOCK_MARKET, "600000", 10.5, 10.5));
    net::RPCEngine::instance()->runUntilIdle();
    ASSERT_DOUBLE_EQ(490.0, profitOf(a));
    ASSERT_DOUBLE_EQ(100490.0, funds(a)->m_dBalance);

    // What does not change the sub-account runs no calculation: the parent's funds record and
    // its holdings.
    {
        testkit::ScopedLogCapture runs(utils::LOG_LEVEL_INFO);
        push(fundedDetail(parent->getAccountInfo(), 500000.0));
        push(testkit::makePosition(parent->getAccountInfo(), STOCK_MARKET, "600000", 1000, 0));
        EXPECT_EQ(0, runs.count("newdeal size"));
    }
    EXPECT_DOUBLE_EQ(490.0, profitOf(a));
    EXPECT_DOUBLE_EQ(100490.0, funds(a)->m_dBalance);
    EXPECT_DOUBLE_EQ(89990.0, funds(a)->m_dAvailable);

    // What does runs the calculation, which keeps the quote: the order again, and a run asked for.
    push(tradedOrder(parent, "1", STOCK_MARKET, "600000", OFFSET_OPEN));
    m_router->calcNow(m_parentKey);
    EXPECT_DOUBLE_EQ(490.0, profitOf(a));
    EXPECT_DOUBLE_EQ(100490.0, funds(a)->m_dBalance);
    EXPECT_DOUBLE_EQ(89990.0, funds(a)->m_dAvailable);

    // A holding bought after the quote is valued at it as soon as its run ends: 500 at 10.2,
    // worth 10.5 (less its commission of 5.10).
    push(tradedOrder(parent, "2", STOCK_MARKET, "600000", OFFSET_OPEN));
    push(stockDeal(parent, "2", "600000", OFFSET_OPEN, 500, 10.2));
    EXPECT_NEAR(490.0 + 150.0 - 5.1, profitOf(a), 1e-6);
}

TEST_F(SubAccountValuation, QuotesReachAFuturesSubAccountCalculatedMoreOftenThanItsInterval) {
    testkit::TestClock clock;
    CAccountDataPtr parent = parentStore(BROKER_TYPE_FUTURE, "V2");
    m_parentKey = parent->getAccountInfo()->getKey();
    parent->setData(testkit::makeFeeWithRates(parent->getAccountInfo(),
                                              testkit::makeContract(FUTURES_MARKET, FUTURES_CODE, 10, 0.0, 0.0, 100.0)));
    // The exchange trades: a futures store applies quotes only then.
    parent->setData(testkit::makeExchangeStatus(FUTURES_MARKET, EXCHANGE_CONTINUOUS));
    parent->setInitialized(true);
    const int interval = 3000;
    CAccountDataPtr a = subOf(parent, "A", interval);
    add(boost::make_shared<SubAccount>(a, config(SUB_FUNDS)));
    m_router->setOrderInfos(m_parentKey, {info(a, "1", "S1")});
    m_router->calcNow(m_parentKey);

    COrderDetailPtr order = tradedOrder(parent, "1", FUTURES_MARKET, FUTURES_CODE, OFFSET_OPEN);
    push(order);
    push(futuresDealOf(parent, "T1", "S1"));
    ASSERT_NEAR(99800.0, funds(a)->m_dAvailable, 0.01);

    // 2 lots, 10 a point, 10 up: 200 of profit, once the price timer has applied the quote,
    // though a run comes every second.
    m_gateway->deliver(testkit::makePrice(FUTURES_MARKET, FUTURES_CODE, 110.0, 100.0));
    for (int second = 0; second < 4; ++second) {
        clock.advance(1000);
        push(order->copy());
    }
    EXPECT_NEAR(200.0, funds(a)->m_dPositionProfit, 0.01);
    EXPECT_NEAR(100000.0, funds(a)->m_dAvailable, 0.01);
    // And the runs after it keep it.
    push(order->copy());
    m_router->calcNow(m_parentKey);
    EXPECT_NEAR(200.0, funds(a)->m_dPositionProfit, 0.01);
    EXPECT_NEAR(100000.0, funds(a)->m_dAvailable, 0.01);
    // The pending wait holds the store: stopped, it lets it go.
    a->setInitialized(false);
}

TEST_F(SubAccountValuation, ADayChangeKeepsAStockSubAccountsCash) {
    CAccountDataPtr parent = stockParent("V3", {"600000"});
    CAccountDataPtr a = subOf(parent, "A", 0);
    add(boost::make_shared<SubAccount>(a, config(SUB_FUNDS)));
    m_router->setOrderInfos(m_parentKey, {info(a, "1", "S1")});
    m_router->calcNow(m_parentKey);
    push(tradedOrder(parent, "1", STOCK_MARKET, "600000", OFFSET_OPEN));
    push(stockDeal(parent, "1", "600000", OFFSET_OPEN, 1000, 10.0));
    ASSERT_DOUBLE_EQ(89990.0, funds(a)->m_dAvailable);
    const double beyondMargin = funds(a)->m_dBalance - funds(a)->m_dCurrMargin;

    // The next day the holding costs its settlement: 1000 at 10.50.
    parent->getInstrumentFee(STOCK_MARKET, "600000")->m_instrumentDetail->m_dLastSettlementPrice = 10.5;
    parent->setTradeDate("20260303");
    m_router->calcNow(m_parentKey);
    ASSERT_EQ("20260303", a->getTradeDate());
    EXPECT_DOUBLE_EQ(10500.0, records<CPositionDetail>(a).at(0)->m_dPositionCost);
    EXPECT_DOUBLE_EQ(10500.0, funds(a)->m_dCurrMargin);
    EXPECT_DOUBLE_EQ(89990.0, funds(a)->m_dAvailable);
    EXPECT_DOUBLE_EQ(beyondMargin, funds(a)->m_dBalance - funds(a)->m_dCurrMargin);
}

// Parent and sub-accounts under orders, deals, funds records, holdings and quotes in random
// order: after every step each sub-account's figures are those of a store that applied only its
// deals and then the last quotes.
TEST_F(SubAccountValuation, RandomPushesLeaveEachSubAccountAtItsDealsAndTheLastQuotes) {
    const std::vector<std::string> codes = {"600000", "600036"};
    const std::vector<std::string> subs = {"A", "B"};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const std::string id = "VR" + std::to_string(seed);
        CAccountDataPtr parent = stockParent(id, codes);
        std::map<std::string, CAccountDataPtr> stores;
        std::map<std::string, SubAccountPtr> subAccounts;
        std::list<COrderInfoPtr> infos;
        for (const std::string& sub : subs) {
            CAccountDataPtr store = subOf(parent, sub, 0);
            for (const std::string& code : codes) store->setData(shareFee(store->getAccountInfo(), code));
            subAccounts[sub] = add(boost::make_shared<SubAccount>(store, config(SUB_FUNDS)));
            stores[sub] = store;
        }
        m_router->setOrderInfos(m_parentKey, infos);
        m_router->calcNow(m_parentKey);

        // The last quote of each instrument a sub-account held when it came (the store follows
        // the quotes of what it holds).
        std::map<std::string, std::map<std::string, CPriceDataPtr> > lastQuotes;
        std::map<std::string, std::map<std::string, int> > held;  // sub -> code -> volume
        std::vector<COrderDetailPtr> orders;
        int ref = 0;
        for (int step = 0; step < 40; ++step) {
            const std::string code = codes[random() % codes.size()];
            const std::string sub = subs[random() % subs.size()];
            const int what = static_cast<int>(random() % 6);
            SCOPED_TRACE("step " + std::to_string(step) + " kind " + std::to_string(what));
            if (what <= 1) {
                // A traded order of the sub-account: a buy, or a sale of part of what it holds.
                const int have = held[sub][code];
                const bool sell = what == 1 && have >= 100;
                const int volume = sell ? 100 * static_cast<int>(1 + random() % (have / 100)) : 100 * (1 + random() % 5);
                const std::string r = std::to_string(++ref);
                infos.push_back(info(stores[sub], r, "S" + r, sell ? OPT_SELL : OPT_BUY));
                m_router->setOrderInfos(m_parentKey, infos);
                const int offset = sell ? OFFSET_CLOSE : OFFSET_OPEN;
                orders.push_back(tradedOrder(parent, r, STOCK_MARKET, code, offset));
                orders.back()->m_nVolumeTotalOriginal = orders.back()->m_nVolumeTraded = volume;
                orders.back()->m_nVolumeTotal = 0;
                push(orders.back());
                push(stockDeal(parent, r, code, offset, volume, 9.0 + (random() % 300) / 100.0));
                held[sub][code] += sell ? -volume : volume;
            } else if (what == 2) {
                CPriceDataPtr quote = testkit::makePrice(STOCK_MARKET, code, 9.0 + (random() % 300) / 100.0, 10.0);
                for (const std::string& s : subs)
                    if (held[s][code] > 0) lastQuotes[s][code] = quote;
                m_gateway->deliver(quote);
                net::RPCEngine::instance()->runUntilIdle();
            } else if (what == 3) {
                push(fundedDetail(parent->getAccountInfo(), 500000.0 + step));
            } else if (what == 4) {
                push(testkit::makePosition(parent->getAccountInfo(), STOCK_MARKET, code, 100 * (1 + step), 0));
            } else if (!orders.empty()) {
                push(orders[random() % orders.size()]->copy());
            }

            for (const std::string& s : subs) {
                SCOPED_TRACE(s);
                const CAccountDataPtr& store = stores[s];
                // A fresh store of the sub-account: its funds, its deals, the last quotes.
                CAccountDataPtr fresh = boost::make_shared<CAccountData>(0);
                fresh->setAccountInfo(store->getAccountInfo());
                for (const std::string& c : codes) fresh->setData(shareFee(fresh->getAccountInfo(), c));
                CAccountDetailPtr start = fundedDetail(fresh->getAccountInfo(), SUB_FUNDS);
                start->m_dBalance = start->m_dAvailable = start->m_dInitFunds = SUB_FUNDS;
                fresh->setData(start);
                fresh->setTradeDate(store->getTradeDate());
                fresh->setInitialized(true);
                std::vector<CDealDetailPtr> deals;
                for (const auto& d : subAccounts[s]->deals()) deals.push_back(d.second);
                std::sort(deals.begin(), deals.end(), [](const CDealDetailPtr& x, const CDealDetailPtr& y) {
                    return std::stoi(x->m_strTradeID.substr(1)) < std::stoi(y->m_strTradeID.substr(1));
                });
                for (const CDealDetailPtr& d : deals) {
                    CDealDetailPtr own = boost::dynamic_pointer_cast<CDealDetail>(d->copy());
                    m_core->getCalculator()->updateDeal(fresh, own, true);
                }
                for (const auto& q : lastQuotes[s]) m_core->getCalculator()->updatePrice(fresh, q.second);
                m_core->getCalculator()->calcAccountDetail(fresh);

                EXPECT_EQ(volumeOf(fresh), volumeOf(store));
                EXPECT_NEAR(profitOf(fresh), profitOf(store), 1e-6) << describe(fresh) << " / " << describe(store);
                EXPECT_NEAR(funds(fresh)->m_dBalance, funds(store)->m_dBalance, 1e-6);
                EXPECT_NEAR(funds(fresh)->m_dAvailable, funds(store)->m_dAvailable, 1e-6);
                EXPECT_NEAR(funds(fresh)->m_dCommission, funds(store)->m_dCommission, 1e-6);
            }
            if (HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace zavodurez
