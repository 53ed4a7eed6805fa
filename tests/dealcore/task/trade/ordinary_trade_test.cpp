// The ordinary trade on a running task and the broker simulator: the trigger and the exchange
// state hold it back, one round of orders goes out, later quotes order nothing, the order
// information completes the task at the target or says that every order ended below it; a
// task started again with its orders only follows them. The ordinary decision prices, plans
// and sends the whole target with the broker price type of the operation.
#include <cfloat>
#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "Dealcore/base/task/TaskCenter.h"
#include "Dealcore/base/task/trade/TradeLogics.h"
#include "kit/LogCapture.h"
#include "recstore/records/CCodeOrderParamList.h"
#include "kit/task/TaskRoadFixture.h"
#include "task/trade/TradeKit.h"

namespace zavodurez {
namespace {

// The cases drive a COrdinaryTrade by hand, without a task centre. A quote reaches it either
// through the broker simulator with quote(), which also settles, or by a direct onPriceData call,
// which leaves the test to decide when queued work runs.
class OrdinaryTradeTest : public tradetest::TradeRoadFixture {
protected:
    void SetUp() override {
        TradeRoadFixture::SetUp();
        // The default target of 1000 therefore splits into two orders of 500. Several cases count
        // on exactly two, so changing this limit or the default volume breaks them.
        m_legs->singleOrder(500);
    }
    // Returns a fresh record on each call, so a case may alter its fields without touching another
    // trade's parameters. By default it has no trigger and an invalid trigger price.
    CCodeOrderParamPtr param(int trigger = TRIGGER_NONE, double triggerPrice = INVALID_DOUBLE, int num = 1000) {
        CCodeOrderParamPtr p = tradetest::makeParam(m_account, "SH", "600000", OPT_BUY, num, ORDER_TYPE_ORDINARY);
        p->m_eTriggerType = trigger;
        p->m_dTriggerPrice = triggerPrice;
        return p;
    }
    // A new running task of its own id with the trade started on it.
    boost::shared_ptr<COrdinaryTrade> start(const IDataPtr& p, TaskImpPtr* taskOut = nullptr) {
        TaskImpPtr task = newTask(m_nextTaskId++);
        auto trade = boost::make_shared<COrdinaryTrade>();
        // The task has to be set before init: a trade without one only logs "task is NULL", as the
        // orphan case below shows.
        trade->setTaskImp(task);
        trade->init(p);
        // Settling here lets a caller read the task's status at once, including the exception stop
        // that follows a refused record.
        settle();
        if (taskOut) *taskOut = task;
        return trade;
    }
    // A trade that has placed its round: 1000 in two orders of 500 at 10.00.
    boost::shared_ptr<COrdinaryTrade> startOrdered(TaskImpPtr& task, OrderMap& orders) {
        boost::shared_ptr<COrdinaryTrade> trade = start(param(), &task);
        // With no trigger set, this first valid quote is enough to release the whole round, so the
        // map read next already holds both orders.
        quote(10.0);
        orders = trade->orders();
        return trade;
    }
    void quote(double last) {
        m_broker->deliverQuote(tradetest::ladderQuote("SH", "600000", last));
        settle();
    }
    static std::string msg(const TaskImpPtr& task) { return task->getTaskDetail()->m_strMsg; }

    int m_nextTaskId = 9401;
};

// The comparison step decides the near misses: 10.499995 is 0.000005 short of 10.5 and counts as
// reached, while 10.4999 is 0.0001 short and does not. The downward rows mirror this. An invalid
// last price holds the order under a trigger.
TEST_F(OrdinaryTradeTest, TheTriggerHoldsTheOrderUntilTheLastPriceReachesIt) {
    struct Row {
        const char* what;
        int trigger;
        double last;
        bool ordered;
        std::string status;  // after the stock log tag
    } rows[] = {
        {"upward, 10.4999", TRIGGER_UP, 10.4999, false, " 最新价10.4999, 向上触价10.5000未达到, 暂缓报单!"},
        {"upward, within the step", TRIGGER_UP, 10.499995, true, ""},
        {"downward, within the step", TRIGGER_DOWN, 10.500005, true, ""},
        {"downward, 10.6", TRIGGER_DOWN, 10.6, false, " 最新价10.6000, 向下触价10.5000未达到, 暂缓报单!"},
        {"upward, no last price", TRIGGER_UP, INVALID_DOUBLE, false, " 最新价非法, 向上触价10.5000未达到, 暂缓报单!"},
        {"no trigger", TRIGGER_NONE, 1.0, true, ""},
        {"an unknown trigger type orders at once", 3, 1.0, true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TaskImpPtr task;
        auto trade = start(param(row.trigger, 10.5), &task);
        CPriceDataPtr q = tradetest::ladderQuote("SH", "600000", row.last);
        // Capturing starts after the trade does, so the counts below cover just the one quote
        // handed over next.
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
        trade->onPriceData(q);
        EXPECT_EQ(row.ordered, trade->isOrdered());
        if (!row.ordered) {
            // Compared only for held rows, because once orders go out the message comes from the
            // placing instead.
            EXPECT_EQ(trade->stockLogTag() + row.status, msg(task));
        }
        // The logged status is 0 when the round was placed and 1 when the trigger held it; the
        // next case shows 2 for the exchange state.
        const int status = row.ordered ? 0 : 1;
        // Without a trigger the line carries only price and status, and 1.0 is printed as "1".
        // With a trigger the expected text stops before the price, so the printed form of values
        // such as 10.499995 does not matter; the status is then checked on its own.
        const std::string closing =
            row.trigger == TRIGGER_NONE
                ? "last_price = " + std::string(row.last == 1.0 ? "1" : "") + ", orderStatus = " + std::to_string(status)
                : "trigger_type = " + std::to_string(row.trigger) + ", trigger_price = 10.5, last_price = ";
        EXPECT_EQ(1, log.count(closing)) << closing;
        EXPECT_EQ(1, log.count("orderStatus = " + std::to_string(status)));
    }
}

// The trigger of 10.5 is met by 10.6 both times, and only the exchange state differs. The first
// quote leaves the trade unordered rather than ended, so an identical quote after the change to
// continuous trading places the round.
TEST_F(OrdinaryTradeTest, ATriggerMetOutsideContinuousTradingWaitsForTheNextQuote) {
    m_tasks->setCheckExchange(true);
    m_store->setData(testkit::makeExchangeStatus("SH", EXCHANGE_AUCTION_ORDERING));
    TaskImpPtr task;
    auto trade = start(param(TRIGGER_UP, 10.5), &task);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    trade->onPriceData(tradetest::ladderQuote("SH", "600000", 10.6));
    EXPECT_FALSE(trade->isOrdered());
    EXPECT_EQ(trade->stockLogTag() + " 交易所状态不是连续交易, 暂缓报单!", msg(task));
    EXPECT_EQ(1, log.count("orderStatus = 2"));
    m_store->setData(testkit::makeExchangeStatus("SH", EXCHANGE_CONTINUOUS));
    trade->onPriceData(tradetest::ladderQuote("SH", "600000", 10.6));
    EXPECT_TRUE(trade->isOrdered());

    // Without a trigger the exchange state is not asked.
    m_store->setData(testkit::makeExchangeStatus("SH", EXCHANGE_CLOSED));
    // This trade takes a new task, so the round already placed by the first one has no bearing on
    // it.
    auto untriggered = start(param(), &task);
    untriggered->onPriceData(tradetest::ladderQuote("SH", "600000", 10.6));
    EXPECT_TRUE(untriggered->isOrdered());
}

TEST_F(OrdinaryTradeTest, OneRoundOfOrdersThenQuotesOnlyAcknowledged) {
    TaskImpPtr task;
    auto trade = start(param(), &task);
    // Init already tries to order, and with no quote at hand it leaves this message and stays
    // unordered, which lets the first real quote place the round.
    EXPECT_EQ(trade->stockLogTag() + " 当前价格无效!", msg(task)) << "no quote at the start";
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    quote(10.0);
    EXPECT_TRUE(trade->isOrdered());
    EXPECT_EQ(2u, trade->orders().size()) << "1000 in orders of 500";
    // Position 0 means only the beginning is compared, since a note on the quote's age may follow
    // the text.
    EXPECT_EQ(0u, msg(task).find(trade->stockLogTag() + " 目标量已按价格10.0000全部委托!"));
    quote(10.1);
    quote(10.2);
    EXPECT_EQ(2u, m_broker->orders().size()) << "later quotes order nothing";
    EXPECT_EQ(1, log.count("g_isOrdered = true"));
}

// The dealt volumes of the two orders are summed against the target of 1000: 300 at first, then
// 300 + 500 = 800 with both ended, and finally 500 + 500 = 1000. Only the last sum completes the
// task; ending every order below the target changes the message and leaves the task running.
TEST_F(OrdinaryTradeTest, OrderInformationCompletesAtTheTargetOrSaysAllEnded) {
    TaskImpPtr task;
    OrderMap orders;
    auto trade = startOrdered(task, orders);
    ASSERT_EQ(2u, orders.size());
    COrderInfoPtr first = orders.begin()->second;
    COrderInfoPtr second = orders.rbegin()->second;

    // The first ends part-filled with an error while the second is live: its text is shown.
    first->m_nBusinessNum = 300;
    first->m_dCompleteTime = 6000;
    first->m_strErrorMsg = "部分撤单";
    trade->onOrderInfo(first);
    EXPECT_EQ("部分撤单", msg(task));
    EXPECT_EQ(TASK_STATUS_RUNNING, task->getTaskDetail()->m_eStatus);

    // Both ended below the target: said, not ended.
    second->m_nBusinessNum = 500;
    second->m_dCompleteTime = 6001;
    trade->onOrderInfo(second);
    settle();
    EXPECT_EQ("所报委托已全部终止", msg(task));
    EXPECT_EQ(TASK_STATUS_RUNNING, task->getTaskDetail()->m_eStatus);

    // A record of another class or without its tag is not an order of the trade.
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    trade->onOrderInfo(boost::make_shared<CCodeOrderParam>());
    // The class is right here but the tag is absent, and it takes the same path as the wrong
    // class, hence two log lines.
    trade->onOrderInfo(boost::make_shared<COrderInfo>());
    EXPECT_EQ(2, log.count("order is NULL"));

    // A later report on an order that had already ended still counts: its volume rises from 300 to
    // 500 and closes the gap to the target.
    first->m_nBusinessNum = 500;
    trade->onOrderInfo(first);
    settle();
    EXPECT_EQ(TASK_STATUS_COMPLETED, task->getTaskDetail()->m_eStatus);
    EXPECT_EQ(1, log.count("bizNum = 1000, total = 1000, return"));
}

TEST_F(OrdinaryTradeTest, AStartWithOrdersFollowsThemOrCompletes) {
    TaskImpPtr task = newTask(9481);
    // The order has to be in the task's record before init, which reads it to decide whether to
    // follow or to place. With 400 of 1000 dealt, the trade counts as ordered and the task goes
    // on.
    task->getTaskDetail()->m_orders.push_back(tasktest::makeOrder(9481, 1, m_account, 400, 0.0));
    auto trade = boost::make_shared<COrdinaryTrade>();
    trade->setTaskImp(task);
    trade->init(param());
    settle();
    EXPECT_TRUE(trade->isOrdered());
    EXPECT_TRUE(m_broker->subscribed().empty()) << "an ordered trade asks for no quote";

    TaskImpPtr done = newTask(9482);
    // Here the dealt volume equals the target, so init itself ends the task. The start() helper is
    // of no use in this case because it makes a task without orders.
    done->getTaskDetail()->m_orders.push_back(tasktest::makeOrder(9482, 1, m_account, 1000, 100.0));
    auto finished = boost::make_shared<COrdinaryTrade>();
    finished->setTaskImp(done);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    finished->init(param());
    settle();
    EXPECT_EQ(1, log.count("task already completed"));
    EXPECT_EQ(TASK_STATUS_COMPLETED, done->getTaskDetail()->m_eStatus);
    EXPECT_TRUE(m_broker->subscribed().empty());
}

TEST_F(OrdinaryTradeTest, AMissingOrWrongRecordStopsTheTaskAndALostTaskIsLogged) {
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    // A null pointer, a record of another class and a parameter record left as constructed all end
    // the same way, with one log line apiece.
    const IDataPtr records[] = {IDataPtr(), boost::make_shared<CCodeOrderParamList>(),
                                boost::make_shared<CCodeOrderParam>()};
    for (const IDataPtr& record : records) {
        TaskImpPtr task;
        start(record, &task);
        EXPECT_EQ(TASK_STATUS_EXCEPTION_STOPPED, task->getTaskDetail()->m_eStatus);
        EXPECT_EQ("运行参数为空", task->getTaskDetail()->m_strMsg);
    }
    EXPECT_EQ(3, log.count("task param is NULL"));

    // No task is set, so init and the quote each log once and return. Init keeps no parameters
    // either, which is why the stock tag stays blank.
    auto orphan = boost::make_shared<COrdinaryTrade>();
    orphan->init(param());
    orphan->onPriceData(tradetest::ladderQuote("SH", "600000", 10.0));
    EXPECT_EQ(2, log.count("task is NULL"));
    EXPECT_EQ("", orphan->taskLogTag());
    EXPECT_EQ("[] []", orphan->stockLogTag()) << "no parameters yet";
}

TEST_F(OrdinaryTradeTest, TheOtherLogicsRefuseARecordOfTheWrongClass) {
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    const CTradePtr trades[] = {boost::make_shared<CAlgorithmTrade>(), boost::make_shared<CBatchOrdinaryTrade>(),
                                boost::make_shared<CBatchAlgorithmTrade>(),
                                boost::make_shared<CTimeIntervalAlgorithmTrade>()};
    for (const CTradePtr& trade : trades) {
        TaskImpPtr task = newTask(m_nextTaskId++);
        trade->setTaskImp(task);
        // Picks the class the logic does not accept: one that takes a single parameter record is
        // handed a list, and one that takes a list is handed a single record.
        const bool single = trade->getParamType() == CCodeOrderParam::TYPE_ID;
        trade->init(single ? IDataPtr(boost::make_shared<CCodeOrderParamList>()) : IDataPtr(param()));
        settle();
        EXPECT_EQ(TASK_STATUS_EXCEPTION_STOPPED, task->getTaskDetail()->m_eStatus) << trade->getTradeType();
    }
    EXPECT_EQ(4, log.count("task param is NULL"));
}

// Quotes handed over on a gateway thread while the strand follows the orders: the trade's
// mutex keeps them apart, and the lock order (the trade's, then the task's) holds on both.
TEST_F(OrdinaryTradeTest, QuotesFromAnotherThreadAndOrderInformationOnTheStrandDoNotInterleave) {
    TaskImpPtr task;
    OrderMap orders;
    auto trade = startOrdered(task, orders);
    ASSERT_EQ(2u, orders.size());
    const int kRounds = 200;
    std::atomic<int> quotes{0};
    std::thread gateway([&] {
        for (int i = 0; i < kRounds; ++i) {
            trade->onPriceData(tradetest::ladderQuote("SH", "600000", 10.0 + i * 0.01));
            ++quotes;
        }
    });
    // The test's own thread plays the strand, running the order information and the settling while
    // the other thread hands over quotes.
    for (int i = 0; i < kRounds; ++i) {
        // The update is made on a copy, so the record in the map is not written to while the
        // gateway thread is running.
        COrderInfoPtr update = boost::dynamic_pointer_cast<COrderInfo>(orders.begin()->second->copy());
        // At most 99 is reported as dealt, far below the target of 1000, so the task cannot
        // complete while quotes are still arriving.
        update->m_nBusinessNum = i % 100;
        trade->onOrderInfo(update);
        settle();
    }
    // Join before the counts are read, so that no quote is still in progress.
    gateway.join();
    EXPECT_EQ(kRounds, quotes.load());
    EXPECT_EQ(2u, trade->orders().size());
    EXPECT_EQ(2u, m_broker->orders().size()) << "quotes after the round order nothing";
}

// Calls the ordinary decision directly, with no trade around it. Nothing here checks a trigger or
// remembers an earlier round, so a repeated call plans orders again. The result comes back in two
// ways: the message as return value, the accepted orders in the map.
class OrdinaryDecisionTest : public OrdinaryTradeTest {
protected:
    std::string decide(const CCodeOrderParam& p, const CPriceDataPtr& q, OrderMap& placed) {
        return CCommonTradeFunc::ordinaryTrade(p, q, m_task, TradeOrderCallback(), placed);
    }
};

TEST_F(OrdinaryDecisionTest, PricesAndBrokerPriceTypesOfTheOrders) {
    CAccountDataPtr futures = readyStore(BROKER_TYPE_FUTURE, "F1");
    // The futures rows need an orderable volume of their own; with 0 the decision places nothing,
    // as the last case shows.
    m_legs->canOrder(OPT_OPEN_LONG, 100);
    m_legs->canOrder(OPT_FUND_SUBSCRIBE, 100);
    struct Row {
        const char* what;
        const char* market;
        const char* code;
        int operation;
        int priceType;
        double superPrice;
        double price;
        int brokerPrice;
    } rows[] = {
        {"last price with an offset", "SH", "600000", OPT_BUY, PRICE_TYPE_LATEST, 0.05, 10.05, BROKER_PRICE_LIMIT},
        {"no offset", "SH", "600000", OPT_BUY, PRICE_TYPE_LATEST, INVALID_DOUBLE, 10.0, BROKER_PRICE_LIMIT},
        {"type 12 where market orders exist", "DCE", "m2605", OPT_OPEN_LONG, PRICE_TYPE_LIMIT, INVALID_DOUBLE, 0.0,
         BROKER_PRICE_MARKET},
        {"type 12 elsewhere: the upper limit", "SH", "600000", OPT_BUY, PRICE_TYPE_LIMIT, INVALID_DOUBLE, 11.0,
         BROKER_PRICE_LIMIT},
        {"a fund subscription goes as such even on a market-order exchange", "DCE", "m2605", OPT_FUND_SUBSCRIBE,
         PRICE_TYPE_LIMIT, INVALID_DOUBLE, 0.0, BROKER_PRICE_FUND_SUBSCRIBE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A volume of 100 fits within the single-order limit of 500, so each row yields exactly
        // one order to examine.
        CCodeOrderParamPtr p = param(TRIGGER_NONE, INVALID_DOUBLE, 100);
        if (std::string(row.market) == "DCE") p->m_account = futures->getAccountInfo();
        p->m_stock = tradetest::stockOf(row.market, row.code);
        p->m_eOperationType = row.operation;
        p->m_ePriceType = row.priceType;
        p->m_dSuperPrice = row.superPrice;
        OrderMap placed;
        decide(*p, tradetest::ladderQuote(row.market, row.code, 10.0), placed);
        ASSERT_EQ(1u, placed.size());
        const COrderInfoPtr& order = placed.begin()->second;
        // For the first row the last price 10.0 plus the offset 0.05 gives 10.05; an invalid
        // offset adds nothing and leaves 10.0. Market orders and fund subscriptions carry the
        // price 0.0.
        EXPECT_NEAR(row.price, order->m_dPrice, 1e-9);
        EXPECT_EQ(row.brokerPrice, order->m_eBrokerPriceType);
        EXPECT_EQ(86400.0, order->m_dCancelInterval);
        EXPECT_EQ(row.operation, order->m_eOperationType);
    }
}

// All three refusals share one map, so the single emptiness check at the end covers them together.
TEST_F(OrdinaryDecisionTest, UnpricedOrdersAreNeverSent) {
    const std::string tag = paramLogTag(*param());
    OrderMap placed;
    CCodeOrderParamPtr fixed = param();
    fixed->m_ePriceType = PRICE_TYPE_FIX;
    fixed->m_dFixPrice = 10.0;
    EXPECT_EQ(tag + " 当前价格无效!", decide(*fixed, CPriceDataPtr(), placed)) << "a fixed price needs a quote too";
    fixed->m_dFixPrice = INVALID_DOUBLE;
    EXPECT_EQ(tag + " 当前委托价格不是有效价格!", decide(*fixed, tradetest::ladderQuote("SH", "600000", 10), placed));
    // Type 12 without market orders and without a limit price anywhere.
    CCodeOrderParamPtr limit = param();
    limit->m_ePriceType = PRICE_TYPE_LIMIT;
    // Built without the price limits that a ladder quote brings, so there is no upper limit to
    // fall back on even though the last price is valid.
    CPriceDataPtr limitless = testkit::makePrice("SH", "600000", 10.0);
    EXPECT_EQ(tag + " 当前委托价格不是有效价格!", decide(*limit, limitless, placed));
    EXPECT_TRUE(placed.empty());
    // Settle first, so that an order still queued would have reached the broker before it is
    // asked.
    settle();
    EXPECT_TRUE(m_broker->orders().empty());
}

TEST_F(OrdinaryDecisionTest, TheMessageIsTheLastOrdersAndRefusedOrdersAreNotKept) {
    OrderMap placed;
    CPriceDataPtr q = tradetest::ladderQuote("SH", "600000", 10.0);
    q->m_strUpdateTime = "09:22:00";  // 80 s before the gateway's 09:23:20
    const std::string message = decide(*param(), q, placed);
    EXPECT_EQ(paramLogTag(*param()) + " 目标量已按价格10.0000全部委托! 但报价所用行情已80秒未更新!", message);
    EXPECT_EQ(2u, placed.size());

    // With nothing orderable the message names the account and the instrument instead of starting
    // with the usual tag.
    m_legs->canOrder(OPT_BUY, 0);
    OrderMap none;
    EXPECT_EQ("账号R1，合约600000, 可下单量为0!", decide(*param(), q, none));
    // Volume is restored so that the empty map below is due to the stopped task and not to a lack
    // of orderable volume.
    m_legs->canOrder(OPT_BUY, 100000);

    TaskImpPtr stopped = newTask(9490, TASK_STATUS_STOPPED);
    OrderMap refused;
    CCommonTradeFunc::ordinaryTrade(*param(), q, stopped, TradeOrderCallback(), refused);
    EXPECT_TRUE(refused.empty()) << "the task refused them";
}

}  // namespace
}  // namespace zavodurez
