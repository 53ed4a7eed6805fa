// The task statistics' instruction and task half: upload of changed task records, the task
// messages mirrored into instructions once per tick, the halting question, the stops of an
// ended instruction's tasks through the root object's task centre, and a clean end.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "kit/store/PersistFile.h"
#include "kit/task/StatisticsFixture.h"
#include "kit/task/TaskKit.h"

namespace zavodurez {
namespace {

using tasktest::StatisticsFixture;

class TaskStatisticsTest : public StatisticsFixture {
protected:
    static constexpr int kGroup = 707;

    void SetUp() override {
        StatisticsFixture::SetUp();
        m_stats->sigUploadTask.connect([this](IDataPtr r) { m_uploads.push_back(r); });
        m_stats->sigCommandMessage.connect([this](int id, std::string text, bool abnormal) {
            m_messages.push_back(Message{id, text, abnormal});
        });
    }
    void TearDown() override {
        TaskCenterPtr root = m_core->getTaskCenter();
        for (const TaskImpPtr& task : root->getTasks()) tasktest::linkedTasks().push_back(task);
        root->removeAll();
        testkit::TestClock::runStrand();
        tasktest::unlinkTasks();
        StatisticsFixture::TearDown();
    }

    COrderCommandPtr command(int id, int status, const std::string& msg = "") {
        COrderCommandPtr c = boost::make_shared<COrderCommand>();
        c->m_nID = id;
        c->m_eStatus = status;
        c->m_eStopLossType = STOP_LOSS_NONE;
        c->m_strMsg = msg;
        return c;
    }
    CTaskDetailPtr task(int commandId, int taskId, int status, const std::string& msg = "") {
        CTaskDetailPtr t = tasktest::makeTaskRecord(taskId, status);
        t->m_zwTag->m_nCommandID = commandId;
        // A group of its own: other suites leave task records of their groups in the global store.
        t->m_zwTag->m_nGroupID = kGroup;
        t->m_nGroupID = kGroup;
        t->m_strMsg = msg;
        return t;
    }
    void pushed(const IDataPtr& record) {
        publish(record);
        testkit::TestClock::runStrand();
    }

    struct Message {
        int id;
        std::string text;
        bool abnormal;
    };
    std::vector<IDataPtr> m_uploads;
    std::vector<Message> m_messages;
};

TEST_F(TaskStatisticsTest, ATaskRecordIsUploadedWhenNewAndWhenItsStatusChanges) {
    m_stats->init();
    CTaskDetailPtr record = task(70, 1, TASK_STATUS_RUNNING);
    pushed(record);
    pushed(record);
    EXPECT_EQ(1u, m_uploads.size()) << "the same status pushed again is not uploaded";
    record->m_eStatus = TASK_STATUS_PAUSED;
    pushed(record);
    ASSERT_EQ(2u, m_uploads.size());
    // The upload carries the record as pushed, not the live one.
    EXPECT_NE(record, m_uploads[1]);
    EXPECT_EQ(TASK_STATUS_PAUSED, boost::dynamic_pointer_cast<CTaskDetail>(m_uploads[1])->m_eStatus);

    // Two pushes queued before the strand runs: the second compares with the first's status.
    record->m_eStatus = TASK_STATUS_COMPLETED;
    publish(record);
    publish(record);
    testkit::TestClock::runStrand();
    EXPECT_EQ(3u, m_uploads.size());

    // Without a tag: uploaded at every push.
    CTaskDetailPtr untagged = task(70, 2, TASK_STATUS_RUNNING);
    untagged->m_zwTag.reset();
    pushed(untagged);
    pushed(untagged);
    EXPECT_EQ(5u, m_uploads.size());
}

TEST_F(TaskStatisticsTest, TaskMessagesOfOneTickReachTheInstructionOnceWithTheLast) {
    COrderCommandPtr instruction = command(71, COMMAND_RUNNING, "old");
    pushed(instruction);
    m_stats->init();
    for (int i = 0; i < 10; ++i) pushed(task(71, 10 + i, i == 9 ? TASK_STATUS_STOPPED : TASK_STATUS_RUNNING,
                                             "message " + std::to_string(i)));
    // A task of an instruction never seen changes nothing.
    pushed(task(72, 30, TASK_STATUS_RUNNING, "orphan"));
    EXPECT_TRUE(m_messages.empty()) << "nothing before the tick";
    m_clock->advance(TaskStatistics::kDefaultCalcCmdInterval);
    ASSERT_EQ(1u, m_messages.size());
    EXPECT_EQ(71, m_messages[0].id);
    EXPECT_EQ("message 9", m_messages[0].text);
    EXPECT_TRUE(m_messages[0].abnormal) << "the last task was stopped";
    EXPECT_EQ("message 9", instruction->m_strMsg);

    // The same text again: no change, no signal.
    pushed(task(71, 10, TASK_STATUS_RUNNING, "message 9"));
    m_clock->advance(TaskStatistics::kDefaultCalcCmdInterval);
    EXPECT_EQ(1u, m_messages.size());

    // A longer interval counts from the next re-arming: the tick armed now still fires at 500.
    m_stats->setCalcCmdInterval(2000);
    pushed(task(71, 11, TASK_STATUS_RUNNING, "after"));
    m_clock->advance(TaskStatistics::kDefaultCalcCmdInterval);
    ASSERT_EQ(2u, m_messages.size());
    pushed(task(71, 12, TASK_STATUS_RUNNING, "later"));
    m_clock->advance(1999);
    EXPECT_EQ(2u, m_messages.size());
    m_clock->advance(1);
    ASSERT_EQ(3u, m_messages.size());
    EXPECT_EQ("later", m_messages[2].text);
    EXPECT_FALSE(m_messages[2].abnormal);
}

TEST_F(TaskStatisticsTest, AnInstructionIsHaltingWhenAllItsTasksEndedAndOneDidNotComplete) {
    m_stats->init();
    struct Case {
        const char* name;
        int commandStatus;
        std::vector<int> taskStatuses;
        bool halting;
    };
    const std::vector<Case> cases = {
        {"stopped among completed", COMMAND_RUNNING, {TASK_STATUS_COMPLETED, TASK_STATUS_STOPPED, TASK_STATUS_COMPLETED}, true},
        {"one still running", COMMAND_RUNNING, {TASK_STATUS_COMPLETED, TASK_STATUS_RUNNING}, false},
        {"all completed", COMMAND_RUNNING, {TASK_STATUS_COMPLETED, TASK_STATUS_COMPLETED}, false},
        {"no task", COMMAND_RUNNING, {}, false},
        {"instruction not running", COMMAND_COMPLETED, {TASK_STATUS_DROPPED}, false},
    };
    int id = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        pushed(command(id, c.commandStatus));
        int taskId = id * 10;
        for (int status : c.taskStatuses) pushed(task(id, ++taskId, status));
        EXPECT_EQ(c.halting, m_stats->isCommandHalting(id));
        EXPECT_FALSE(m_stats->isCommandStopped(id));
    }
    EXPECT_FALSE(m_stats->isCommandHalting(999)) << "an instruction never seen";
}

// Through the root object's task centre: the tasks publish their records, the host halts their
// instruction, and the statistics stop them ("System", the instruction's message as remark).
TEST_F(TaskStatisticsTest, AnInstructionHaltedByTheHostStopsItsTasks) {
    testkit::PersistFile file;
    TaskCenterPtr root = m_core->getTaskCenter();
    m_stats->init();
    auto create = [&](int hedgeType) {
        CZwOrderTagPtr tag = tasktest::makeTag(0);
        tag->m_nCommandID = 90;
        tag->m_eZwHedgeType = hedgeType;
        TaskImpPtr t = root->createTask("task/run.lua", tag, bson::BSONObj(), false, SCRIPT_RUN_CALLBACK);
        tasktest::linkedTasks().push_back(t);
        return t;
    };
    TaskImpPtr waiting = create(ZW_HEDGE_NONE);
    TaskImpPtr completed = create(ZW_HEDGE_NONE);
    TaskImpPtr basketDone = create(ZW_HEDGE_BASKET);
    ASSERT_TRUE(waiting && completed && basketDone);
    waiting->report();
    completed->dispatch(tasktest::makeOp(TASK_OP_COMPLETE));
    basketDone->dispatch(tasktest::makeOp(TASK_OP_COMPLETE));
    testkit::TestClock::runStrand();
    ASSERT_EQ(TASK_STATUS_COMPLETED, basketDone->getTaskDetail()->m_eStatus);

    COrderCommandPtr instruction = command(90, COMMAND_RUNNING);
    pushed(instruction);
    EXPECT_FALSE(m_stats->isCommandStopped(90));
    pushed(command(90, COMMAND_CANCELED, "halted by the host"));

    EXPECT_TRUE(m_stats->isCommandStopped(90));
    const CTaskDetailPtr stopped = waiting->getTaskDetail();
    EXPECT_EQ(TASK_STATUS_STOPPED, stopped->m_eStatus);
    ASSERT_FALSE(stopped->m_opRecords.empty());
    const CTaskOpRecordPtr op = stopped->m_opRecords.back();
    EXPECT_EQ(TASK_OP_STOP, op->m_eOperation);
    EXPECT_EQ("System", op->m_strOperator);
    EXPECT_EQ("halted by the host", op->m_strRemark);
    EXPECT_EQ(TASK_STATUS_COMPLETED, completed->getTaskDetail()->m_eStatus) << "an ended task is not stopped";
    // A basket task that had ended is dropped.
    EXPECT_EQ(TASK_STATUS_DROPPED, basketDone->getTaskDetail()->m_eStatus);
    EXPECT_EQ(TASK_OP_DROP, basketDone->getTaskDetail()->m_opRecords.back()->m_eOperation);
    root->stopFlushing();
}

TEST_F(TaskStatisticsTest, InitStopsTheStoredTasksOfAStoredEndedInstruction) {
    testkit::PersistFile file;
    TaskCenterPtr root = m_core->getTaskCenter();
    CZwOrderTagPtr tag = tasktest::makeTag(0);
    tag->m_nCommandID = 91;
    TaskImpPtr t = root->createTask("task/run.lua", tag, bson::BSONObj(), false, SCRIPT_RUN_CALLBACK);
    ASSERT_TRUE(t);
    tasktest::linkedTasks().push_back(t);
    t->report();  // the record reaches the global store before the statistics exist
    COrderCommandPtr ended = command(91, COMMAND_CANCELED, "ended before start-up");
    publish(ended);
    testkit::TestClock::runStrand();

    m_stats->init();
    testkit::TestClock::runStrand();
    EXPECT_EQ(TASK_STATUS_STOPPED, t->getTaskDetail()->m_eStatus);
    EXPECT_TRUE(m_stats->isCommandStopped(91));
    root->stopFlushing();
}

TEST_F(TaskStatisticsTest, NothingReachesTheObjectOnceItIsGone) {
    m_stats->init();
    publish(task(73, 1, TASK_STATUS_RUNNING, "queued"));
    publish(command(73, COMMAND_RUNNING));
    // Work queued on the strand and the armed tick outlive the object.
    m_stats.reset();
    testkit::TestClock::runStrand();
    m_clock->advance(10 * TaskStatistics::kDefaultCalcCmdInterval);
    EXPECT_TRUE(m_uploads.empty());
    EXPECT_TRUE(m_messages.empty());
    // Its subscriptions ended with it.
    publish(task(73, 2, TASK_STATUS_RUNNING));
    testkit::TestClock::runStrand();
}

// The panel asks on its own thread while the strand files instructions and tasks.
TEST_F(TaskStatisticsTest, ThePanelAsksWhileTheStrandFilesRecords) {
    m_stats->init();
    std::atomic<bool> done{false};
    std::atomic<int> asked{0};
    std::thread panel([&]() {
        while (!done.load()) {
            for (int id = 100; id < 120; ++id) {
                m_stats->isCommandHalting(id);
                m_stats->isCommandStopped(id);
            }
            ++asked;
        }
    });
    for (int id = 100; id < 120; ++id) {
        publish(command(id, COMMAND_RUNNING));
        for (int t = 0; t < 10; ++t) publish(task(id, id * 100 + t, t == 0 ? TASK_STATUS_STOPPED : TASK_STATUS_COMPLETED));
        testkit::TestClock::runStrand();
    }
    // The panel has asked at least once after the last record was filed.
    const int seen = asked.load();
    while (asked.load() < seen + 2) std::this_thread::yield();
    done = true;
    panel.join();
    for (int id = 100; id < 120; ++id) EXPECT_TRUE(m_stats->isCommandHalting(id)) << id;
}

TEST_F(TaskStatisticsTest, TheOneRegisteredObjectIsKeptUntilReleased) {
    EXPECT_EQ(nullptr, TaskStatistics::instance());
    TaskStatistics* first = new TaskStatistics();
    TaskStatistics* second = new TaskStatistics();
    TaskStatistics::initInstance(first);
    TaskStatistics::initInstance(second);
    EXPECT_EQ(first, TaskStatistics::instance());
    TaskStatistics::release();
    EXPECT_EQ(nullptr, TaskStatistics::instance());
    delete second;
}

}  // namespace
}  // namespace zavodurez
