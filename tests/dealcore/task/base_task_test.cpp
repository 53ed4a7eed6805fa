// The task state machine: the transition table over operation codes and statuses, the status
// message, the history, the hooks and their order, and the strand.
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/task/BaseTask.h"
#include "kit/LogCapture.h"
#include "kit/store/StoreFixture.h"
#include "kit/TestClock.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {
namespace {

// Records each hook; save and report too, so their place after the transition shows.
class RecordingTask : public BaseTask {
public:
    RecordingTask(const CTaskDetailPtr& record)
        : BaseTask(net::RPCEngine::instance()->getDisPatcherStrand(), record) {}
    void load() override { hooks.push_back("load"); }
    void save() override { hooks.push_back("save"); }
    void run() override {
        hooks.push_back("run");
        if (onRun) onRun();
    }
    void stop() override { hooks.push_back("stop"); }
    void pause() override { hooks.push_back("pause"); }
    void resume() override { hooks.push_back("resume"); }
    void drop() override { hooks.push_back("drop"); }
    void complete() override { hooks.push_back("complete"); }
    void report() override { hooks.push_back("report"); }

    std::vector<std::string> hooks;
    std::function<void()> onRun;
};

CTaskOpRecordPtr makeOp(int code, const std::string& user = "U", const std::string& text = "") {
    CTaskOpRecordPtr op = boost::make_shared<CTaskOpRecord>();
    op->m_eOperation = code;
    op->m_strOperator = user;
    op->m_strRemark = text;
    return op;
}

CTaskDetailPtr makeRecord(int status) {
    CTaskDetailPtr record = boost::make_shared<CTaskDetail>();
    record->m_nTaskId = 7;
    record->m_eStatus = status;
    record->m_strMsg = "old";
    record->m_nStopTime = 0;
    record->m_nFinishTime = 0;
    record->m_zwTag = boost::make_shared<CZwOrderTag>();
    record->m_zwTag->m_nCommandID = 5;
    record->m_zwTag->m_nGroupID = 6;
    record->m_zwTag->m_nTaskId = 7;
    return record;
}

class BaseTaskTest : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_gateway->setNow(1000);
    }
    void TearDown() override {
        net::RPCEngine::instance()->runUntilIdle();
        StoreFixture::TearDown();
    }
    boost::shared_ptr<RecordingTask> runOne(int status, const CTaskOpRecordPtr& op) {
        boost::shared_ptr<RecordingTask> task = boost::make_shared<RecordingTask>(makeRecord(status));
        task->dispatch(op);
        net::RPCEngine::instance()->runUntilIdle();
        return task;
    }
};

TEST_F(BaseTaskTest, TransitionTableOverCodesAndStatuses) {
    struct Row {
        int status;
        int code;
        bool accepted;
        int after;
        std::vector<std::string> hooks;  // without save and report, which follow every acceptance
        const char* logged;              // the transition's log text, "" when none
    };
    const std::vector<Row> rows = {
        {0, TASK_OP_RUN, true, 3, {"run"}, "doRun : status 0 -> 3"},
        {1, TASK_OP_RUN, true, 3, {"run"}, "doRun : status 1 -> 3"},
        {4, TASK_OP_RUN, true, 3, {"run"}, "doRun : status 4 -> 3"},
        {3, TASK_OP_RUN, true, 3, {"run"}, ""},
        {2, TASK_OP_RUN, false, 2, {}, ""},
        {5, TASK_OP_RUN, false, 5, {}, ""},
        {7, TASK_OP_RUN, false, 7, {}, ""},
        {0, TASK_OP_STOP, true, 8, {"stop", "complete"}, "doStop : status 0 -> 8"},
        {3, TASK_OP_STOP, true, 8, {"stop", "complete"}, "doStop : status 3 -> 8"},
        {4, TASK_OP_STOP, true, 8, {"stop", "complete"}, "doStop : status 4 -> 8"},
        {2, TASK_OP_STOP, false, 2, {}, ""},
        {8, TASK_OP_STOP, false, 8, {}, ""},
        {1, TASK_OP_EXCEPTION_STOP, true, 10, {"stop"}, "doExceptionStop : status 1 -> 10"},
        {3, TASK_OP_EXCEPTION_STOP, true, 10, {"stop"}, "doExceptionStop : status 3 -> 10"},
        {6, TASK_OP_EXCEPTION_STOP, false, 6, {}, ""},
        {3, TASK_OP_PAUSE, true, 4, {"pause"}, "doPause : status 3 -> 4"},
        {4, TASK_OP_PAUSE, false, 4, {}, ""},
        {0, TASK_OP_PAUSE, false, 0, {}, ""},
        {4, TASK_OP_RESUME, true, 3, {"resume"}, "doResume : status 4 -> 3"},
        {3, TASK_OP_RESUME, false, 3, {}, ""},
        {7, TASK_OP_DROP, true, 11, {"drop"}, "doDrop : status 7 -> 11"},
        {8, TASK_OP_DROP, true, 11, {"drop"}, "doDrop : status 8 -> 11"},
        {10, TASK_OP_DROP, true, 11, {"drop"}, "doDrop : status 10 -> 11"},
        {3, TASK_OP_DROP, false, 3, {}, ""},
        {11, TASK_OP_DROP, false, 11, {}, ""},
        {0, TASK_OP_COMPLETE, true, 7, {"complete"}, "doComplete : status 0 -> 7"},
        {2, TASK_OP_COMPLETE, true, 7, {"complete"}, "doComplete : status 2 -> 7"},
        {9, TASK_OP_COMPLETE, true, 7, {"complete"}, "doComplete : status 9 -> 7"},
        {3, TASK_OP_COMPLETE, true, 7, {"complete"}, "doComplete : status 3 -> 7"},
        {7, TASK_OP_COMPLETE, false, 7, {}, ""},
        {8, TASK_OP_COMPLETE, false, 8, {}, ""},
        {10, TASK_OP_COMPLETE, false, 10, {}, ""},
        {11, TASK_OP_COMPLETE, false, 11, {}, ""},
        {3, TASK_OP_NONE, false, 3, {}, ""},
        {3, 12, false, 3, {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "status " << row.status << ", code " << row.code);
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
        CTaskOpRecordPtr op = makeOp(row.code);
        boost::shared_ptr<RecordingTask> task = runOne(row.status, op);
        const CTaskDetailPtr record = task->getTaskDetail();
        EXPECT_EQ(row.after, record->m_eStatus);
        std::vector<std::string> hooks = row.hooks;
        if (row.accepted) {
            hooks.push_back("save");
            hooks.push_back("report");
            ASSERT_EQ(1u, record->m_opRecords.size());
            EXPECT_EQ(op, record->m_opRecords[0]);
        } else {
            EXPECT_TRUE(record->m_opRecords.empty());
            EXPECT_EQ("old", record->m_strMsg);
        }
        EXPECT_EQ(hooks, task->hooks);
        if (*row.logged) {
            EXPECT_EQ(1, log.count(std::string("[cmd|5] [task|6-7] [op] ") + row.logged));
        } else {
            EXPECT_EQ(0, log.count("[op] do"));
        }
    }
}

TEST_F(BaseTaskTest, TimesOfTheEndingTransitions) {
    struct Row {
        int status;
        int code;
        int stopTime;
        int finishTime;
    };
    const std::vector<Row> rows = {
        {3, TASK_OP_STOP, 1000, 1000},
        {3, TASK_OP_EXCEPTION_STOP, 1000, 0},
        {8, TASK_OP_DROP, 1000, 1000},
        {3, TASK_OP_COMPLETE, 0, 1000},
        {3, TASK_OP_PAUSE, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "status " << row.status << ", code " << row.code);
        boost::shared_ptr<RecordingTask> task = runOne(row.status, makeOp(row.code));
        EXPECT_EQ(row.stopTime, task->getTaskDetail()->m_nStopTime);
        EXPECT_EQ(row.finishTime, task->getTaskDetail()->m_nFinishTime);
    }
}

TEST_F(BaseTaskTest, StatusMessageOfAcceptedOperations) {
    struct Row {
        std::vector<int> history;  // codes accepted before, as persisted with the record
        int status;
        int code;
        std::string user;
        std::string text;
        std::string message;
    };
    const std::vector<Row> rows = {
        {{}, 0, TASK_OP_RUN, "U", "", "用户U运行任务"},
        {{}, 3, TASK_OP_STOP, "U", "", "用户U终止任务"},
        {{}, 3, TASK_OP_STOP, "U", "own text", "own text"},
        {{}, 3, TASK_OP_EXCEPTION_STOP, SYSTEM_OPERATOR, "", "系统异常终止任务"},
        {{}, 3, TASK_OP_PAUSE, "U", "", "用户U暂停任务"},
        {{}, 4, TASK_OP_RESUME, "U", "", "用户U恢复任务"},
        {{}, 8, TASK_OP_DROP, "U", "", "用户U放弃任务"},
        {{TASK_OP_RUN}, 3, TASK_OP_COMPLETE, SYSTEM_OPERATOR, "T", "任务完成, T"},
        {{TASK_OP_RUN}, 3, TASK_OP_COMPLETE, SYSTEM_OPERATOR, "", "任务完成"},
        {{TASK_OP_PAUSE}, 3, TASK_OP_COMPLETE, "U", "T", "任务完成"},
        {{}, 3, TASK_OP_COMPLETE, SYSTEM_OPERATOR, "", "old"},
        {{}, 3, TASK_OP_COMPLETE, SYSTEM_OPERATOR, "T", "old, T"},
        {{TASK_OP_STOP}, 0, TASK_OP_COMPLETE, SYSTEM_OPERATOR, "", "old"},
        {{TASK_OP_EXCEPTION_STOP}, 0, TASK_OP_COMPLETE, SYSTEM_OPERATOR, "", "old"},
        {{TASK_OP_DROP}, 0, TASK_OP_COMPLETE, SYSTEM_OPERATOR, "", "old"},
        {{TASK_OP_COMPLETE}, 0, TASK_OP_COMPLETE, SYSTEM_OPERATOR, "", "old"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "code " << row.code << ", user " << row.user << ", text " << row.text);
        CTaskDetailPtr record = makeRecord(row.status);
        for (int code : row.history) record->m_opRecords.push_back(makeOp(code));
        boost::shared_ptr<RecordingTask> task = boost::make_shared<RecordingTask>(record);
        task->dispatch(makeOp(row.code, row.user, row.text));
        net::RPCEngine::instance()->runUntilIdle();
        EXPECT_EQ(row.message, record->m_strMsg);
        EXPECT_EQ(row.history.size() + 1, record->m_opRecords.size());
    }
}

TEST_F(BaseTaskTest, DispatchFromTheStrandIsQueuedBehindTheRunningOperation) {
    boost::shared_ptr<RecordingTask> task = boost::make_shared<RecordingTask>(makeRecord(0));
    bool dispatched = false;
    task->onRun = [&]() {
        if (dispatched) return;
        dispatched = true;
        task->dispatch(makeOp(TASK_OP_PAUSE));
    };
    task->dispatch(makeOp(TASK_OP_RUN));
    net::RPCEngine::instance()->runUntilIdle();
    const std::vector<std::string> expected = {"run", "save", "report", "pause", "save", "report"};
    EXPECT_EQ(expected, task->hooks);
    EXPECT_EQ(TASK_STATUS_PAUSED, task->getTaskDetail()->m_eStatus);
}

TEST_F(BaseTaskTest, OperationsOfTwoThreadsEachRunWhole) {
    boost::shared_ptr<RecordingTask> task = boost::make_shared<RecordingTask>(makeRecord(3));
    const int perThread = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&]() {
            for (int i = 0; i < perThread; ++i) task->dispatch(makeOp(TASK_OP_RUN));
        });
    for (std::thread& t : threads) t.join();
    net::RPCEngine::instance()->runUntilIdle();
    ASSERT_EQ(static_cast<size_t>(3 * 2 * perThread), task->hooks.size());
    for (size_t i = 0; i < task->hooks.size(); i += 3) {
        EXPECT_EQ("run", task->hooks[i]);
        EXPECT_EQ("save", task->hooks[i + 1]);
        EXPECT_EQ("report", task->hooks[i + 2]);
    }
    EXPECT_EQ(static_cast<size_t>(2 * perThread), task->getTaskDetail()->m_opRecords.size());
}

}  // namespace
}  // namespace zavodurez
