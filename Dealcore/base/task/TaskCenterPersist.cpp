// The task centre's persistence: the day's task-id list, the two save queues and their
// one-second flushes, and the start-up read.
#include <cstring>
#include <map>

#include <boost/asio/error.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "Dealcore/DebugCategories.h"
#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "Dealcore/base/task/TaskImp.h"
#include "keepsake/PersistService.h"
#include "recstore/RecordKey.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StrandTimer.h"

namespace zavodurez {

namespace {

const char* const kTable = TRADE_DATA_TABLE;
const char* const kDayTagSuffix = "__tasks";
const char* const kOrdersPart = "orders";
const char* const kOrdersField = "m_orders";
const int kFlushMs = 1000;
// The size of an empty BSON document: anything not larger holds nothing.
const int kEmptyDocSize = 5;

std::string taskKeyOf(const std::string& dayTag, int taskId) { return joinKey(dayTag, taskId); }

std::string orderKeyOf(const std::string& taskKey, const COrderInfo& order) {
    if (!order.m_zwTag) return joinKey(taskKey, kOrdersPart, "", "");
    return joinKey(taskKey, kOrdersPart, order.m_zwTag->m_strSessionTag, order.m_zwTag->m_nRequestID);
}

int64_t idOfElement(const bson::BSONElement& e) {
    switch (e.type()) {
        case bson::NumberLong: return e.Long();
        case bson::NumberInt: return e.Int();
        case bson::NumberDouble: return static_cast<int64_t>(e.Double());
        default: return 0;
    }
}

// The document with an empty order list.
bson::BSONObj withoutOrders(const bson::BSONObj& doc) {
    bson::BSONObjBuilder b(doc.objsize());
    bson::BSONObjIterator it(doc);
    while (it.more()) {
        bson::BSONElement e = it.next();
        if (std::strcmp(e.fieldName(), kOrdersField) == 0)
            b.appendArray(kOrdersField, bson::BSONObj());
        else
            b.append(e);
    }
    return b.obj();
}

}  // namespace

std::string TaskCenter::getTaskTag() {
    DataCenterPtr dc = coreDataCenter();
    return (dc ? dc->getMaxTradeDay() : std::string()) + kDayTagSuffix;
}

std::string TaskCenter::dayTagOf(const CTaskDetailPtr& task) {
    if (task && task->m_zwTag && !task->m_zwTag->m_strDate.empty()) return task->m_zwTag->m_strDate + kDayTagSuffix;
    return getTaskTag();
}

void TaskCenter::save() {
    std::lock_guard<std::recursive_mutex> lock(m_taskMutex);
    const std::string dayTag = getTaskTag();
    bson::BSONObjBuilder doc(512);
    bson::BSONArrayBuilder ids(doc.subarrayStart(dayTag));
    for (const boost::shared_ptr<TaskImp>& task : m_tasks)
        if (task) ids.append(static_cast<long long>(task->getTaskDetail()->m_nTaskId));
    for (int id : m_unloadedTaskIds) ids.append(static_cast<long long>(id));
    ids.done();
    persist::CPersistService::instance()->asyncWriteData(kTable, dayTag, doc.obj(), false);
}

void TaskCenter::saveTask(const boost::shared_ptr<TaskImp>& task) {
    if (!task) return;
    const std::string key = task->getKey();
    YV_DBGLOGF(DBG_TASK_PERSIST, "saveTask Task Key is: %s", key.c_str());
    const std::string dayTag = dayTagOf(task->getTaskDetail());
    boost::unique_lock<boost::shared_mutex> lock(m_taskQueueMutex);
    m_taskQueue[key] = QueuedTask(task, dayTag);
}

void TaskCenter::saveTaskOrder(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order) {
    if (!task || !order) return;
    const std::string key = task->getKey();
    YV_DBGLOGF(DBG_TASK_PERSIST, "saveTaskOrder Task Key is: %s", key.c_str());
    QueuedOrder entry{task, order, dayTagOf(task->getTaskDetail())};
    const std::string orderKey = order->getKey();
    boost::unique_lock<boost::shared_mutex> lock(m_orderQueueMutex);
    m_orderQueue[key][orderKey] = entry;
}

void TaskCenter::armTaskTimer() {
    boost::shared_ptr<TaskCenter> self = shared_from_this();
    std::lock_guard<std::mutex> lock(m_timerMutex);
    if (m_taskFlushTimer) m_taskFlushTimer->cancel();
    m_taskFlushTimer = utils::async_wait_milSeconds(
        m_strand, kFlushMs, [self](const boost::system::error_code& ec) { self->onTaskWait(ec); });
}

void TaskCenter::armOrderTimer() {
    boost::shared_ptr<TaskCenter> self = shared_from_this();
    std::lock_guard<std::mutex> lock(m_timerMutex);
    if (m_orderFlushTimer) m_orderFlushTimer->cancel();
    m_orderFlushTimer = utils::async_wait_milSeconds(
        m_strand, kFlushMs, [self](const boost::system::error_code& ec) { self->onTaskWaitOrder(ec); });
}

void TaskCenter::stopFlushing() {
    std::lock_guard<std::mutex> lock(m_timerMutex);
    if (m_taskFlushTimer) m_taskFlushTimer->cancel();
    if (m_orderFlushTimer) m_orderFlushTimer->cancel();
    m_taskFlushTimer.reset();
    m_orderFlushTimer.reset();
}

bool TaskCenter::flushMayGoOn(const boost::system::error_code& ec) {
    if (!ec) return true;
    YV_DBGLOG(DBG_TASK_PERSIST, boost::format("error = %1%") % ec.message());
    // A cancel is a re-arm or the end of flushing; any other failure must not end the writes.
    if (ec == boost::asio::error::operation_aborted) return false;
    YV_LOG_ERROR(boost::format("task flush timer failed, flushing goes on: error = %1%") % ec.message());
    return true;
}

void TaskCenter::onTaskWait(const boost::system::error_code& ec) {
    if (!flushMayGoOn(ec)) return;
    writeTaskQueue();
    YV_DBGLOGF(DBG_TASK_PERSIST, "post async wait again...");
    armTaskTimer();
}

void TaskCenter::flushQueues() {
    writeTaskQueue();
    writeOrderQueue();
}

void TaskCenter::writeTaskQueue() {
    std::map<std::string, QueuedTask> queue;
    {
        boost::unique_lock<boost::shared_mutex> lock(m_taskQueueMutex);
        queue.swap(m_taskQueue);
    }
    persist::CPersistService* service = persist::CPersistService::instance();
    for (const auto& entry : queue) {
        const CTaskDetailPtr record = entry.second.first->getTaskDetail();
        bson::BSONObj doc;
        {
            IData::Lock lock(record);
            doc = record->toBson();
        }
        // A running task's orders are stored under their own keys: its record goes without them.
        if (taskStatus(*record) < TASK_STATUS_COMPLETED) doc = withoutOrders(doc);
        YV_DBGLOG(DBG_TASK_PERSIST, boost::format("[task|%1%-%2%] business num = %3%") %
                                        (record->m_zwTag ? record->m_zwTag->m_nGroupID : -1) % record->m_nTaskId %
                                        record->m_nBusinessNum);
        service->asyncWriteData(kTable, taskKeyOf(entry.second.second, record->m_nTaskId), doc, false);
    }
}

void TaskCenter::onTaskWaitOrder(const boost::system::error_code& ec) {
    if (!flushMayGoOn(ec)) return;
    writeOrderQueue();
    YV_DBGLOGF(DBG_TASK_PERSIST, "post async wait again...");
    armOrderTimer();
}

void TaskCenter::writeOrderQueue() {
    std::map<std::string, std::map<std::string, QueuedOrder> > queue;
    {
        boost::unique_lock<boost::shared_mutex> lock(m_orderQueueMutex);
        queue.swap(m_orderQueue);
    }
    persist::CPersistService* service = persist::CPersistService::instance();
    for (const auto& byTask : queue) {
        for (const auto& entry : byTask.second) {
            const QueuedOrder& queued = entry.second;
            if (!queued.task || !queued.order) continue;
            const CTaskDetailPtr record = queued.task->getTaskDetail();
            std::string key;
            bson::BSONObj doc;
            // The order road writes the order under the task mutex on other threads: the flush
            // reads it under that mutex too, and writes outside it.
            queued.task->readOrder(queued.order, [&](const COrderInfoPtr& order) {
                YV_DBGLOG(DBG_TASK_PERSIST, boost::format("[task|%1%-%2%] %3%") %
                                                (order->m_zwTag ? order->m_zwTag->m_nGroupID : -1) %
                                                record->m_nTaskId % COrderDetailHelper::getLogString(order));
                key = orderKeyOf(taskKeyOf(queued.dayTag, record->m_nTaskId), *order);
                doc = order->toBson();
            });
            service->asyncWriteData(kTable, key, doc, false);
        }
    }
}

void TaskCenter::load(const std::vector<IDataPtr>& orders) {
    persist::CPersistService* service = persist::CPersistService::instance();
    const std::string dayTag = getTaskTag();
    std::vector<CTaskDetailPtr> records;
    bson::BSONObj list = service->readData(kTable, dayTag);
    if (list.objsize() > kEmptyDocSize) {
        bson::BSONElement ids = list.getField(dayTag);
        if (ids.type() == bson::Array) {
            bson::BSONObjIterator it(ids.Obj());
            while (it.more()) {
                const int64_t id = idOfElement(it.next());
                YV_DBGLOGF(DBG_TASK_LOAD, "Task center load : 2 (task = %d).", static_cast<int>(id));
                bson::BSONObj doc = service->readData(kTable, joinKey(dayTag, static_cast<long long>(id)));
                if (doc.objsize() <= kEmptyDocSize) continue;
                CTaskDetailPtr record = boost::make_shared<CTaskDetail>();
                record->bsonValueFromObj(doc);
                records.push_back(record);
            }
        }
    }
    try {
        loadByTasks(records, orders);
    } catch (...) {
        // The rest of the day's tasks are loaded: the service runs for them.
        startStatistics();
        throw;
    }
    startStatistics();
}

void TaskCenter::readOrdersBack(const CTaskDetailPtr& task, const std::vector<IDataPtr>& orders) {
    const std::string taskKey = taskKeyOf(dayTagOf(task), task->m_nTaskId);
    std::map<std::string, bson::BSONObj> stored =
        persist::CPersistService::instance()->readAllData(kTable, joinKey(taskKey, kOrdersPart) + ".*");
    // An ended task's record carries its orders as well: each order is restored once, in the
    // state last written under its own key.
    std::map<std::string, size_t> seen;
    for (size_t i = 0; i < task->m_orders.size(); ++i)
        if (const COrderInfoPtr& order = task->m_orders[i]) seen.emplace(order->getKey(), i);
    for (const auto& entry : stored) {
        COrderInfoPtr order = boost::make_shared<COrderInfo>();
        order->bsonValueFromObj(entry.second);
        if (!order->m_zwTag || !order->m_accountInfo) continue;
        const auto known = seen.emplace(order->getKey(), task->m_orders.size());
        if (known.second)
            task->m_orders.push_back(order);
        else
            task->m_orders[known.first->second] = order;
    }
    for (const IDataPtr& data : orders) {
        COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(data);
        // The host's orders are offered to every task; each belongs only to the task its tag names.
        if (!order || !order->m_zwTag || order->m_zwTag->m_nTaskId != task->m_nTaskId) continue;
        if (seen.emplace(order->getKey(), task->m_orders.size()).second) task->m_orders.push_back(order);
    }
}

}  // namespace zavodurez
