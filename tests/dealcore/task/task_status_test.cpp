// What a task reports of itself (its record's message, traded volume and parameter texts) and
// how its logic ends it.
// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/task/TaskRoadFixture.h"

namespace zavodurez {
namespace {

// Exercises a task through the fixture's record: each test drives the task, then compares the
// record and the publications caught by a data centre subscription. The reports publish at once,
// while dispatched statuses and operations take effect when the strand is run, so those tests call
// runStrand() before they look. What setCompleted() decided is read from the operation history of
// the record and from its status. The order lists are built by hand, since open or unsettled
// orders hold back a normal end.
class TaskStatusTest : public tasktest::TaskRoadFixture {
protected:
    // The base comes first, because it provides the data centre and the record that the callback
    // compares with.
    void SetUp() override {
        TaskRoadFixture::SetUp();
        m_published = m_dataCenter->subscribe("", CTaskDetail::TYPE_ID, "", [this](const IDataPtr& data) {
            CTaskDetailPtr record = boost::dynamic_pointer_cast<CTaskDetail>(data);
            // The cast gives null for data of another type, and the id keeps out other tasks. The
            // pointer is stored, not a copy, so entries of the same record all show its latest
            // state; the tests rely on their number.
            if (record && record->m_nTaskId == m_record->m_nTaskId) m_publications.push_back(record);
        });
    }
    void TearDown() override {
        // The callback writes into this object and reads m_record, so the subscription is let go
        // before the base takes its parts down.
        m_published.reset();
        TaskRoadFixture::TearDown();
    }
    // The operations the task dispatched, seen through its history.
    std::vector<int> operations() const {
        std::vector<int> codes;
        for (const auto& op : m_record->m_opRecords)
            if (op) codes.push_back(op->m_eOperation);
        return codes;
    }

    SubRequestPtr m_published;
    std::vector<CTaskDetailPtr> m_publications;
};

TEST_F(TaskStatusTest, ReportsRecountTheTradedVolumeOnlyWhileRunning) {
    // The volumes 100, 0 and 300 give the 400 expected below; the null entry must be passed over
    // by the sum.
    m_record->m_orders = {tasktest::makeOrder(1, 1, m_account, 100, 0.0), tasktest::makeOrder(1, 2, m_account, 0, 0.0),
                          tasktest::makeOrder(1, 3, m_account, 300, 0.0), COrderInfoPtr()};
    // A stale value that differs from the sum: adding to it would give 407, a recount gives 400.
    m_record->m_nBusinessNum = 7;
    m_task->appendParamInfo("first", "k");
    // The same key again, so the later text replaces the first one.
    m_task->appendParamInfo("second", "k");
    EXPECT_TRUE(m_publications.empty()) << "parameter texts wait for the next publication";
    m_task->reportRunningStatus("half");
    ASSERT_EQ(1u, m_publications.size());
    EXPECT_EQ(m_record, m_publications.back()) << "the record itself goes out";
    EXPECT_EQ(400, m_record->m_nBusinessNum);
    EXPECT_EQ("half", m_record->m_strMsg);
    EXPECT_EQ("second", m_record->m_paramInfo["k"]);
    // Publishes again but leaves the message of the earlier report in place.
    m_task->reportComposeRunningStatus();
    EXPECT_EQ(2u, m_publications.size());
    EXPECT_EQ("half", m_record->m_strMsg);

    // Outside the running status both reports are dropped whole: no publication and no new
    // message.
    setTaskStatus(*m_record, TASK_STATUS_PAUSED);
    m_task->reportRunningStatus("dropped");
    m_task->reportComposeRunningStatus();
    EXPECT_EQ(2u, m_publications.size());
    EXPECT_EQ("half", m_record->m_strMsg);
}

TEST_F(TaskStatusTest, AStatusPostedWithItsMessage) {
    // This status value leaves the running status as it is, yet the message is taken and
    // published.
    m_task->dispatchTaskInfo(ETaskStatus(TASK_STATUS_0), "kept status");
    runStrand();
    EXPECT_EQ(TASK_STATUS_RUNNING, m_record->m_eStatus);
    EXPECT_EQ("kept status", m_record->m_strMsg);
    EXPECT_EQ(1u, m_publications.size());
    int ended = 0;
    // Connected after the first dispatch, so the count covers the stop alone.
    m_task->sigComplete.connect([&](CTaskDetailPtr) { ++ended; });
    m_task->dispatchTaskInfo(TASK_STATUS_STOPPED, "stopped by the logic");
    runStrand();
    EXPECT_EQ(TASK_STATUS_STOPPED, m_record->m_eStatus);
    EXPECT_EQ(2u, m_publications.size());
    EXPECT_EQ(1, ended);
}

TEST_F(TaskStatusTest, SetCompletedTurnsTheLogicsEndIntoAnOperation) {
    struct Row {
        const char* what;
        bool exception;
        std::string text;
        bool openOrder;
        int operation;  // 0: none dispatched
        int status;
    };
    // The text decides first: with one, the flag chooses between stop and exception stop, and an
    // open order holds back neither. Without a text the flag is ignored and the task completes,
    // but only if no order is open.
    const Row rows[] = {
        {"normal end with an open order", false, "", true, 0, TASK_STATUS_RUNNING},
        {"normal end, error flag ignored", true, "", false, TASK_OP_COMPLETE, TASK_STATUS_COMPLETED},
        {"stop with a message", false, "no more", true, TASK_OP_STOP, TASK_STATUS_STOPPED},
        {"exception stop", true, "broken", true, TASK_OP_EXCEPTION_STOP, TASK_STATUS_EXCEPTION_STOPPED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A record of its own for each row, so its history holds at most the one operation under
        // test.
        CTaskDetailPtr record = tasktest::makeTaskRecord(2, TASK_STATUS_RUNNING);
        // The end time of 0.0 is what makes the order open.
        if (row.openOrder) record->m_orders = {tasktest::makeOrder(2, 1, m_account, 0, 0.0)};
        TaskImpPtr task = tasktest::makeTask(record);
        task->setCompleted(row.exception, row.text);
        runStrand();
        std::vector<int> codes;
        for (const auto& op : record->m_opRecords) codes.push_back(op->m_eOperation);
        EXPECT_EQ(row.operation ? std::vector<int>{row.operation} : std::vector<int>(), codes);
        if (!codes.empty()) {
            EXPECT_EQ(SYSTEM_OPERATOR, record->m_opRecords.back()->m_strOperator);
            EXPECT_EQ(row.text, record->m_opRecords.back()->m_strRemark);
            EXPECT_EQ(int(kNow), record->m_opRecords.back()->m_nTime);
        }
        EXPECT_EQ(row.status, record->m_eStatus);
    }
}

TEST_F(TaskStatusTest, SetCompletedWaitsForTheOpenOrders) {
    COrderInfoPtr open = tasktest::makeOrder(1, 1, m_account, 0, 0.0);
    m_record->m_orders = {open};
    m_task->setCompleted(false, "");
    runStrand();
    EXPECT_TRUE(operations().empty());
    // The refused end left no operation behind, so after the order has its end time the logic's
    // end is reported again.
    open->m_dCompleteTime = 3.0;
    m_task->setCompleted(false, "");
    runStrand();
    EXPECT_EQ(std::vector<int>{TASK_OP_COMPLETE}, operations());
    EXPECT_EQ(TASK_STATUS_COMPLETED, m_record->m_eStatus);
}

TEST_F(TaskStatusTest, ATaskIsCompletedOnceEndedWithEveryOrderSettled) {
    struct Row {
        int status;
        double completeTime;
        int dealt;
        bool completed;
    };
    // Three conditions must hold together: an ended status, an end time on the order, and a dealt
    // number that matches its volume. In the last row 99 of 100 is one short, so the stopped task
    // is not yet completed.
    const Row rows[] = {
        {TASK_STATUS_RUNNING, 3.0, 100, false},       {TASK_STATUS_PAUSED, 3.0, 100, false},
        {TASK_STATUS_COMPLETED, 3.0, 100, true},      {TASK_STATUS_STOPPED, 3.0, 100, true},
        {TASK_STATUS_EXCEPTION_STOPPED, 3.0, 100, true}, {TASK_STATUS_DROPPED, 3.0, 100, true},
        {TASK_STATUS_STOPPED, 0.0, 100, false},       {TASK_STATUS_STOPPED, 3.0, 99, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "status " << row.status << ", end " << row.completeTime << ", dealt "
                                          << row.dealt);
        COrderInfoPtr order = tasktest::makeOrder(1, 1, m_account, 100, row.completeTime);
        order->m_nDealNum = row.dealt;
        // The null entry must not keep the task from being completed.
        m_record->m_orders = {order, COrderInfoPtr()};
        setTaskStatus(*m_record, row.status);
        EXPECT_EQ(row.completed, m_task->isCompleted());
    }
    // The status is still stopped from the last row, so with no orders left nothing holds the task
    // back.
    m_record->m_orders.clear();
    EXPECT_TRUE(m_task->isCompleted()) << "a task without orders";
}

}  // namespace
}  // namespace zavodurez
