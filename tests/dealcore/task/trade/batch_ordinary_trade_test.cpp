// The basket ordinary trade end to end on the broker simulator: the basket trigger holding every
// entry until one cycle finds all of them met, placing in key order, the keys of instruments and
// quotes, instruments finished by their own targets or by a fatal error, the basket's end, the
// refused set-ups, and a pause and a further init mid-way.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "kit/LogCapture.h"
#include "recstore/records/COrderError.h"
#include "task/trade/TradeEndToEnd.h"

namespace zavodurez {
namespace {

// An error id the installation's error script lists as fatal for the test account's platform.
const int kFatalError = 31;
const int kHarmlessError = 32;

class BatchOrdinaryTradeTest : public tradetest::TradeEndToEndFixture {
protected:
    void SetUp() override {
        TradeEndToEndFixture::SetUp();
        m_store = fundedStore("A1", 1000);
        addStock(m_store, "600001", 1000);
        m_account = m_store->getAccountInfo();
        // Read by the first task centre load of the process.
        m_install.write("Error.lua", "g_trade_fatal_errors = { [" + std::to_string(m_account->m_nPlatformId) +
                                         "] = { [" + std::to_string(kFatalError) + "] = \"资金不足\" } }\n");
    }

    CCodeOrderParamPtr entry(const CAccountInfoPtr& account, const std::string& code, int num,
                             int mitType = TRIGGER_NONE, double mitPrice = 0.0) {
        CCodeOrderParamPtr p = tradetest::makeParam(account, "SH", code, OPT_BUY, num, ORDER_TYPE_ORDINARY);
        p->m_eMITType = mitType;
        p->m_dMITPrice = mitPrice;
        return p;
    }
    CCodeOrderParamListPtr basket(const std::vector<CCodeOrderParamPtr>& entries) {
        CCodeOrderParamListPtr list = boost::make_shared<CCodeOrderParamList>();
        list->m_params = entries;
        return list;
    }
    TaskImpPtr runBasket(const CCodeOrderParamListPtr& list) {
        CZwOrderTagPtr tag = dayTag();
        tag->m_eTraderType = TRADER_TYPE_BASKET;
        tag->m_eZwHedgeType = ZW_HEDGE_BASKET;
        tag->m_eOrderType = ORDER_TYPE_ORDINARY;
        TaskImpPtr task = runTagged(tag, list->toBson());
        if (task) m_trade = boost::dynamic_pointer_cast<CBatchOrdinaryTrade>(tradeOf(task));
        return task;
    }
    // A quote of SH `code` at `last` offering every volume at `ask`.
    void quote(const std::string& code, double last, double ask) {
        CPriceDataPtr q = tradetest::ladderQuote("SH", code, last);
        q->m_dAskPrice1 = ask;
        q->m_nAskVolume1 = 0;
        q->m_strUpdateTime = "09:30:45";
        m_broker->publishQuote(q);
        settle();
    }
    std::vector<std::string> orderedCodes() const {
        std::vector<std::string> codes;
        for (const IDataPtr& request : m_broker->orders()) {
            COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(request);
            codes.push_back(order ? order->m_strInstrumentId : std::string("?"));
        }
        return codes;
    }
    // The broker's refusal of one of the task's orders, pushed as a broker pushes it.
    void pushOrderError(const COrderInfoPtr& order, int errorId, const std::string& text) {
        boost::shared_ptr<COrderError> error = boost::make_shared<COrderError>();
        error->m_accountInfo = order->m_accountInfo;
        error->m_zwTag = boost::dynamic_pointer_cast<CZwOrderTag>(order->m_zwTag->copy());
        error->ErrorID = errorId;
        error->ErrorMsg = text;
        m_store->updateData(error);
        settle();
    }
    COrderInfoPtr taskOrderOf(const TaskImpPtr& task, const std::string& code) const {
        for (const COrderInfoPtr& order : task->getOrders())
            if (order && order->m_strInstrumentId == code) return order;
        return COrderInfoPtr();
    }
    // An order information of the basket's task as the task hands it over.
    COrderInfoPtr orderInfo(const CAccountInfoPtr& account, const std::string& code, int requestId, int dealt,
                            int errorId = ORDER_ERROR_NONE, const std::string& text = "") {
        COrderInfoPtr order = tasktest::makeOrder(900, requestId, account, dealt, 0.0);
        order->m_strExchangeId = "SH";
        order->m_strInstrumentId = code;
        order->m_nErrorID = errorId;
        order->m_strErrorMsg = text;
        return order;
    }
    bool fatalTableLoaded() const { return CCommonTradeFunc::isFatalError(m_account->m_nPlatformId, kFatalError); }

    CAccountDataPtr m_store;
    CAccountInfoPtr m_account;
    boost::shared_ptr<CBatchOrdinaryTrade> m_trade;
};

TEST_F(BatchOrdinaryTradeTest, TheBasketTriggerHoldsEveryEntryUntilOneCycleFindsAllMet) {
    TaskImpPtr task = runBasket(basket({entry(m_account, "600001", 1000, TRIGGER_UP, 10.5),
                                        entry(m_account, "600000", 1000, TRIGGER_UP, 10.5)}));
    ASSERT_TRUE(task);
    ASSERT_TRUE(m_trade);
    const CTaskDetailPtr record = task->getTaskDetail();
    ASSERT_EQ(TASK_STATUS_RUNNING, record->m_eStatus);
    EXPECT_EQ("篮子触价不满足 [A1] [SH____600000] 最新价非法, 暂缓报单!", record->m_strMsg) << "no quote yet";

    quote("600000", 10.4, 10.6);
    EXPECT_EQ("篮子触价不满足 [A1] [SH____600000] 最新价10.4000, 触价未达到10.5000, 暂缓报单!", record->m_strMsg);
    // Met on its own, but the other entry has no price yet.
    quote("600000", 10.5, 10.6);
    EXPECT_EQ("篮子触价不满足 [A1] [SH____600001] 最新价非法, 暂缓报单!", record->m_strMsg);
    EXPECT_TRUE(m_broker->orders().empty());

    // The last entry meets it within the comparison step: both are placed in one cycle, by key.
    quote("600001", 10.499995, 10.6);
    EXPECT_EQ((std::vector<std::string>{"600000", "600001"}), orderedCodes());
    EXPECT_TRUE(m_trade->isOrdered());
    EXPECT_EQ(2, m_trade->unfinishedCount());

    // Past the trigger nothing is checked again and nothing placed twice.
    quote("600000", 10.0, 10.6);
    EXPECT_EQ(2u, m_broker->orders().size());

    quote("600000", 10.5, 10.5);
    EXPECT_EQ(TASK_STATUS_RUNNING, record->m_eStatus) << "one instrument still open";
    EXPECT_EQ(1, m_trade->unfinishedCount());
    quote("600001", 10.5, 10.5);
    for (int i = 0; i < 5 && record->m_eStatus != TASK_STATUS_COMPLETED; ++i) settle();
    EXPECT_EQ(TASK_STATUS_COMPLETED, record->m_eStatus);
    EXPECT_EQ(2000, record->m_nBusinessNum);
    EXPECT_EQ(2u, m_broker->orders().size());
}

struct TriggerCase {
    int type;
    double last;
    bool placed;
};

TEST_F(BatchOrdinaryTradeTest, TheBasketTriggerCountsAZeroPriceInvalidAndAllowsTheComparisonStep) {
    const TriggerCase cases[] = {{TRIGGER_UP, 10.499995, true},    {TRIGGER_UP, 10.4999, false},
                                 {TRIGGER_DOWN, 10.500005, true},  {TRIGGER_DOWN, 10.6, false},
                                 {TRIGGER_DOWN, 0.0, false}};
    for (const TriggerCase& c : cases) {
        const size_t before = m_broker->orders().size();
        // No price for the start's query: only the case's quote decides.
        m_broker->setQuote(m_account->m_nPlatformId, "SH", "600000", testkit::makePrice("SH", "600000", INVALID_DOUBLE));
        TaskImpPtr task = runBasket(basket({entry(m_account, "600000", 100, c.type, 10.5)}));
        ASSERT_TRUE(task);
        quote("600000", c.last, 11.0);
        EXPECT_EQ(c.placed ? before + 1 : before, m_broker->orders().size()) << c.type << " " << c.last;
        if (c.last == 0.0) {
            EXPECT_EQ("篮子触价不满足 [A1] [SH____600000] 最新价非法, 暂缓报单!", task->getTaskDetail()->m_strMsg);
        }
        task->dispatch(tasktest::makeOp(TASK_OP_STOP));
        settle();
    }
}

TEST_F(BatchOrdinaryTradeTest, AnEntrysOwnTriggerCountsZeroAsAPrice) {
    CCodeOrderParamPtr down = entry(m_account, "600000", 100);
    down->m_eTriggerType = TRIGGER_DOWN;
    down->m_dTriggerPrice = 10.0;
    CCodeOrderParamPtr up = entry(m_account, "600001", 100);
    up->m_eTriggerType = TRIGGER_UP;
    up->m_dTriggerPrice = 10.5;
    TaskImpPtr task = runBasket(basket({down, up}));
    ASSERT_TRUE(task);
    const CTaskDetailPtr record = task->getTaskDetail();

    quote("600001", 10.4, 11.0);
    EXPECT_EQ("[A1] [SH____600001] 最新价10.4000, 向上触价10.5000未达到, 暂缓报单!", record->m_strMsg);
    // Without a basket trigger a quote decides only its own entries.
    EXPECT_TRUE(m_broker->orders().empty());
    quote("600000", 0.0, 11.0);
    EXPECT_NE(std::string::npos, record->m_strMsg.find("[A1] [SH____600000]")) << record->m_strMsg;
    EXPECT_EQ(std::string::npos, record->m_strMsg.find("触价")) << "0 meets a downward trigger: " << record->m_strMsg;
}

TEST_F(BatchOrdinaryTradeTest, KeysAreAccountExchangeCodeAndTheFirstDuplicateWins) {
    const CAccountInfoPtr second = fundedStore("A2", 1000)->getAccountInfo();
    TaskImpPtr task = runBasket(basket({entry(m_account, "600000", 300), entry(second, "600000", 200),
                                        entry(m_account, "600000", 900, TRIGGER_UP, 99.0)}));
    ASSERT_TRUE(task);
    const std::map<std::string, int> statuses = m_trade->orderStatus();
    ASSERT_EQ(2u, statuses.size());
    EXPECT_EQ(1u, statuses.count("A1SH600000"));
    EXPECT_EQ(1u, statuses.count("A2SH600000"));
    EXPECT_EQ(2, m_trade->unfinishedCount());

    // The dropped duplicate still makes it a basket-trigger basket; the kept entry has none, so
    // the first quote releases both instruments, each with its own target.
    quote("600000", 10.0, 10.5);
    const std::vector<IDataPtr> orders = m_broker->orders();
    ASSERT_EQ(2u, orders.size());
    std::map<std::string, int> volumes;
    for (const IDataPtr& request : orders) {
        COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(request);
        ASSERT_TRUE(order);
        volumes[order->m_accountInfo->m_strAccountId] += order->m_nOrderNum;
    }
    EXPECT_EQ(300, volumes["A1"]);
    EXPECT_EQ(200, volumes["A2"]);
    EXPECT_EQ("A1SH600000", CBatchOrdinaryTrade::instrumentKey(m_account, "SH", "600000"));

    quote("600000", 10.0, 10.0);
    for (int i = 0; i < 5 && task->getTaskDetail()->m_eStatus != TASK_STATUS_COMPLETED; ++i) settle();
    EXPECT_EQ(TASK_STATUS_COMPLETED, task->getTaskDetail()->m_eStatus) << "each instrument by its own target";
}

TEST_F(BatchOrdinaryTradeTest, AFatalErrorOnOneAndAFillOfTheOtherEndWithTheExceptionStop) {
    TaskImpPtr task = runBasket(basket({entry(m_account, "600000", 1000), entry(m_account, "600001", 1000)}));
    ASSERT_TRUE(task);
    if (!fatalTableLoaded()) GTEST_SKIP() << "this process read the error tables before the test wrote them";
    const CTaskDetailPtr record = task->getTaskDetail();
    quote("600000", 10.0, 10.5);
    quote("600001", 10.0, 10.5);
    ASSERT_EQ(2u, m_broker->orders().size());

    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    // A harmless error is said, and changes nothing.
    const COrderInfoPtr second = taskOrderOf(task, "600001");
    ASSERT_TRUE(second);
    pushOrderError(second, kHarmlessError, "稍后再试");
    EXPECT_EQ(2, m_trade->unfinishedCount());
    EXPECT_EQ("稍后再试", record->m_paramInfo[entry(m_account, "600001", 1000)->getKey()]);

    pushOrderError(second, kFatalError, "资金不足");
    EXPECT_EQ(CBatchOrdinaryTrade::STATUS_FAILED, m_trade->orderStatus()["A1SH600001"]);
    EXPECT_EQ(1, m_trade->unfinishedCount());
    EXPECT_EQ(TASK_STATUS_RUNNING, record->m_eStatus);

    quote("600000", 10.0, 10.0);
    for (int i = 0; i < 5 && record->m_eStatus == TASK_STATUS_RUNNING; ++i) settle();
    EXPECT_EQ(TASK_STATUS_EXCEPTION_STOPPED, record->m_eStatus);
    EXPECT_EQ("任务结束, 部分委托异常", record->m_strMsg);
    // Every later push of the filled order repeats the end request, which the task ignores.
    EXPECT_LE(1, log.count("task exception, order error : [A1] [SH____600000] ["));
}

TEST_F(BatchOrdinaryTradeTest, EachInstrumentLeavesTheCountOnceWhateverItsPath) {
    // Held by an unmet basket trigger: nothing is placed, the pushes alone move the instruments.
    TaskImpPtr task = runBasket(basket({entry(m_account, "600000", 100, TRIGGER_UP, 99.0),
                                        entry(m_account, "600001", 100, TRIGGER_UP, 99.0)}));
    ASSERT_TRUE(task);
    if (!fatalTableLoaded()) GTEST_SKIP() << "this process read the error tables before the test wrote them";
    ASSERT_EQ(2, m_trade->unfinishedCount());
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);

    // Fatal while still waiting: it leaves the count.
    m_trade->onOrderInfo(orderInfo(m_account, "600000", 1, 0, kFatalError, "资金不足"));
    EXPECT_EQ(CBatchOrdinaryTrade::STATUS_FAILED, m_trade->orderStatus()["A1SH600000"]);
    EXPECT_EQ(1, m_trade->unfinishedCount());
    // Dealt after all: finished differently, but it left once already.
    m_trade->onOrderInfo(orderInfo(m_account, "600000", 2, 100));
    EXPECT_EQ(CBatchOrdinaryTrade::STATUS_DEALT, m_trade->orderStatus()["A1SH600000"]);
    EXPECT_EQ(1, m_trade->unfinishedCount());
    settle();
    EXPECT_EQ(TASK_STATUS_RUNNING, task->getTaskDetail()->m_eStatus) << "the other instrument is still open";

    // Not of the basket: said and not kept.
    m_trade->onOrderInfo(orderInfo(fundedStore("A9", 100)->getAccountInfo(), "600000", 3, 100));
    EXPECT_EQ(1, log.count("can't find orderInfo, key = A9SH600000, param size = 2"));
    m_trade->onOrderInfo(boost::make_shared<CCodeOrderParam>());
    EXPECT_EQ(1, log.count("order is NULL"));

    m_trade->onOrderInfo(orderInfo(m_account, "600001", 4, 60));
    m_trade->onOrderInfo(orderInfo(m_account, "600001", 5, 40));
    EXPECT_EQ(0, m_trade->unfinishedCount());
    settle();
    EXPECT_EQ(TASK_STATUS_COMPLETED, task->getTaskDetail()->m_eStatus);
}

TEST_F(BatchOrdinaryTradeTest, RefusedAndEmptyBasketsEndAtInit) {
    struct Case {
        const char* what;
        CCodeOrderParamListPtr list;
        int status;
        std::string message;
    } cases[] = {
        {"an entry without account", basket({entry(m_account, "600000", 100), entry(CAccountInfoPtr(), "600001", 100)}),
         TASK_STATUS_EXCEPTION_STOPPED, "运行参数出错, 账号为空"},
        {"no entry", basket({}), TASK_STATUS_COMPLETED, "任务完成"},
        {"every target reached", basket({entry(m_account, "600000", 0)}), TASK_STATUS_COMPLETED, "任务完成"},
    };
    for (const Case& c : cases) {
        TaskImpPtr task = runBasket(c.list);
        ASSERT_TRUE(task) << c.what;
        EXPECT_EQ(c.status, task->getTaskDetail()->m_eStatus) << c.what;
        EXPECT_EQ(c.message, task->getTaskDetail()->m_strMsg) << c.what;
    }
    EXPECT_TRUE(m_broker->orders().empty());
    EXPECT_TRUE(m_broker->subscribed().empty());
}

TEST_F(BatchOrdinaryTradeTest, APauseHoldsThePlacingAndAFurtherInitAddsNoHandlerOrCount) {
    const CCodeOrderParamListPtr list =
        basket({entry(m_account, "600000", 1000), entry(m_account, "600001", 1000)});
    TaskImpPtr task = runBasket(list);
    ASSERT_TRUE(task);
    const CTaskDetailPtr record = task->getTaskDetail();

    task->dispatch(tasktest::makeOp(TASK_OP_PAUSE));
    settle();
    ASSERT_EQ(TASK_STATUS_PAUSED, record->m_eStatus);
    quote("600000", 10.0, 10.5);
    quote("600001", 10.0, 10.5);
    EXPECT_TRUE(m_broker->orders().empty()) << "nothing placed while paused";

    task->dispatch(tasktest::makeOp(TASK_OP_RESUME));
    m_clock->advance(0);
    settle();
    ASSERT_EQ(TASK_STATUS_RUNNING, record->m_eStatus);
    quote("600000", 10.0, 10.5);
    EXPECT_EQ((std::vector<std::string>{"600000"}), orderedCodes());

    // A further init (as a restart of the logic gives): counted afresh, one quote subscription per
    // instrument, one order handler, nothing placed twice.
    const size_t subscriptions = m_broker->liveSubscriptions();
    m_trade->init(list);
    settle();
    EXPECT_EQ(2, m_trade->unfinishedCount());
    EXPECT_EQ(subscriptions, m_broker->liveSubscriptions());
    EXPECT_EQ((std::vector<std::string>{"600000", "600001"}), orderedCodes()) << "the waiting one, with its quote";
    {
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
        task->pushData(orderInfo(fundedStore("A9", 100)->getAccountInfo(), "600000", 7, 0));
        settle();
        EXPECT_EQ(1, log.count("can't find orderInfo")) << "one order handler";
    }

    quote("600000", 10.0, 10.0);
    quote("600001", 10.0, 10.0);
    for (int i = 0; i < 5 && record->m_eStatus != TASK_STATUS_COMPLETED; ++i) settle();
    EXPECT_EQ(TASK_STATUS_COMPLETED, record->m_eStatus);
    EXPECT_EQ(2000, record->m_nBusinessNum);
    EXPECT_EQ(2u, m_broker->orders().size());
}

// The threads of a basket together: the broker's thread hands the quotes over, a host thread
// pushes order information, reads the trade's state and pauses and resumes the task, while a
// third runs the strand. Meant for the ThreadSanitizer tree as much as for the normal one.
TEST_F(BatchOrdinaryTradeTest, GatewayQuotesHostPushesAndAPauseMeetOnlyUnderTheLogicsLock) {
    const std::vector<std::string> codes = {"600000", "600001", "600002", "600003"};
    addStock(m_store, "600002", 1000);
    addStock(m_store, "600003", 1000);
    std::vector<CCodeOrderParamPtr> entries;
    for (const std::string& code : codes) entries.push_back(entry(m_account, code, 1000));
    TaskImpPtr task = runBasket(basket(entries));
    ASSERT_TRUE(task);
    ASSERT_TRUE(m_trade);
    const CAccountInfoPtr stranger = fundedStore("A9", 100)->getAccountInfo();

    const int kRounds = 200;
    std::atomic<bool> stop(false);
    std::thread strand([&]() {
        while (!stop.load())
            if (testkit::TestClock::runStrand() == 0) std::this_thread::yield();
    });
    std::thread host([&]() {
        int seen = 0;
        for (int i = 0; i < kRounds; ++i) {
            task->pushData(orderInfo(i % 2 ? stranger : m_account, codes[i % codes.size()], 1000 + i, 0));
            seen += static_cast<int>(m_trade->orderStatus().size()) + m_trade->unfinishedCount();
            if (i == kRounds / 4) task->dispatch(tasktest::makeOp(TASK_OP_PAUSE));
            if (i == kRounds / 2) task->dispatch(tasktest::makeOp(TASK_OP_RESUME));
        }
        EXPECT_LT(0, seen);
    });
    // Resting quotes: the orders wait on the market.
    for (int i = 0; i < kRounds; ++i) {
        CPriceDataPtr q = tradetest::ladderQuote("SH", codes[i % codes.size()], 10.0);
        q->m_dAskPrice1 = 10.5;
        q->m_strUpdateTime = "09:30:45";
        m_broker->publishQuote(q);
    }
    host.join();
    m_broker->drain();
    stop = true;
    strand.join();
    settle();

    // Alone again: what the pause held back is placed, and the fills end the basket.
    const CTaskDetailPtr record = task->getTaskDetail();
    ASSERT_EQ(TASK_STATUS_RUNNING, record->m_eStatus);
    for (int round = 0; round < 2; ++round)
        for (const std::string& code : codes) quote(code, 10.0, 10.0);
    for (int i = 0; i < 5 && record->m_eStatus != TASK_STATUS_COMPLETED; ++i) settle();
    EXPECT_EQ(TASK_STATUS_COMPLETED, record->m_eStatus);
    EXPECT_EQ(4000, record->m_nBusinessNum);
    EXPECT_EQ(codes.size(), m_broker->orders().size()) << "one round per instrument";
}

}  // namespace
}  // namespace zavodurez
