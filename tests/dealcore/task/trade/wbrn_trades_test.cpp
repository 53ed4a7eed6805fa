// The script-driven trades on running tasks: the ordinary one follows the task's orders until
// their deals reach the target, or says that every order ended below it; the basket follows
// each instrument to its target or to a fatal error and ends when none is pending. Orders are
// the task's own records, updated here as the task's pushes would, then handed to the trade.
#include <unistd.h>

#include <fstream>
#include <string>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/scriptbridge/LuaScripts.h"
#include "Dealcore/base/task/trade/TradeLogics.h"
#include "kit/LogCapture.h"
#include "recstore/records/CCodeOrderParamList.h"
#include "support/ScratchDir.h"
#include "kit/task/TaskRoadFixture.h"
#include "task/trade/TradeKit.h"

namespace zavodurez {
namespace {

class WbrnTradeTest : public tradetest::TradeRoadFixture {
protected:
    CCodeOrderParamPtr entry(const std::string& code, int num, const CAccountInfoPtr& account = CAccountInfoPtr()) {
        return tradetest::makeParam(account ? account : m_account, "SH", code, OPT_BUY, num, ORDER_TYPE_ORDINARY);
    }
    // An order of the task (filed in its record, as the task files what it sends), live.
    COrderInfoPtr taskOrder(const TaskImpPtr& task, const std::string& code, int dealt = 0,
                            const CAccountInfoPtr& account = CAccountInfoPtr()) {
        const int taskId = task->getTaskDetail()->m_nTaskId;
        COrderInfoPtr order = tasktest::makeOrder(taskId, m_nextRequest++, account ? account : m_account, dealt, 0.0);
        order->m_strExchangeId = "SH";
        order->m_strInstrumentId = code;
        order->m_nOrderNum = 1000;
        task->getTaskDetail()->m_orders.push_back(order);
        return order;
    }
    // The task's push of an order's new state.
    template <class Trade>
    void push(const boost::shared_ptr<Trade>& trade, const COrderInfoPtr& order, int dealt, bool ended = false,
              const std::string& error = "", int errorId = ORDER_ERROR_NONE) {
        order->m_nBusinessNum = dealt;
        order->m_nDealNum = dealt;
        if (ended) order->m_dCompleteTime = 6000;
        order->m_strErrorMsg = error;
        order->m_nErrorID = errorId;
        trade->onOrderInfo(order);
        settle();
    }
    template <class Trade>
    boost::shared_ptr<Trade> start(const TaskImpPtr& task, const IDataPtr& param) {
        auto trade = boost::make_shared<Trade>();
        trade->setTaskImp(task);
        trade->init(param);
        settle();
        return trade;
    }
    CCodeOrderParamListPtr basket(std::initializer_list<CCodeOrderParamPtr> entries) {
        CCodeOrderParamListPtr list = boost::make_shared<CCodeOrderParamList>();
        list->m_params.assign(entries.begin(), entries.end());
        return list;
    }
    std::string keyOf(const std::string& code) const { return m_account->m_strAccountId + "SH" + code; }
    static int status(const TaskImpPtr& task) { return task->getTaskDetail()->m_eStatus; }
    static std::string msg(const TaskImpPtr& task) { return task->getTaskDetail()->m_strMsg; }

    int m_nextTaskId = 9601;
    int m_nextRequest = 1;
};

TEST_F(WbrnTradeTest, OrdinaryRefusesARecordWithoutAccountSilentlyAndALostTaskIsLogged) {
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    const IDataPtr records[] = {IDataPtr(), boost::make_shared<CCodeOrderParamList>(),
                                boost::make_shared<CCodeOrderParam>()};
    for (const IDataPtr& record : records) {
        TaskImpPtr task = newTask(m_nextTaskId++);
        auto trade = start<CWbrnOrdinaryTrade>(task, record);
        EXPECT_EQ(TASK_STATUS_EXCEPTION_STOPPED, status(task));
        EXPECT_EQ("运行参数为空", msg(task));
    }
    EXPECT_EQ(0, log.count("task param is NULL"));

    auto orphan = boost::make_shared<CWbrnOrdinaryTrade>();
    orphan->init(entry("600000", 100));
    orphan->onOrderInfo(boost::make_shared<COrderInfo>());
    EXPECT_EQ(2, log.count("task is NULL"));
}

TEST_F(WbrnTradeTest, OrdinaryCompletesWhenTheLatestStatesOfItsOrdersDealTheTarget) {
    TaskImpPtr task = newTask(m_nextTaskId++);
    auto trade = start<CWbrnOrdinaryTrade>(task, entry("600000", 1000));
    COrderInfoPtr first = taskOrder(task, "600000");
    COrderInfoPtr second = taskOrder(task, "600000");

    // The same order pushed with growing deals counts once, at its latest state.
    push(trade, first, 200);
    push(trade, first, 400, true);
    EXPECT_EQ(400, sumBusinessNum(trade->orders()));
    EXPECT_EQ(TASK_STATUS_RUNNING, status(task));

    // A record without the task's tag is not one of its orders.
    COrderInfoPtr stranger = boost::make_shared<COrderInfo>();
    stranger->m_nBusinessNum = 5000;
    trade->onOrderInfo(stranger);
    EXPECT_EQ(1u, trade->orders().size());

    push(trade, second, 600, true);
    EXPECT_EQ(TASK_STATUS_COMPLETED, status(task));
}

TEST_F(WbrnTradeTest, OrdinaryShowsAnErrorWhileOrdersLiveAndSaysWhenAllEndedBelowTheTarget) {
    TaskImpPtr task = newTask(m_nextTaskId++);
    auto trade = start<CWbrnOrdinaryTrade>(task, entry("600000", 1000));
    COrderInfoPtr first = taskOrder(task, "600000");
    COrderInfoPtr second = taskOrder(task, "600000");
    push(trade, second, 0);
    push(trade, first, 300, true, "部分撤单");
    EXPECT_EQ("部分撤单", msg(task));
    push(trade, second, 0, true);
    EXPECT_EQ("所报委托已全部终止", msg(task));
    EXPECT_EQ(TASK_STATUS_RUNNING, status(task)) << "the script may order again";

    // It may: a new order that deals the rest completes the task.
    COrderInfoPtr third = taskOrder(task, "600000");
    push(trade, third, 700, true);
    EXPECT_EQ(TASK_STATUS_COMPLETED, status(task));
}

TEST_F(WbrnTradeTest, OrdinaryStartedAgainCountsTheOrdersItsTaskHolds) {
    TaskImpPtr done = newTask(m_nextTaskId++);
    taskOrder(done, "600000", 1000)->m_dCompleteTime = 100;
    start<CWbrnOrdinaryTrade>(done, entry("600000", 1000));
    EXPECT_EQ(TASK_STATUS_COMPLETED, status(done));

    TaskImpPtr half = newTask(m_nextTaskId++);
    COrderInfoPtr held = taskOrder(half, "600000", 400);
    auto trade = start<CWbrnOrdinaryTrade>(half, entry("600000", 1000));
    EXPECT_EQ(TASK_STATUS_RUNNING, status(half));
    ASSERT_EQ(1u, trade->orders().size());
    EXPECT_NE(held, trade->orders().begin()->second) << "a copy, not the task's record";
    // A resume runs init again: still one handler, still following.
    trade->init(entry("600000", 1000));
    push(trade, held, 1000, true);
    EXPECT_EQ(TASK_STATUS_COMPLETED, status(half));
}

TEST_F(WbrnTradeTest, BasketRefusesAWrongRecordOrAnEntryWithoutAccount) {
    struct Row {
        const char* what;
        IDataPtr record;
        const char* text;
    } rows[] = {
        {"no record", IDataPtr(), "运行参数为空"},
        {"a single entry", entry("600000", 100), "运行参数为空"},
        {"an entry without account", basket({entry("600000", 100), entry("600001", 100)}), "运行参数出错, 账户为空"},
    };
    boost::static_pointer_cast<CCodeOrderParamList>(rows[2].record)->m_params[1]->m_account.reset();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TaskImpPtr task = newTask(m_nextTaskId++);
        auto trade = start<CWbrnBatchTrade>(task, row.record);
        EXPECT_EQ(TASK_STATUS_EXCEPTION_STOPPED, status(task));
        EXPECT_EQ(row.text, msg(task));
        EXPECT_EQ(INVALID_INT, trade->instrumentStatus(keyOf("600000"))) << "nothing stored";
    }
}

TEST_F(WbrnTradeTest, BasketEndsWhenEveryInstrumentHasDealtItsTarget) {
    TaskImpPtr task = newTask(m_nextTaskId++);
    // A duplicate entry: the first one's target holds.
    auto trade = start<CWbrnBatchTrade>(task, basket({entry("600000", 1000), entry("600001", 500), entry("600000", 10)}));
    EXPECT_EQ(2, trade->unfinishedCount());
    // A resume runs init again: counted afresh rather than on top.
    trade->init(basket({entry("600000", 1000), entry("600001", 500)}));
    EXPECT_EQ(2, trade->unfinishedCount());
    COrderInfoPtr a = taskOrder(task, "600000");
    COrderInfoPtr b = taskOrder(task, "600001");

    push(trade, a, 600);
    EXPECT_EQ(WBRN_PENDING, trade->instrumentStatus(keyOf("600000")));
    push(trade, a, 1000, true);
    EXPECT_EQ(WBRN_REACHED, trade->instrumentStatus(keyOf("600000")));
    EXPECT_EQ(1, trade->unfinishedCount());
    push(trade, a, 1000, true);
    EXPECT_EQ(1, trade->unfinishedCount()) << "a later push of a finished instrument";

    // A non-fatal error leaves the instrument pending.
    push(trade, b, 100, false, "rejected", 77);
    EXPECT_EQ(WBRN_PENDING, trade->instrumentStatus(keyOf("600001")));
    EXPECT_EQ(TASK_STATUS_RUNNING, status(task));

    push(trade, b, 500, true);
    EXPECT_EQ(0, trade->unfinishedCount());
    EXPECT_EQ(TASK_STATUS_COMPLETED, status(task));
}

TEST_F(WbrnTradeTest, BasketLogsOrdersOutsideItAndChangesNothing) {
    TaskImpPtr task = newTask(m_nextTaskId++);
    auto trade = start<CWbrnBatchTrade>(task, basket({entry("600000", 1000), entry("600001", 500)}));
    CAccountDataPtr other = readyStore(BROKER_TYPE_STOCK, "R2");
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    push(trade, taskOrder(task, "600002"), 5000, true);
    push(trade, taskOrder(task, "600000", 0, other->getAccountInfo()), 5000, true);
    EXPECT_EQ(1, log.count("can't find orderInfo, key = " + keyOf("600002") + ", param size = 2"));
    EXPECT_EQ(1, log.count("can't find orderInfo, key = R2SH600000, param size = 2"));
    COrderInfoPtr accountless = taskOrder(task, "600000");
    accountless->m_accountInfo.reset();
    trade->onOrderInfo(accountless);
    EXPECT_EQ(1, log.count("orderInfo is NULL"));
    EXPECT_EQ(2, trade->unfinishedCount());
    EXPECT_EQ(TASK_STATUS_RUNNING, status(task));
}

TEST_F(WbrnTradeTest, BasketStartedWithFilledOrdersEndsAtTheNextPushAndAnEmptyOneEndsAtOnce) {
    TaskImpPtr task = newTask(m_nextTaskId++);
    COrderInfoPtr a = taskOrder(task, "600000", 1000);
    COrderInfoPtr b = taskOrder(task, "600001", 500);
    a->m_dCompleteTime = b->m_dCompleteTime = 100;
    auto trade = start<CWbrnBatchTrade>(task, basket({entry("600000", 1000), entry("600001", 500)}));
    EXPECT_EQ(0, trade->unfinishedCount());
    EXPECT_EQ(WBRN_REACHED, trade->instrumentStatus(keyOf("600000")));
    EXPECT_EQ(TASK_STATUS_RUNNING, status(task));
    push(trade, b, 500, true);
    EXPECT_EQ(TASK_STATUS_COMPLETED, status(task));

    TaskImpPtr empty = newTask(m_nextTaskId++);
    auto none = start<CWbrnBatchTrade>(empty, basket({}));
    EXPECT_EQ(TASK_STATUS_COMPLETED, status(empty));

    // While an order of the empty basket still runs, the end waits for its push.
    TaskImpPtr busy = newTask(m_nextTaskId++);
    COrderInfoPtr running = taskOrder(busy, "600000");
    auto waiting = start<CWbrnBatchTrade>(busy, basket({}));
    EXPECT_EQ(TASK_STATUS_RUNNING, status(busy));
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    push(waiting, running, 100, true);
    EXPECT_EQ(1, log.count("param size = 0"));
    EXPECT_EQ(TASK_STATUS_COMPLETED, status(busy));
}

// The fatal error table is read once per process: the case runs in a fresh one.
TEST_F(WbrnTradeTest, BasketFailsAnInstrumentOnAFatalErrorAndEndsAsAnException) {
    const std::string style = ::testing::FLAGS_gtest_death_test_style;
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    const int kFatal = 31001;
    const int kFatalElsewhere = 31002;
    EXPECT_EXIT(
        {
            testsupport::ScratchDir root("wbrn-fatal");
            boost::filesystem::create_directories(root.file("bin"));
            boost::filesystem::create_directories(root.file("luaScripts/task"));
            const int platform = m_account->m_nPlatformId;
            std::ofstream(root.file("luaScripts/task/Error.lua"))
                << "g_trade_fatal_errors = { [" << platform << "] = { [" << kFatal << "] = \"fatal\" }, ["
                << platform + 1 << "] = { [" << kFatalElsewhere << "] = \"fatal\" } }\n";
            setProgramDirectory(root.file("bin"));
            int failed = 0;
            TaskImpPtr task = newTask(m_nextTaskId++);
            auto trade = start<CWbrnBatchTrade>(task, basket({entry("600000", 1000), entry("600001", 500)}));
            COrderInfoPtr a = taskOrder(task, "600000");
            COrderInfoPtr b = taskOrder(task, "600001");
            // Fatal only on another platform: no change.
            push(trade, b, 0, true, "elsewhere", kFatalElsewhere);
            if (trade->instrumentStatus(keyOf("600001")) != WBRN_PENDING) failed = 1;
            push(trade, b, 0, true, "fatal", kFatal);
            if (trade->instrumentStatus(keyOf("600001")) != WBRN_FAILED || trade->unfinishedCount() != 1) failed = 2;
            if (status(task) != TASK_STATUS_RUNNING) failed = 3;
            push(trade, a, 1000, true);
            if (status(task) != TASK_STATUS_EXCEPTION_STOPPED || msg(task) != "任务结束, 部分委托异常") failed = 4;
            boost::filesystem::remove_all(root.path());
            // No destructors: the broker's thread still runs.
            _exit(failed);
        },
        ::testing::ExitedWithCode(0), "");
    ::testing::FLAGS_gtest_death_test_style = style;
}

}  // namespace
}  // namespace zavodurez
