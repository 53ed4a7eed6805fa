// The task object: re-attaching a persisted record (load), starting and waking its logic,
// the pause gate, publishing its record and the tear-down once every order is settled.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/base/task/TaskCenter.h"
#include "kit/LogCapture.h"
#include "kit/store/StoreFixture.h"
#include "kit/task/TaskKit.h"

namespace zavodurez {
namespace {

using tasktest::CountingLogic;
using tasktest::makeOp;
using tasktest::makeOrder;
using tasktest::makeTask;
using tasktest::makeTaskRecord;

// Drives one kit-built task through its public calls and reads the outcome from the shared record,
// the counting logic and the data center. The tests keep their own pointer to the record the task
// works on, so status and order figures can be checked or changed directly. Dispatched operations,
// completion requests and logic reports go through the strand: the tests call runStrand first and
// look for the effect after it.
class TaskImpTest : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_gateway->setNow(2000);
        m_account = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "A1");
    }
    void TearDown() override {
        // Handlers still queued may refer to a task, so they run before the tasks are unlinked and
        // before the base fixture is taken down.
        runStrand();
        tasktest::unlinkTasks();
        StoreFixture::TearDown();
    }
    // Returns how many handlers ran, which the last two tests use to tell a dropped logic report
    // (0) from a delivered one (1).
    static size_t runStrand() { return net::RPCEngine::instance()->runUntilIdle(); }

    CAccountInfoPtr m_account;
};

TEST_F(TaskImpTest, LoadPausesARunningTaskWithoutTheServerRunFlag) {
    struct Row {
        int status;
        bool runOnServer;
        int afterLoad;
        int runsAfterTryRun;
    };
    // The first two rows differ only in the flag: without it load turns RUNNING into PAUSED and
    // tryRun starts nothing, with it the status stays and the logic runs once. The other two show
    // that the flag alone starts neither a paused task nor one in status 0.
    const Row rows[] = {
        {TASK_STATUS_RUNNING, false, TASK_STATUS_PAUSED, 0},
        {TASK_STATUS_RUNNING, true, TASK_STATUS_RUNNING, 1},
        {TASK_STATUS_PAUSED, true, TASK_STATUS_PAUSED, 0},
        {TASK_STATUS_0, true, TASK_STATUS_0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "status " << row.status << ", server-run " << row.runOnServer);
        CTaskDetailPtr record = makeTaskRecord(1, row.status);
        record->m_bRunOnServer = row.runOnServer;
        boost::shared_ptr<CountingLogic> logic;
        TaskImpPtr task = makeTask(record, &logic);
        task->load();
        EXPECT_EQ(row.afterLoad, record->m_eStatus);
        EXPECT_TRUE(record->m_opRecords.empty());
        task->tryRun();
        EXPECT_EQ(row.runsAfterTryRun, logic->runs.load());
    }
}

TEST_F(TaskImpTest, LoadResetsTheOrdersFiguresWhenTheBusinessNumberDisagrees) {
    struct Row {
        int recordBusinessNum;
        bool reset;
    };
    // The orders below carry 100 + 200 + 0 = 300. A record saying 300 agrees and keeps its
    // figures; one saying 250 disagrees, and the traded orders lose theirs.
    const Row rows[] = {{300, false}, {250, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "record business number " << row.recordBusinessNum);
        CTaskDetailPtr record = makeTaskRecord(1, TASK_STATUS_STOPPED);
        record->m_nBusinessNum = row.recordBusinessNum;
        // Four entries, the last an empty pointer: load has to pass over it, which is why the
        // order map holds three.
        record->m_orders = {makeOrder(1, 1, m_account, 100, 5.0), makeOrder(1, 2, m_account, 200, 6.0),
                            makeOrder(1, 3, m_account, 0, 7.0), COrderInfoPtr()};
        TaskImpPtr task = makeTask(record);
        task->load();
        EXPECT_EQ(3u, task->orderMapSize());
        const COrderInfo& first = *record->m_orders[0];
        const COrderInfo& second = *record->m_orders[1];
        const COrderInfo& untraded = *record->m_orders[2];
        if (row.reset) {
            EXPECT_EQ(0, first.m_nBusinessNum);
            EXPECT_EQ(0, first.m_nDealNum);
            EXPECT_EQ(0.0, first.m_dDealAmount);
            EXPECT_EQ(0.0, first.m_dCompleteTime);
            EXPECT_EQ(0, second.m_nBusinessNum);
            EXPECT_EQ(0.0, second.m_dCompleteTime);
            EXPECT_EQ(0, record->m_nBusinessNum);
        } else {
            EXPECT_EQ(100, first.m_nBusinessNum);
            EXPECT_EQ(100, first.m_nDealNum);
            EXPECT_EQ(5.0, first.m_dCompleteTime);
            EXPECT_EQ(200, second.m_nBusinessNum);
            EXPECT_EQ(300, record->m_nBusinessNum);
        }
        // Checked for both rows: an order that traded nothing keeps its completion time even when
        // the reset clears it on the others.
        EXPECT_EQ(7.0, untraded.m_dCompleteTime);
    }
}

TEST_F(TaskImpTest, ReportPublishesACopyWithTheOrdersBusinessNumber) {
    CTaskDetailPtr record = makeTaskRecord(1, TASK_STATUS_RUNNING);
    record->m_orders = {makeOrder(1, 1, m_account, 100, 0.0), makeOrder(1, 2, m_account, 200, 0.0)};
    TaskImpPtr task = makeTask(record);
    task->report();
    CTaskDetailPtr published =
        boost::dynamic_pointer_cast<CTaskDetail>(m_dataCenter->getGlobalData()->getData(CTaskDetail::TYPE_ID, record->getKey()));
    ASSERT_TRUE(published);
    // Compares the pointers: readers of the data center hold another object, so later changes to
    // the task's own record do not show in what was published.
    EXPECT_NE(record, published);
    EXPECT_EQ(300, published->m_nBusinessNum);
    EXPECT_EQ(300, record->m_nBusinessNum);
}

TEST_F(TaskImpTest, RunStartsTheLogicOnceAndWaitingRunFollowsIt) {
    boost::shared_ptr<CountingLogic> logic;
    CTaskDetailPtr record = makeTaskRecord(1, TASK_STATUS_0);
    TaskImpPtr task = makeTask(record, &logic);
    EXPECT_FALSE(task->isWaitingRun());
    task->dispatch(makeOp(TASK_OP_RUN));
    runStrand();
    EXPECT_EQ(1, logic->runs.load());
    EXPECT_FALSE(task->isWaitingRun());
    task->dispatch(makeOp(TASK_OP_RUN));  // run while running only wakes the gate
    runStrand();
    EXPECT_EQ(1, logic->runs.load());
    logic->finish(false, "");  // the logic's own end: a completion request for the task
    EXPECT_FALSE(logic->isRunning());
    EXPECT_EQ(TASK_STATUS_RUNNING, record->m_eStatus);
    // The gap between the logic's end and the queued completion: the status is still RUNNING, but
    // the logic no longer runs. Before the start and after the completion isWaitingRun is false.
    EXPECT_TRUE(task->isWaitingRun());
    runStrand();
    EXPECT_EQ(TASK_STATUS_COMPLETED, record->m_eStatus);
    EXPECT_FALSE(task->isWaitingRun());
}

TEST_F(TaskImpTest, AScriptOrderOnAPausedTaskWaitsUntilTheTaskRuns) {
    boost::shared_ptr<CountingLogic> logic;
    CTaskDetailPtr record = makeTaskRecord(1, TASK_STATUS_RUNNING);
    TaskImpPtr task = makeTask(record, &logic);
    task->run();
    task->dispatch(makeOp(TASK_OP_PAUSE));
    runStrand();
    ASSERT_EQ(TASK_STATUS_PAUSED, record->m_eStatus);
    std::atomic<bool> returned(false);
    // order blocks its caller while the gate is closed, so it gets a thread of its own and the
    // resume is dispatched from the test's thread. If the resume did not open the gate, the join
    // would never return.
    std::thread script([&]() {
        task->order(makeOrder(1, 9, m_account, 0, 0.0));
        returned = true;
    });
    task->dispatch(makeOp(TASK_OP_RESUME));
    runStrand();
    script.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(TASK_STATUS_RUNNING, record->m_eStatus);
}

TEST_F(TaskImpTest, ResumeOfATimeSlicedTaskOnlyLogs) {
    struct Row {
        int orderType;
        int runs;
    };
    const Row rows[] = {{ORDER_TYPE_TIME_SLICED, 0}, {ORDER_TYPE_ORDINARY, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "order type " << row.orderType);
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
        boost::shared_ptr<CountingLogic> logic;
        CTaskDetailPtr record = makeTaskRecord(1, TASK_STATUS_PAUSED);
        record->m_zwTag->m_eOrderType = row.orderType;
        TaskImpPtr task = makeTask(record, &logic);
        task->dispatch(makeOp(TASK_OP_RESUME));
        runStrand();
        EXPECT_EQ(1, log.count("[op] resume."));
        EXPECT_EQ(row.runs, logic->runs.load());
    }
}

TEST_F(TaskImpTest, CompleteTearsDownOnceEveryOrderIsSettled) {
    boost::shared_ptr<CountingLogic> logic;
    CTaskDetailPtr record = makeTaskRecord(1, TASK_STATUS_RUNNING);
    COrderInfoPtr open = makeOrder(1, 1, m_account, 0, 0.0);
    // One order is settled (100 traded, 100 in deals, an end at 5.0); the other has no completion
    // time yet and holds the tear-down back.
    record->m_orders = {makeOrder(1, 2, m_account, 100, 5.0), open};
    TaskImpPtr task = makeTask(record, &logic);
    int signals = 0;
    task->sigComplete.connect([&](CTaskDetailPtr r) {
        EXPECT_EQ(record, r);
        ++signals;
    });
    task->dispatch(makeOp(TASK_OP_EXCEPTION_STOP));
    runStrand();
    EXPECT_EQ(TASK_STATUS_EXCEPTION_STOPPED, record->m_eStatus);
    EXPECT_EQ(1, logic->stops.load());
    task->complete();  // a cancel is outstanding: nothing is torn down
    EXPECT_EQ(0, signals);
    EXPECT_TRUE(task->getTaskLogic());
    EXPECT_TRUE(task->pauseGate());

    // An end time is not enough. With 50 traded and 40 in deals the task keeps waiting; at 50 and
    // 50 the next complete tears it down.
    open->m_dCompleteTime = 9.0;
    open->m_nBusinessNum = 50;
    open->m_nDealNum = 40;  // deals not all counted yet
    task->complete();
    EXPECT_EQ(0, signals);
    open->m_nDealNum = 50;
    task->complete();
    // A repeated call finds the task already torn down and must not signal again.
    task->complete();
    EXPECT_EQ(1, signals);
    EXPECT_FALSE(task->getTaskLogic());
    EXPECT_FALSE(task->pauseGate());
    EXPECT_EQ(2u, record->m_orders.size());
}

TEST_F(TaskImpTest, ALogicReportAfterItsTaskIsGoneIsDropped) {
    boost::shared_ptr<CountingLogic> logic;
    {
        TaskImpPtr task = makeTask(makeTaskRecord(1, TASK_STATUS_RUNNING), &logic);
        task->setTaskLogic(BaseTaskLogicPtr());  // ends the task's hold on the logic's signals
        // The logic outlives the block through the outer pointer. Its slots and the kit's list are
        // emptied, so that neither keeps the task past the closing brace.
        logic->sigOrder.disconnect_all_slots();
        logic->sigLogicComplete.disconnect_all_slots();
        tasktest::linkedTasks().clear();
    }
    // Empties the queue first, so that the count after progress belongs to that report alone.
    runStrand();
    logic->progress("half done");
    EXPECT_EQ(0u, runStrand());
}

TEST_F(TaskImpTest, ALogicReportReachesTheRunningTask) {
    boost::shared_ptr<CountingLogic> logic;
    CTaskDetailPtr record = makeTaskRecord(1, TASK_STATUS_RUNNING);
    TaskImpPtr task = makeTask(record, &logic);
    logic->progress("half done");
    EXPECT_EQ(1u, runStrand());
    EXPECT_EQ("half done", record->m_strMsg);
}

}  // namespace
}  // namespace zavodurez
