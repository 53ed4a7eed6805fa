// The task centre's persistence: the day's id list, the one-second flushes of task records and
// task orders under their day's keys, coalescing, and reading the day's tasks back.
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/error.hpp>
#include <gtest/gtest.h>

#include "kit/LogCapture.h"
#include "kit/store/PersistFile.h"
#include "kit/task/TaskCenterFixture.h"

namespace zavodurez {
namespace {

using tasktest::linkedTasks;
using tasktest::makeOrder;

// Drives a task centre against a persistence file and a hand-moved clock, then reads the stored
// BSON back by key to see what was written. Saving a task or an order only queues it: the write
// comes when the clock passes a second or when flushQueues is called. The timers have to be armed
// first, which startFlushing does through an empty loadByTasks. The loading tests go the other
// way: they put records into the store themselves, call load and inspect the tasks it builds. Keys
// start with the fixture's day, so a test that uses another day spells its keys out.
const char* const kTable = "ZwTradeData";

// The flush handlers within reach, to hand them a timer's failure.
class ReachableCenter : public TaskCenter {
public:
    using TaskCenter::onTaskWait;
    using TaskCenter::onTaskWaitOrder;
};

// The gateway's answer to a status query within reach, to write an order as its threads do.
class AnsweredTask : public TaskImp {
public:
    using TaskImp::TaskImp;
    using TaskImp::onQueryOrder;
};

// Puts a ReachableCenter in the base fixture's m_center. Tests that call the timer handlers get it
// back with static_pointer_cast, which checks nothing at run time, so the object made in SetUp
// must stay of that type.
class TaskPersistenceTest : public tasktest::TaskCenterFixture {
protected:
    void SetUp() override {
        TaskCenterFixture::SetUp();
        m_center = boost::make_shared<ReachableCenter>();
        m_account = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "P1");
    }
    // Arms the flush timers of the centre.
    void startFlushing() { m_center->loadByTasks({}, {}); }
    // A document of 5 bytes is an empty BSON object (a four-byte length and the end byte). The
    // tests therefore take objsize() > 5 as "a record is stored" and objsize() <= 5 as "nothing is
    // there".
    bson::BSONObj read(const std::string& key) { return testkit::PersistFile::service()->readData(kTable, key); }
    // Task 1 is stored under the day followed by "__tasks____1". The order keys extend this one
    // with "____orders____S____" and the request number of the order's tag.
    std::string taskKey(int id) { return m_day + "__tasks____" + std::to_string(id); }

    // A member, so it exists before SetUp runs and goes only after TearDown: the centre can write
    // to it during both.
    testkit::PersistFile m_file;
    CAccountInfoPtr m_account;
};

// Ids count up from 1, and their stored type matters as well as their value, because Long()
// accepts nothing but a 64-bit element.
TEST_F(TaskPersistenceTest, TheDayListHoldsTheIdsAsNumberLongs) {
    create(dayTag());
    create(dayTag());
    // Neither a timer nor flushQueues has run by now, so the day's list is written as part of
    // creating a task, unlike the queued task records.
    bson::BSONObj list = read(m_day + "__tasks");
    // The list document has a single field to look at, named like the key the document is stored
    // under.
    bson::BSONElement ids = list.getField(m_day + "__tasks");
    ASSERT_EQ(bson::Array, ids.type());
    std::vector<bson::BSONElement> elements = ids.Array();
    ASSERT_EQ(2u, elements.size());
    EXPECT_EQ(bson::NumberLong, elements[0].type());
    EXPECT_EQ(1, elements[0].Long());
    EXPECT_EQ(2, elements[1].Long());
    m_center->removeAll();
    m_center->save();
    // With no tasks left the list is still written, as an empty array, so that the ids of removed
    // tasks don't linger in the store.
    EXPECT_TRUE(read(m_day + "__tasks").getField(m_day + "__tasks").Array().empty());
}

// While a task runs, its orders are stored under their own keys and its record carries an empty
// array. The record takes them in once the task has ended.
TEST_F(TaskPersistenceTest, ARunningTaskIsStoredWithoutItsOrdersAnEndedOneWithThem) {
    startFlushing();
    TaskImpPtr task = create(dayTag());
    const CTaskDetailPtr record = task->getTaskDetail();
    record->m_orders.push_back(makeOrder(1, 7, m_account, 0, 0.0, m_day));
    record->m_eStatus = TASK_STATUS_RUNNING;
    m_center->saveTask(task);
    m_clock->advance(1000);
    bson::BSONObj stored = read(taskKey(1));
    ASSERT_GT(stored.objsize(), 5);
    EXPECT_EQ(TASK_STATUS_RUNNING, stored.getIntField("m_eStatus"));
    EXPECT_TRUE(stored.getField("m_orders").Array().empty());
    // Leaving the orders out concerns the stored copy: the live record must keep its order, or the
    // completed write below would have none to store.
    EXPECT_EQ(1u, record->m_orders.size());

    record->m_eStatus = TASK_STATUS_COMPLETED;
    m_center->saveTask(task);
    m_clock->advance(1000);
    stored = read(taskKey(1));
    EXPECT_EQ(TASK_STATUS_COMPLETED, stored.getIntField("m_eStatus"));
    EXPECT_EQ(1u, stored.getField("m_orders").Array().size());
}

TEST_F(TaskPersistenceTest, ThreeSavesWithinASecondAreOneWriteOfTheLastState) {
    // The timers must be armed before the saves, otherwise advancing the clock would write
    // nothing.
    startFlushing();
    TaskImpPtr task = create(dayTag());
    // The capture starts after create, so what creation logs is not counted. The debug line
    // counted below stands for one write of task 1's record.
    testkit::ScopedLogCapture dbg(utils::LOG_LEVEL_DEBUG, utils::LOGGER_DBG);
    for (const char* msg : {"a", "b", "c"}) {
        task->getTaskDetail()->m_strMsg = msg;
        m_center->saveTask(task);
    }
    m_clock->advance(1000);
    EXPECT_EQ(1, dbg.count("[task|6-1] business num = 0"));
    EXPECT_EQ("c", std::string(read(taskKey(1)).getStringField("m_strMsg")));
    // A second period without a new save must leave the count at 1, which shows that the flush
    // emptied the queue and does not write the same record again.
    m_clock->advance(1000);
    EXPECT_EQ(1, dbg.count("[task|6-1] business num = 0"));
}

// The request number alone does not identify an order: both tasks have an order 7, and the task id
// in the key keeps them apart.
TEST_F(TaskPersistenceTest, OrdersGoUnderTheirTaskAndTagKeys) {
    startFlushing();
    TaskImpPtr first = create(dayTag());
    TaskImpPtr second = create(dayTag());
    COrderInfoPtr untagged = makeOrder(1, 9, m_account, 0, 0.0, m_day);
    // Without a tag there is neither the "S" part nor a request number, so the key ends in two
    // bare separators and the 9 given above appears nowhere.
    untagged->m_zwTag.reset();
    m_center->saveTaskOrder(first, makeOrder(1, 7, m_account, 0, 0.0, m_day));
    m_center->saveTaskOrder(first, makeOrder(1, 8, m_account, 0, 0.0, m_day));
    m_center->saveTaskOrder(second, makeOrder(2, 7, m_account, 0, 0.0, m_day));
    m_center->saveTaskOrder(first, untagged);
    m_clock->advance(1000);
    // The pattern matches the two task records as well as their orders, hence the filter on
    // "orders" below.
    std::map<std::string, bson::BSONObj> stored =
        testkit::PersistFile::service()->readAllData(kTable, m_day + "__tasks____*");
    std::vector<std::string> orderKeys;
    for (const auto& entry : stored)
        if (entry.first.find("orders") != std::string::npos) orderKeys.push_back(entry.first);
    // The map yields its keys in byte order. After "____orders____" the tagged keys go on with 'S'
    // (0x53) and the untagged one with '_' (0x5F), so it comes after orders 7 and 8 of task 1 and
    // before task 2.
    const std::vector<std::string> expected = {taskKey(1) + "____orders____S____7", taskKey(1) + "____orders____S____8",
                                               taskKey(1) + "____orders________", taskKey(2) + "____orders____S____7"};
    EXPECT_EQ(expected, orderKeys);
}

TEST_F(TaskPersistenceTest, AHandOverWritesBothQueuesAtOnceAndTheTimersFindThemEmpty) {
    startFlushing();
    TaskImpPtr task = create(dayTag());
    task->getTaskDetail()->m_strMsg = "last";
    m_center->saveTask(task);
    m_center->saveTaskOrder(task, makeOrder(1, 7, m_account, 0, 0.0, m_day));
    testkit::ScopedLogCapture dbg(utils::LOG_LEVEL_DEBUG, utils::LOGGER_DBG);
    // The clock does not move before the reads below, so what they find was written by this call
    // itself and not by a timer.
    m_center->flushQueues();
    EXPECT_EQ("last", std::string(read(taskKey(1)).getStringField("m_strMsg")));
    EXPECT_GT(read(taskKey(1) + "____orders____S____7").objsize(), 5);
    EXPECT_EQ(1, dbg.count("[task|6-1] business num = 0"));
    // Nothing is left for the next flush, and the flushes go on.
    m_clock->advance(1000);
    EXPECT_EQ(1, dbg.count("[task|6-1] business num = 0"));
    // A fresh save after the hand-over reaches the store through the timer, taking the count from
    // 1 to 2. Had flushQueues ended the timers, it would stay at 1.
    m_center->saveTask(task);
    m_clock->advance(1000);
    EXPECT_EQ(2, dbg.count("[task|6-1] business num = 0"));
}

TEST_F(TaskPersistenceTest, ATaskOfAnotherDayStaysUnderItsOwnDaysKeys) {
    startFlushing();
    CZwOrderTagPtr tag = dayTag();
    // The day in the key comes from the task's tag and not from the centre's current day.
    tag->m_strDate = "20250101";
    TaskImpPtr task = create(tag);
    m_center->saveTaskOrder(task, makeOrder(1, 7, m_account, 0, 0.0, "20250101"));
    m_clock->advance(1000);
    EXPECT_GT(read("20250101__tasks____1").objsize(), 5);
    EXPECT_GT(read("20250101__tasks____1____orders____S____7").objsize(), 5);
    // The same id under the current day must have no record, or a later load of this day would
    // pick up a task that belongs to another.
    EXPECT_LE(read(taskKey(1)).objsize(), 5);
}

TEST_F(TaskPersistenceTest, WithoutATradeDayTheDayTagIsTasksAlone) {
    // Every exchange's day is blanked for the test and given back after.
    std::vector<std::pair<boost::shared_ptr<CExchangeDetail>, std::string> > days;
    // The entries point to the exchange records themselves, so the old days are kept beside them.
    // The checks up to the restoring loop are EXPECTs on purpose to keep: a failing ASSERT would
    // return before the days are put back.
    for (const auto& entry : m_dataCenter->getMapExchange()) {
        days.emplace_back(entry.second, entry.second->m_strTradingDay);
        entry.second->m_strTradingDay = "";
    }
    // The day is a plain prefix, so an empty one leaves the rest of the key unchanged.
    EXPECT_EQ("__tasks", m_center->getTaskTag());
    startFlushing();
    CZwOrderTagPtr tag = dayTag();
    tag->m_strDate = "";
    TaskImpPtr task = create(tag);
    m_center->saveTaskOrder(task, makeOrder(1, 7, m_account, 0, 0.0, ""));
    m_clock->advance(1000);
    EXPECT_GT(read("__tasks").objsize(), 5);
    EXPECT_GT(read("__tasks____1").objsize(), 5);
    EXPECT_GT(read("__tasks____1____orders____S____7").objsize(), 5);
    for (const auto& day : days) day.first->m_strTradingDay = day.second;
}

TEST_F(TaskPersistenceTest, LoadReadsTheDayBackWithTheOrdersOfUnfinishedAndStoppedTasks) {
    persist::CPersistService* service = testkit::PersistFile::service();
    // The list mixes number types because load must accept ids that were not stored as 64-bit
    // integers. Ids 1 to 4 get records below, the last two entries don't.
    bson::BSONArrayBuilder ids;
    ids.append(static_cast<long long>(1));
    ids.append(2);     // a 32-bit integer
    ids.append(3.0);   // a double
    ids.append(4);
    ids.append("x");   // reads as 0: no record
    ids.append(9);     // listed without a record
    service->writeData(kTable, m_day + "__tasks", BSON(m_day + "__tasks" << ids.arr()), false);
    // Indexed by id - 1: task 1 is running, 2 stopped, 3 stopped by an exception and 4 dropped.
    // Each gets a stored order 7, so a task that comes back without orders had them passed over,
    // not missing.
    const int statuses[] = {TASK_STATUS_RUNNING, TASK_STATUS_STOPPED, TASK_STATUS_EXCEPTION_STOPPED, TASK_STATUS_DROPPED};
    for (int id = 1; id <= 4; ++id) {
        CTaskDetailPtr r = record(id, statuses[id - 1]);
        r->m_nBusinessNum = 0;
        service->writeData(kTable, taskKey(id), r->toBson(), false);
        service->writeData(kTable, taskKey(id) + "____orders____S____7", makeOrder(id, 7, m_account, 0, 0.0, m_day)->toBson(),
                           false);
    }
    // An order without an account is not taken back, so this one must not show in task 1's count.
    COrderInfoPtr noAccount = makeOrder(1, 8, CAccountInfoPtr(), 0, 0.0, m_day);
    service->writeData(kTable, taskKey(1) + "____orders____S____8", noAccount->toBson(), false);
    // The host's orders: one of task 1, one of task 2 that is stored already, one of no task here.
    std::vector<IDataPtr> hostOrders = {makeOrder(1, 20, m_account, 0, 0.0, m_day), makeOrder(2, 7, m_account, 0, 0.0, m_day),
                                        makeOrder(42, 21, m_account, 0, 0.0, m_day)};
    m_center->load(hostOrders);
    std::vector<TaskImpPtr> tasks = m_center->getTasks();
    ASSERT_EQ(4u, tasks.size());
    // Task 1 has its stored order 7 and the host's order 20, while order 8 is left out. Task 2
    // gets order 7 from the store and from the host but keeps one. The host's order for task 42
    // finds no task and is dropped.
    EXPECT_EQ(2u, tasks[0]->getTaskDetail()->m_orders.size());
    // A task stored as running comes back paused, so it does not carry on by itself after a
    // restart.
    EXPECT_EQ(TASK_STATUS_PAUSED, tasks[0]->getTaskDetail()->m_eStatus);
    EXPECT_EQ(1u, tasks[1]->getTaskDetail()->m_orders.size());
    EXPECT_TRUE(tasks[2]->getTaskDetail()->m_orders.empty());
    EXPECT_TRUE(tasks[3]->getTaskDetail()->m_orders.empty());
    // The highest id with a record counts. The listed 9 has none and does not move the counter.
    EXPECT_EQ(4, m_center->lastTaskId());
}

// A record that cannot be turned into a task must not be lost: load skips it with a warning, keeps
// its id reserved and leaves its bytes alone.
TEST_F(TaskPersistenceTest, AStoredTaskOfAnUnknownRunTypeStaysAsStoredAndItsIdTaken) {
    persist::CPersistService* service = testkit::PersistFile::service();
    bson::BSONArrayBuilder ids;
    ids.append(static_cast<long long>(1));
    ids.append(static_cast<long long>(5));
    service->writeData(kTable, m_day + "__tasks", BSON(m_day + "__tasks" << ids.arr()), false);
    service->writeData(kTable, taskKey(1), record(1, TASK_STATUS_COMPLETED)->toBson(), false);
    CTaskDetailPtr unknown = record(5, TASK_STATUS_RUNNING);
    unknown->m_eRunType = 9;
    const bson::BSONObj stored = unknown->toBson();
    service->writeData(kTable, taskKey(5), stored, false);

    {
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
        EXPECT_NO_THROW(m_center->load({}));
        // The wider count shows that task 1 was not skipped too; the next one ties the single
        // warning to task 5.
        EXPECT_EQ(1, log.count("skipped"));
        EXPECT_EQ(1, log.count("task 5 skipped"));
    }
    ASSERT_EQ(1u, m_center->getTasks().size());
    // A new task takes an id after it, and the day's list still names it.
    TaskImpPtr next = create(dayTag());
    EXPECT_EQ(6, next->getTaskDetail()->m_nTaskId);
    m_center->flushQueues();
    std::vector<long long> listed;
    const bson::BSONObj list = read(m_day + "__tasks");
    for (const bson::BSONElement& e : list.getField(m_day + "__tasks").Array()) listed.push_back(e.Long());
    // The live tasks 1 and 6 come first and the skipped 5 is appended. The vectors are compared in
    // order, so a change of that order fails here.
    EXPECT_EQ(std::vector<long long>({1, 6, 5}), listed);
    // The stored status is still running. Loading it as a usual task and saving it again would
    // have changed it to paused.
    EXPECT_TRUE(read(taskKey(5)).binaryEqual(stored)) << "left as it was stored";
}

TEST_F(TaskPersistenceTest, AStoppedTaskComesBackWithEachOrderOnce) {
    startFlushing();
    TaskImpPtr task = create(dayTag());
    const CTaskDetailPtr record = task->getTaskDetail();
    COrderInfoPtr first = makeOrder(1, 7, m_account, 0, 0.0, m_day);
    COrderInfoPtr second = makeOrder(1, 8, m_account, 0, 0.0, m_day);
    record->m_orders = {first, second};
    m_center->saveTaskOrder(task, first);
    m_center->saveTaskOrder(task, second);
    // The order's last state is written under its own key after the record took its copy.
    m_center->flushQueues();
    // Stopped, the record holds both orders and so do their own keys, so load has two copies to
    // merge. Running, the record is stored without them and they come from their own keys alone.
    for (int status : {TASK_STATUS_STOPPED, TASK_STATUS_RUNNING}) {
        SCOPED_TRACE(status);
        record->m_eStatus = status;
        m_center->saveTask(task);
        m_center->flushQueues();
        // A second centre on the same store plays the restarted process. It is handed the first
        // order by the host as well, one more copy that must not be added.
        TaskCenterPtr restarted = boost::make_shared<TaskCenter>();
        restarted->load({first});
        // Stops its timers at once, so that it does not write beside m_center, which saves the
        // same task in the next round.
        restarted->stopFlushing();
        const std::vector<TaskImpPtr> back = restarted->getTasks();
        linkedTasks().insert(linkedTasks().end(), back.begin(), back.end());
        ASSERT_EQ(1u, back.size());
        const std::vector<COrderInfoPtr>& orders = back[0]->getTaskDetail()->m_orders;
        ASSERT_EQ(2u, orders.size());
        EXPECT_EQ(first->getKey(), orders[0]->getKey());
        EXPECT_EQ(second->getKey(), orders[1]->getKey());
    }
}

TEST_F(TaskPersistenceTest, ATimerFailureOtherThanACancelIsLoggedAndFlushingGoesOn) {
    boost::shared_ptr<ReachableCenter> center = boost::static_pointer_cast<ReachableCenter>(m_center);
    struct Row {
        boost::system::error_code ec;
        bool goesOn;
    };
    // A timeout is a real failure: it is logged as an error, yet the flush is done and the wait
    // posted again. An aborted wait means the timer was cancelled, so it leaves a debug line,
    // writes nothing and posts nothing.
    const Row rows[] = {{boost::asio::error::timed_out, true}, {boost::asio::error::operation_aborted, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ec.message());
        testkit::ScopedLogCapture error(utils::LOG_LEVEL_ERROR);
        testkit::ScopedLogCapture dbg(utils::LOG_LEVEL_DEBUG, utils::LOGGER_DBG);
        // Creating a task queues its record, which gives the handler something to write. A new
        // task per row also means a new key, so the second row cannot find the first row's record.
        TaskImpPtr task = create(dayTag());
        center->onTaskWait(row.ec);
        center->onTaskWaitOrder(row.ec);
        // Two handlers were called, so each count is 2 or 0.
        EXPECT_EQ(2, dbg.count("error = "));
        EXPECT_EQ(row.goesOn ? 2 : 0, error.count("error = "));
        EXPECT_EQ(row.goesOn ? 2 : 0, dbg.count("post async wait again..."));
        EXPECT_EQ(row.goesOn, read(taskKey(task->getTaskDetail()->m_nTaskId)).objsize() > 5);
        // The first row posted new waits, and they are ended here before the next row starts.
        m_center->stopFlushing();
    }
}

// The gateway's threads write a task's orders under the task's lock while the centre flushes
// them: the flush reads them under that lock too (a race for the ThreadSanitizer tree
// otherwise), and the last flush stores what the gateway wrote.
TEST_F(TaskPersistenceTest, AFlushReadsTheOrdersUnderTheTaskLockWhileTheGatewayWritesThem) {
    boost::shared_ptr<ReachableCenter> center = boost::static_pointer_cast<ReachableCenter>(m_center);
    const int id = 1;
    boost::shared_ptr<AnsweredTask> task = boost::make_shared<AnsweredTask>(
        net::RPCEngine::instance()->getDisPatcherStrand(), record(id, TASK_STATUS_RUNNING));
    std::vector<COrderInfoPtr> orders;
    for (int i = 1; i <= 50; ++i) orders.push_back(makeOrder(id, i, m_account, 0, 0.0, m_day));
    // Queues the 50 orders again and calls the handler with a success code, so a flush happens
    // right here and without moving the clock.
    auto flush = [&] {
        for (const COrderInfoPtr& order : orders) center->saveTaskOrder(task, order);
        center->onTaskWaitOrder(boost::system::error_code());
    };
    // A failed status query past every limit gives the order up: its complete time is written.
    const int pastEveryLimit = 1000;
    std::thread gateway([&] {
        for (const COrderInfoPtr& order : orders)
            task->onQueryOrder(order, 0, pastEveryLimit, IDataPtr(),
                               utils::YVError(ORDER_ERROR_QUERY_FAILED, "query failed"));
    });
    for (int round = 0; round < 20; ++round) flush();
    gateway.join();
    // The rounds above may have stored an order before its complete time was set. After the join
    // the gateway writes no more, so this flush is the one that settles what the checks read.
    flush();
    m_center->stopFlushing();
    for (int i = 1; i <= 50; ++i) {
        SCOPED_TRACE(i);
        bson::BSONObj stored = read(taskKey(id) + "____orders____S____" + std::to_string(i));
        ASSERT_GT(stored.objsize(), 5);
        EXPECT_GT(stored.getField("m_dCompleteTime").Number(), 0.0);
    }
}

}  // namespace
}  // namespace zavodurez
