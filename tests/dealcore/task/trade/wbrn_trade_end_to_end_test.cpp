// The script-driven trades end to end: a run-on-server task of the script-driven platform picks
// the trade from its tag; the host prepares each order through TaskImp::wbrnOrder and sends it
// with TaskImp::order_async, as the host's script does; the broker simulator fills the orders
// at its quotes and its pushes (through the data centre) end the task at the target, for one
// instrument or per instrument of a basket. Also the same roads under threads: quotes and
// fills on the broker's thread, orders from a host thread, the handlers on the strand.
#include <atomic>
#include <thread>

#include "Dealcore/base/data/center/DataCenter.h"
#include "support/records/RecordBuilders.h"
#include "recstore/records/CCodeOrderParamList.h"
#include "support/Wait.h"
#include "task/trade/TradeEndToEnd.h"

namespace zavodurez {
namespace {

class WbrnTradeEndToEndTest : public tradetest::TradeEndToEndFixture {
protected:
    void TearDown() override {
        for (const std::string& market : m_markets) m_dataCenter->setInstrumentDetail({market}, {});
        TradeEndToEndFixture::TearDown();
    }
    CZwOrderTagPtr scriptTag(bool basket) {
        CZwOrderTagPtr tag = dayTag();
        tag->m_eTradePlatform = TRADE_PLATFORM_SCRIPT;
        if (basket) {
            tag->m_eTraderType = TRADER_TYPE_BASKET;
            tag->m_eZwHedgeType = ZW_HEDGE_BASKET;
        }
        return tag;
    }
    // A limit buy of SH 600000 as a script writes it.
    static COrderInfoPtr buy(const CAccountInfoPtr& account, int volume, double price) {
        COrderInfoPtr order = boost::make_shared<COrderInfo>();
        order->m_accountInfo = account;
        order->m_strExchangeId = "SH";
        order->m_strInstrumentId = "600000";
        order->m_eOperationType = OPT_BUY;
        order->m_nDirection = ENTRUST_BUY;
        order->m_nOffsetFlag = OFFSET_OPEN;
        order->m_eBrokerPriceType = BROKER_PRICE_LIMIT;
        order->m_dPrice = price;
        order->m_nOrderNum = volume;
        return order;
    }
    // The host's road of a script order: prepared by the task's trade, then sent.
    void place(const TaskImpPtr& task, const COrderInfoPtr& order) {
        utils::YVError error;
        COrderInfoPtr prepared = task->wbrnOrder(order, error);
        ASSERT_TRUE(prepared);
        ASSERT_TRUE(error.isSuccess()) << error.errorMsg();
        task->order_async(prepared, TaskImp::ResultCallback());
        settle();
    }
    void installInstrument(const CInstrumentDetailPtr& detail) {
        m_dataCenter->setInstrumentDetail({detail->m_strExchangeID}, {detail});
        m_markets.push_back(detail->m_strExchangeID);
    }
    bool finishes(const TaskImpPtr& task) {
        return testsupport::waitUntil([&] {
            settle();
            return task->getTaskDetail()->m_eStatus >= TASK_STATUS_COMPLETED;
        });
    }
    static int status(const TaskImpPtr& task) { return task->getTaskDetail()->m_eStatus; }

    std::vector<std::string> m_markets;
};

TEST_F(WbrnTradeEndToEndTest, TheTaskPreparesScriptOrdersThroughItsTrade) {
    const CAccountInfoPtr account = fundedStore("A1", 100000)->getAccountInfo();
    TaskImpPtr task = runTask(tradetest::makeParam(account, "SH", "600000", OPT_BUY, 1000, ORDER_TYPE_ORDINARY),
                              scriptTag(false));
    ASSERT_TRUE(task);
    ASSERT_TRUE(boost::dynamic_pointer_cast<CWbrnOrdinaryTrade>(tradeOf(task)));
    CInstrumentDetailPtr detail = testkit::makeInstrument("SH", "600000");
    detail->m_dUpStopPrice = 11.0;
    detail->m_dDownStopPrice = 9.0;
    installInstrument(detail);

    struct Row {
        const char* what;
        const char* market;
        int operation;
        int priceType;
        double price;        // after preparing
        int preparedType;
    } rows[] = {
        {"a market order where the exchange takes one", "DCE", OPT_OPEN_LONG, BROKER_PRICE_MARKET, 0.0,
         BROKER_PRICE_MARKET},
        {"a market buy priced at the up-stop price", "SH", OPT_BUY, BROKER_PRICE_MARKET, 11.0, BROKER_PRICE_MARKET},
        {"a market sell at the down-stop price", "SH", OPT_SELL, BROKER_PRICE_MARKET, 9.0, BROKER_PRICE_MARKET},
        {"a fund subscription", "SH", OPT_FUND_SUBSCRIBE, BROKER_PRICE_LIMIT, 5.0, BROKER_PRICE_FUND_SUBSCRIBE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        COrderInfoPtr order = buy(account, 100, 5.0);
        order->m_strExchangeId = row.market;
        order->m_eOperationType = row.operation;
        order->m_eBrokerPriceType = row.priceType;
        utils::YVError error;
        COrderInfoPtr prepared = task->wbrnOrder(order, error);
        ASSERT_EQ(order, prepared) << "the same record, prepared";
        EXPECT_TRUE(error.isSuccess());
        EXPECT_DOUBLE_EQ(row.price, prepared->m_dPrice);
        EXPECT_EQ(row.preparedType, prepared->m_eBrokerPriceType);
        EXPECT_EQ("", prepared->m_strErrorMsg);
    }
    utils::YVError error;
    EXPECT_FALSE(task->wbrnOrder(COrderInfoPtr(), error));
    EXPECT_TRUE(m_broker->orders().empty()) << "preparing sends nothing";
}

TEST_F(WbrnTradeEndToEndTest, AnOrdinaryScriptTaskCompletesWhenItsOrdersDealTheTarget) {
    const CAccountInfoPtr account = fundedStore("A1", 100000)->getAccountInfo();
    TaskImpPtr task = runTask(tradetest::makeParam(account, "SH", "600000", OPT_BUY, 1000, ORDER_TYPE_ORDINARY),
                              scriptTag(false));
    ASSERT_TRUE(task);
    ASSERT_EQ(TASK_STATUS_RUNNING, status(task));
    place(task, buy(account, 400, 10.5));
    place(task, buy(account, 600, 10.4));
    ASSERT_EQ(2u, m_broker->orders().size());

    publish(10.5, "09:30:45", 10.5);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        settle();
        return task->getTaskDetail()->m_nBusinessNum == 400;
    }));
    EXPECT_EQ(TASK_STATUS_RUNNING, status(task)) << "400 of 1000";

    publish(10.4, "09:30:50", 10.4);
    ASSERT_TRUE(finishes(task));
    EXPECT_EQ(TASK_STATUS_COMPLETED, status(task)) << task->getTaskDetail()->m_strMsg;
    EXPECT_EQ(1000, task->getTaskDetail()->m_nBusinessNum);
}

TEST_F(WbrnTradeEndToEndTest, ABasketScriptTaskEndsWhenEveryInstrumentIsDealt) {
    const CAccountInfoPtr first = fundedStore("A1", 100000)->getAccountInfo();
    const CAccountInfoPtr second = fundedStore("A2", 100000)->getAccountInfo();
    CCodeOrderParamListPtr list = boost::make_shared<CCodeOrderParamList>();
    list->m_params.push_back(tradetest::makeParam(first, "SH", "600000", OPT_BUY, 1000, ORDER_TYPE_ORDINARY));
    list->m_params.push_back(tradetest::makeParam(second, "SH", "600000", OPT_BUY, 500, ORDER_TYPE_ORDINARY));
    TaskImpPtr task = runTask(list, scriptTag(true));
    ASSERT_TRUE(task);
    auto trade = boost::dynamic_pointer_cast<CWbrnBatchTrade>(tradeOf(task));
    ASSERT_TRUE(trade);
    EXPECT_EQ(2, trade->unfinishedCount());

    place(task, buy(first, 1000, 10.5));
    place(task, buy(second, 500, 10.4));
    publish(10.5, "09:30:45", 10.5);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        settle();
        return trade->unfinishedCount() == 1;
    }));
    EXPECT_EQ(WBRN_REACHED, trade->instrumentStatus("A1SH600000"));
    EXPECT_EQ(TASK_STATUS_RUNNING, status(task));

    publish(10.4, "09:30:50", 10.4);
    ASSERT_TRUE(finishes(task));
    EXPECT_EQ(TASK_STATUS_COMPLETED, status(task)) << task->getTaskDetail()->m_strMsg;
    EXPECT_EQ(WBRN_REACHED, trade->instrumentStatus("A2SH600000"));
}

TEST_F(WbrnTradeEndToEndTest, ABasketWithAnEntryWithoutAccountStopsAtItsStart) {
    const CAccountInfoPtr account = fundedStore("A1", 100000)->getAccountInfo();
    CCodeOrderParamListPtr list = boost::make_shared<CCodeOrderParamList>();
    list->m_params.push_back(tradetest::makeParam(account, "SH", "600000", OPT_BUY, 1000, ORDER_TYPE_ORDINARY));
    list->m_params.push_back(tradetest::makeParam(CAccountInfoPtr(), "SH", "600000", OPT_BUY, 500, ORDER_TYPE_ORDINARY));
    TaskImpPtr task = runTask(list, scriptTag(true));
    ASSERT_TRUE(task);
    EXPECT_EQ(TASK_STATUS_EXCEPTION_STOPPED, status(task));
    EXPECT_EQ("运行参数出错, 账户为空", task->getTaskDetail()->m_strMsg);
}

// The host places orders from its own thread while the broker fills them at quotes published
// from another, its pushes arriving on its own thread; the strand runs the trades' handlers.
TEST_F(WbrnTradeEndToEndTest, ThreadsOrdersFromTheHostFillsOnTheGatewayHandlersOnTheStrand) {
    const int kOrders = 20;
    const int kLot = 100;
    const CAccountInfoPtr first = fundedStore("A1", 100000)->getAccountInfo();
    const CAccountInfoPtr second = fundedStore("A2", 100000)->getAccountInfo();
    TaskImpPtr single = runTask(
        tradetest::makeParam(first, "SH", "600000", OPT_BUY, kOrders * kLot, ORDER_TYPE_ORDINARY), scriptTag(false));
    CCodeOrderParamListPtr list = boost::make_shared<CCodeOrderParamList>();
    list->m_params.push_back(tradetest::makeParam(first, "SH", "600000", OPT_BUY, kOrders * kLot, ORDER_TYPE_ORDINARY));
    list->m_params.push_back(tradetest::makeParam(second, "SH", "600000", OPT_BUY, kOrders * kLot, ORDER_TYPE_ORDINARY));
    TaskImpPtr basket = runTask(list, scriptTag(true));
    ASSERT_TRUE(single && basket);

    std::atomic<int> placed{0};
    std::atomic<bool> stop{false};
    std::thread host([&] {
        for (int i = 0; i < kOrders; ++i) {
            for (const auto& target : {std::make_pair(single, first), std::make_pair(basket, first),
                                       std::make_pair(basket, second)}) {
                utils::YVError error;
                COrderInfoPtr prepared = target.first->wbrnOrder(buy(target.second, kLot, 10.5), error);
                target.first->order_async(prepared, TaskImp::ResultCallback());
            }
            ++placed;
        }
    });
    std::thread gateway([&] {
        for (int i = 0; !stop.load(); ++i) {
            CPriceDataPtr q = tradetest::ladderQuote("SH", "600000", 10.5);
            q->m_dAskPrice1 = 10.5;
            q->m_nAskVolume1 = 0;
            q->m_strUpdateTime = "09:30:45";
            m_broker->publishQuote(q);
            m_broker->drain();
            std::this_thread::yield();
        }
    });
    const bool ended = testsupport::waitUntil([&] {
        testkit::TestClock::runStrand();
        return placed.load() == kOrders && status(single) >= TASK_STATUS_COMPLETED &&
               status(basket) >= TASK_STATUS_COMPLETED;
    });
    stop = true;
    host.join();
    gateway.join();
    settle();
    ASSERT_TRUE(ended) << status(single) << " " << status(basket);
    EXPECT_EQ(TASK_STATUS_COMPLETED, status(single)) << single->getTaskDetail()->m_strMsg;
    EXPECT_EQ(TASK_STATUS_COMPLETED, status(basket)) << basket->getTaskDetail()->m_strMsg;
    EXPECT_EQ(kOrders * kLot, single->getTaskDetail()->m_nBusinessNum);
    EXPECT_EQ(2 * kOrders * kLot, basket->getTaskDetail()->m_nBusinessNum);
}

}  // namespace
}  // namespace zavodurez
