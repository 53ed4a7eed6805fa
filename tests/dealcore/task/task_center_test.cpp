// The task centre: creating tasks with their logic and trade, rebuilding the day's tasks,
// ids, finding and counting tasks, and stopping them all at the trading-day switch.
#include <stdexcept>
#include <typeinfo>

#include <gtest/gtest.h>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/scriptbridge/LuaTaskLogic.h"
#include "Dealcore/base/task/TaskStatistics.h"
#include "Dealcore/base/task/TaskThreadManager.h"
#include "Dealcore/base/task/trade/TradeLogics.h"
#include "kit/LogCapture.h"
#include "kit/store/PersistFile.h"
#include "recstore/records/COrderCommand.h"
#include "kit/task/TaskCenterFixture.h"

namespace zavodurez {
namespace {


// The tests drive a centre through its whole life: tasks come in by creation or from loaded
// records, are looked up and counted, and leave by removeAll. Both ways in share one id counter.
// Changes of a task's state are posted to the strand, so a test dispatches, runs the strand and
// only then reads the record. The last test uses the core's own centre instead, since it needs the
// services that a load starts.
class TaskCenterTest : public tasktest::TaskCenterFixture {};

// Gives null when the task runs another kind of logic, so callers that use the result need a
// callback task.
boost::shared_ptr<LuaCallbackTaskLogic> callbackLogicOf(const TaskImpPtr& task) {
    return boost::dynamic_pointer_cast<LuaCallbackTaskLogic>(task->getTaskLogic());
}

TEST_F(TaskCenterTest, CreateTaskMakesACallbackTaskFromACopyOfTheTag) {
    CZwOrderTagPtr tag = dayTag();
    tag->m_nGroupID = 44;
    bson::BSONObj params = BSON("x" << 1);
    TaskImpPtr task = create(tag, true, params);
    ASSERT_TRUE(task);
    const CTaskDetailPtr record = task->getTaskDetail();
    EXPECT_EQ(1, record->m_nTaskId);
    EXPECT_EQ(SCRIPT_RUN_CALLBACK, record->m_eRunType);
    EXPECT_EQ(TASK_STATUS_0, record->m_eStatus);
    EXPECT_EQ(3000, record->m_nCreateTime);
    EXPECT_EQ("task/run.lua", record->m_strScript);
    EXPECT_EQ(1, record->m_bsonParams.getIntField("x"));
    EXPECT_TRUE(record->m_bRunOnServer);
    EXPECT_EQ(44, record->m_nGroupID);
    ASSERT_TRUE(record->m_zwTag);
    // The centre writes the task id into its own copy: the copy holds 1 while the caller's tag
    // stays at 0. One tag can therefore serve several creations without their ids mixing.
    EXPECT_NE(tag, record->m_zwTag);
    EXPECT_EQ(1, record->m_zwTag->m_nTaskId);
    EXPECT_EQ(0, tag->m_nTaskId);
    boost::shared_ptr<LuaCallbackTaskLogic> logic = callbackLogicOf(task);
    ASSERT_TRUE(logic);
    EXPECT_EQ("task/run.lua", logic->getLuaScript());
    EXPECT_EQ(1, logic->getParam().getIntField("x"));
    EXPECT_EQ(task, m_center->getTaskById(1));
    // Ids are handed out in order, and the next creation gets 2.
    EXPECT_EQ(2, create(dayTag())->getTaskDetail()->m_nTaskId);
    EXPECT_EQ(2u, m_center->getTasks().size());
}

TEST_F(TaskCenterTest, CreateTaskRefusesAnEmptyTagAndScriptsOutsideTheInstallation) {
    // An absolute path, a climb at the start, a climb in the middle and a climb as the last part:
    // the check has to look at the whole path, not only at its beginning.
    const char* const refused[] = {"/etc/task.lua", "../task.lua", "task/../../x.lua", "a/.."};
    for (const char* script : refused) {
        SCOPED_TRACE(script);
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
        EXPECT_FALSE(create(dayTag(), false, bson::BSONObj(), script));
        EXPECT_EQ(1, log.count(script));
    }
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    EXPECT_FALSE(create(CZwOrderTagPtr()));
    EXPECT_EQ(1, log.count("no order tag"));
    EXPECT_TRUE(m_center->getTasks().empty());
    // A refused creation uses up no id, so the counter is still at 0.
    EXPECT_EQ(0, m_center->lastTaskId());
    // Only a path part that is exactly two dots is a climb. The folder "..x" merely starts with
    // them and is accepted, so a plain search for ".." would refuse too much.
    EXPECT_TRUE(create(dayTag(), false, bson::BSONObj(), "task/..x/y.lua"));
}

// The trade a callback task is handed, by tag, server-run flag and basket lines.
TEST_F(TaskCenterTest, TradeSelection) {
    // NONE stands for a callback logic that is handed no trade at all; the task itself is created
    // all the same.
    enum Trade { NONE, ORDINARY, ALGORITHM, BATCH_ORDINARY, BATCH_ALGORITHM, WBRN_ORDINARY, WBRN_BATCH, TIME_INTERVAL };
    struct Row {
        const char* name;
        int traderType;
        int hedgeType;
        int platform;
        int orderType;
        bool runOnServer;
        bool triggerOnSecondLine;
        Trade trade;
    };
    // Platform 5 gives the time interval trade with or without the server-run flag. Otherwise,
    // without the flag, only a basket with a trigger gets a trade. With the flag, platform 0 goes
    // by order type: a single takes 0 or 1 and gets nothing for 2, while a basket of type 3 still
    // gets the batch algorithm. A basket needs both the trader type and the hedge type of a
    // basket; with another hedge type it is treated as a single.
    const Row rows[] = {
        {"single, platform 0, no flag", TRADER_TYPE_STOCK, ZW_HEDGE_NONE, 0, 0, false, false, NONE},
        {"platform 5, no flag", TRADER_TYPE_STOCK, ZW_HEDGE_NONE, 5, 0, false, false, TIME_INTERVAL},
        {"platform 5, flag", TRADER_TYPE_BASKET, ZW_HEDGE_BASKET, 5, 1, true, true, TIME_INTERVAL},
        {"basket with a trigger, order type 0", TRADER_TYPE_BASKET, ZW_HEDGE_BASKET, 0, 0, false, true, BATCH_ORDINARY},
        {"basket with a trigger, order type 1", TRADER_TYPE_BASKET, ZW_HEDGE_BASKET, 0, 1, false, true, BATCH_ALGORITHM},
        {"basket without a trigger, no flag", TRADER_TYPE_BASKET, ZW_HEDGE_BASKET, 0, 0, false, false, NONE},
        {"platform 3, no flag", TRADER_TYPE_STOCK, ZW_HEDGE_NONE, 3, 0, false, false, NONE},
        {"single, platform 0, order type 0, flag", TRADER_TYPE_STOCK, ZW_HEDGE_NONE, 0, 0, true, false, ORDINARY},
        {"single, platform 0, order type 1, flag", TRADER_TYPE_STOCK, ZW_HEDGE_NONE, 0, 1, true, false, ALGORITHM},
        {"single, platform 0, order type 2, flag", TRADER_TYPE_STOCK, ZW_HEDGE_NONE, 0, 2, true, false, NONE},
        {"basket, platform 0, order type 0, flag", TRADER_TYPE_BASKET, ZW_HEDGE_BASKET, 0, 0, true, false, BATCH_ORDINARY},
        {"basket, platform 0, order type 3, flag", TRADER_TYPE_BASKET, ZW_HEDGE_BASKET, 0, 3, true, true, BATCH_ALGORITHM},
        {"basket, platform 3, flag", TRADER_TYPE_BASKET, ZW_HEDGE_BASKET, 3, 0, true, false, WBRN_BATCH},
        {"single, platform 3, flag", TRADER_TYPE_STOCK, ZW_HEDGE_NONE, 3, 0, true, false, WBRN_ORDINARY},
        {"trader type 4 with hedge type 2 is single", TRADER_TYPE_BASKET, ZW_HEDGE_PAIR_BOTH, 0, 0, true, true, ORDINARY},
        {"basket, platform 1, flag", TRADER_TYPE_BASKET, ZW_HEDGE_BASKET, 1, 0, true, true, NONE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CZwOrderTagPtr tag = dayTag();
        tag->m_eTraderType = row.traderType;
        tag->m_eZwHedgeType = row.hedgeType;
        tag->m_eTradePlatform = row.platform;
        tag->m_eOrderType = row.orderType;
        // The trigger, a type other than 0, sits behind a line without one and behind a string
        // that is no line at all. The search must go through the whole array and step over the
        // string: stopping at the first line would give no trade in the rows "basket with a
        // trigger".
        bson::BSONArrayBuilder lines;
        lines.append(BSON("m_eMITType" << 0));
        lines.append("not a line");
        lines.append(BSON("m_eMITType" << (row.triggerOnSecondLine ? 2 : 0)));
        TaskImpPtr task = create(tag, row.runOnServer, BSON("m_param" << BSON("m_params" << lines.arr())));
        ASSERT_TRUE(task);
        CTradePtr trade = callbackLogicOf(task)->getTrade();
        // A cast of a null pointer gives null, so a missing trade fails in the rows that expect
        // one.
        const CTrade* t = trade.get();
        switch (row.trade) {
            case NONE: EXPECT_FALSE(t); break;
            case ORDINARY: EXPECT_TRUE(dynamic_cast<const COrdinaryTrade*>(t)); break;
            case ALGORITHM: EXPECT_TRUE(dynamic_cast<const CAlgorithmTrade*>(t)); break;
            case BATCH_ORDINARY: EXPECT_TRUE(dynamic_cast<const CBatchOrdinaryTrade*>(t)); break;
            case BATCH_ALGORITHM: EXPECT_TRUE(dynamic_cast<const CBatchAlgorithmTrade*>(t)); break;
            case WBRN_ORDINARY: EXPECT_TRUE(dynamic_cast<const CWbrnOrdinaryTrade*>(t)); break;
            case WBRN_BATCH: EXPECT_TRUE(dynamic_cast<const CWbrnBatchTrade*>(t)); break;
            case TIME_INTERVAL: EXPECT_TRUE(dynamic_cast<const CTimeIntervalAlgorithmTrade*>(t)); break;
        }
    }
}

TEST_F(TaskCenterTest, LoadedIdsRaiseTheCounterAndRemoveAllKeepsIt) {
    // The ids are out of order on purpose. The counter must take the highest, 7, and not the last,
    // 5, or a later creation would hand out 7 a second time.
    std::vector<CTaskDetailPtr> records = {record(3, TASK_STATUS_COMPLETED), record(7, TASK_STATUS_COMPLETED),
                                           record(5, TASK_STATUS_COMPLETED)};
    m_center->loadByTasks(records, {});
    EXPECT_EQ(7, m_center->lastTaskId());
    ASSERT_EQ(3u, m_center->getTasks().size());
    // Tasks keep the order of their records and are not sorted by id, so the third one is 5.
    EXPECT_EQ(5, m_center->getTasks()[2]->getTaskDetail()->m_nTaskId);
    EXPECT_TRUE(boost::dynamic_pointer_cast<LuaCallbackTaskLogic>(m_center->getTasks()[0]->getTaskLogic()));
    EXPECT_EQ(8, create(dayTag())->getTaskDetail()->m_nTaskId);
    // The tasks are noted here because removeAll empties the centre's list, and getTasks() could
    // not supply them afterwards.
    for (const TaskImpPtr& task : m_center->getTasks()) tasktest::linkedTasks().push_back(task);
    m_center->removeAll();
    // Clearing the centre does not start the ids again: 8 was the last one given, so 9 follows.
    EXPECT_EQ(9, create(dayTag())->getTaskDetail()->m_nTaskId);
}

TEST_F(TaskCenterTest, LoadSkipsOtherDaysRecordsWithoutIdAndRefusedScripts) {
    // Five records go in and two tasks come out. One is dropped for its date, one for its invalid
    // id and one for its script path, and only the script is expected in the log.
    CTaskDetailPtr otherDay = record(1, TASK_STATUS_COMPLETED);
    otherDay->m_zwTag->m_strDate = "20260227";
    CTaskDetailPtr noId = record(INVALID_INT, TASK_STATUS_COMPLETED);
    CTaskDetailPtr absolute = record(3, TASK_STATUS_COMPLETED);
    absolute->m_strScript = "/tmp/evil.lua";
    CTaskDetailPtr untagged = record(4, TASK_STATUS_COMPLETED);
    // A record without a tag carries no date to compare, so it is loaded and not taken for another
    // day's.
    untagged->m_zwTag.reset();
    CTaskDetailPtr today = record(5, TASK_STATUS_COMPLETED);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    m_center->loadByTasks({otherDay, noId, absolute, untagged, today}, {});
    std::vector<TaskImpPtr> tasks = m_center->getTasks();
    ASSERT_EQ(2u, tasks.size());
    EXPECT_EQ(4, tasks[0]->getTaskDetail()->m_nTaskId);
    EXPECT_EQ(5, tasks[1]->getTaskDetail()->m_nTaskId);
    EXPECT_EQ(1, log.count("/tmp/evil.lua"));
    EXPECT_EQ(5, m_center->lastTaskId());
}

TEST_F(TaskCenterTest, AnUnsupportedRunTypeIsSkippedWithOneLineAndTheRestLoads) {
    // The odd record stands between two good ones, so the test shows that the load goes on after
    // it and does not stop there.
    CTaskDetailPtr odd = record(2, TASK_STATUS_COMPLETED);
    odd->m_eRunType = 7;
    CTaskDetailPtr worker = record(3, TASK_STATUS_COMPLETED);
    worker->m_eRunType = SCRIPT_RUN_WORKER;
    {
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
        // The load must not throw: an exception here would keep the records after the odd one from
        // becoming tasks.
        EXPECT_NO_THROW(m_center->loadByTasks({record(1, TASK_STATUS_COMPLETED), odd, worker}, {}));
        EXPECT_EQ(1, log.count("skipped"));
        EXPECT_EQ(1, log.count("task 2 skipped, task run type is not support 7"));
    }
    std::vector<TaskImpPtr> tasks = m_center->getTasks();
    ASSERT_EQ(2u, tasks.size());
    // The two casts belong together. The worker's record must get the script logic, but not the
    // callback kind that the record before the odd one gets.
    EXPECT_TRUE(boost::dynamic_pointer_cast<LuaTaskLogic>(tasks[1]->getTaskLogic()));
    EXPECT_FALSE(boost::dynamic_pointer_cast<LuaCallbackTaskLogic>(tasks[1]->getTaskLogic()));
    EXPECT_TRUE(m_center->getThreadManager());
    // Both flush timers are armed.
    testkit::ScopedLogCapture dbg(utils::LOG_LEVEL_DEBUG, utils::LOGGER_DBG);
    // A timer logs this line when it arms itself again, so one second with both running gives two
    // lines. Captured lines from the load do not count, as this capture starts later.
    m_clock->advance(1000);
    EXPECT_EQ(2, dbg.count("post async wait again..."));
}

TEST_F(TaskCenterTest, GetTaskByIdAndByGroup) {
    CZwOrderTagPtr first = dayTag();
    first->m_nGroupID = 10;
    CZwOrderTagPtr second = dayTag();
    second->m_nGroupID = 20;
    TaskImpPtr a = create(first);
    TaskImpPtr b = create(second);
    EXPECT_EQ(a, m_center->getTaskById(1));
    EXPECT_EQ(b, m_center->getTaskById(2));
    // With two arguments the first is the group and the second the task id, and both must fit.
    // Group 20 with task 2 finds b. Group 10 with task 2 finds nothing, although group 10 exists,
    // because its task is number 1.
    EXPECT_EQ(b, m_center->getTaskById(20, 2));
    EXPECT_FALSE(m_center->getTaskById(10, 2));
    EXPECT_FALSE(m_center->getTaskById(3));
    // The id is 4294967297, whose lower 32 bits are 1. Cut down to an int it would wrongly find
    // task 1, so the comparison has to be made in 64 bits.
    EXPECT_FALSE(m_center->getTaskById(int64_t(1) << 32 | 1));
}

TEST_F(TaskCenterTest, RemoveAllStopsEveryTaskOnExceptionForTheDaySwitch) {
    // A centre without tasks must take the call and stay usable for the creations that follow.
    m_center->removeAll();
    TaskImpPtr a = create(dayTag());
    TaskImpPtr b = create(dayTag());
    // Only a is started. The switch must stop b as well, which was created but never run.
    a->dispatch(tasktest::makeOp(TASK_OP_RUN));
    testkit::TestClock::runStrand();
    m_center->removeAll();
    // The list is empty as soon as removeAll returns, but the stops themselves are still queued.
    // The records are therefore checked after the strand has run, through the pointers a and b
    // held here.
    EXPECT_TRUE(m_center->getTasks().empty());
    EXPECT_FALSE(m_center->getTaskById(1));
    testkit::TestClock::runStrand();
    for (const TaskImpPtr& task : {a, b}) {
        const CTaskDetailPtr record = task->getTaskDetail();
        EXPECT_EQ(TASK_STATUS_EXCEPTION_STOPPED, record->m_eStatus);
        ASSERT_FALSE(record->m_opRecords.empty());
        // The stop is the last operation in the task's history, entered under the system's
        // operator. Its remark also becomes the message of the record.
        const CTaskOpRecordPtr op = record->m_opRecords.back();
        EXPECT_EQ(TASK_OP_EXCEPTION_STOP, op->m_eOperation);
        EXPECT_EQ(SYSTEM_OPERATOR, op->m_strOperator);
        EXPECT_EQ("交易日切换", op->m_strRemark);
        EXPECT_EQ(static_cast<int>(utils::currentSeconds()), op->m_nTime);
        EXPECT_EQ("交易日切换", record->m_strMsg);
    }
}

TEST_F(TaskCenterTest, RunningTaskCountAndRunnablesWithoutThreadManager) {
    bool queued = false;
    // Nothing was loaded, so there is no thread manager. Adding a runnable then answers -1, and
    // removing one is a call without effect.
    EXPECT_EQ(-1, m_center->addRunnable([]() {}, [](std::string) {}, queued));
    m_center->removeRunnable(1);
    TaskImpPtr running = create(dayTag());
    create(dayTag());
    running->dispatch(tasktest::makeOp(TASK_OP_RUN));
    testkit::TestClock::runStrand();
    // Two tasks exist, but only the dispatched one is running.
    EXPECT_EQ(1, m_center->getRunningTaskNum());
    boost::dynamic_pointer_cast<LuaCallbackTaskLogic>(running->getTaskLogic())->stop();
    // The count follows the state of the logic: stop() is called on it directly, and the number
    // drops without another run of the strand.
    EXPECT_EQ(0, m_center->getRunningTaskNum());
}

TEST_F(TaskCenterTest, TheCheckExchangeSwitch) {
    EXPECT_FALSE(m_center->isCheckExchange());
    m_center->setCheckExchange(true);
    EXPECT_TRUE(m_center->isCheckExchange());
}


// The service's start (the host's load) starts the task statistics beside the thread manager:
// an instruction the host halts stops its task; the service's end releases both.
TEST_F(TaskCenterTest, TheServiceRunsTheTaskStatisticsUntilItEnds) {
    testkit::PersistFile file;
    TaskCenterPtr root = m_core->getTaskCenter();
    // The statistics are one instance for the process, so one left behind by an earlier test would
    // show here and spoil what follows.
    ASSERT_FALSE(TaskStatistics::instance());
    // A load without records still starts the services.
    root->load({});
    ASSERT_TRUE(TaskStatistics::instance());
    ASSERT_TRUE(root->getThreadManager());

    CZwOrderTagPtr tag = dayTag();
    // The number 95 links the two sides: the task carries it in its tag, the instruction below as
    // its own id.
    tag->m_nCommandID = 95;
    TaskImpPtr task = root->createTask("task/run.lua", tag, bson::BSONObj(), false, SCRIPT_RUN_CALLBACK);
    ASSERT_TRUE(task);
    tasktest::linkedTasks().push_back(task);
    task->report();
    COrderCommandPtr instruction = boost::make_shared<COrderCommand>();
    instruction->m_nID = 95;
    instruction->m_eStatus = COMMAND_CANCELED;
    instruction->m_eStopLossType = STOP_LOSS_NONE;
    instruction->m_strMsg = "halted by the host";
    // The task is not stopped by a call on it. The changed instruction reaches the statistics
    // through the data centre, and the stop is done on the strand, which is why the strand runs
    // before the check.
    m_dataCenter->updateData("", instruction);
    testkit::TestClock::runStrand();
    // A halted instruction gives the plain stopped status, unlike the exception stop of the
    // trading-day switch.
    EXPECT_EQ(TASK_STATUS_STOPPED, task->getTaskDetail()->m_eStatus);
    EXPECT_TRUE(TaskStatistics::instance()->isCommandStopped(95));

    root->stopServices();
    EXPECT_FALSE(TaskStatistics::instance());
    EXPECT_FALSE(root->getThreadManager());
    bool queued = false;
    // With the services ended the centre answers as it did before a load: -1, and no runnable is
    // taken.
    EXPECT_EQ(-1, root->addRunnable([]() {}, [](std::string) {}, queued));
    root->removeAll();
    CAccountDataPtr global = m_dataCenter->getGlobalData();
    // The instruction and the task's record are taken out of the global data, so the second load
    // below does not meet the halted command 95 again.
    global->removeData(instruction);
    global->removeData(task->getTaskDetail());

    // A host that registered statistics of its own keeps them: the service neither replaces
    // nor releases them.
    TaskStatistics* own = new TaskStatistics();
    TaskStatistics::initInstance(own);
    root->load({});
    EXPECT_EQ(own, TaskStatistics::instance());
    root->stopServices();
    EXPECT_EQ(own, TaskStatistics::instance());
    // As stopServices left this instance alone, the test has to release it itself; otherwise it
    // would live on into later tests of the same process.
    TaskStatistics::release();
}

}  // namespace
}  // namespace zavodurez
