// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include "Dealcore/base/task/TaskStatistics.h"

#include <sstream>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "Dealcore/DebugCategories.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/store/QuoteRequest.h"
#include "Dealcore/base/task/BaseTask.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "Dealcore/base/task/TaskImp.h"
#include "recstore/records/CTaskOpRecord.h"
#include "toolbox/LogCenter.h"
#include "toolbox/NumberFormat.h"
#include "toolbox/StrandTimer.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {

const char* const TaskStatistics::kDefaultUserName = "System";
const char* const TaskStatistics::kStopRemark = "止盈止损";

namespace {

// Holds the record's lock while all fields are read, so the text shows one consistent state.
// Callers must not hold m_tableMutex, under which no record lock may be taken.
std::string commandText(const COrderCommandPtr& command) {
    if (!command) return "";
    IData::Lock lock(command);
    std::ostringstream out;
    // Seventeen significant digits are enough to print a double without loss.
    out.precision(17);
    out << "Command [ id=" << command->m_nID << ", status=" << command->m_eStatus
        << ", trade_type=" << command->m_eTradeType << ", product_id=" << command->m_nProductID
        << ", workflow_id=" << command->m_nWorkFlowID << ", stoplosstype=" << command->m_eStopLossType
        << ", m_nDeltNum=" << command->m_dDeltNum << ", frozen=";
    for (const CCodeOrderParamPtr& param : command->m_stockParams)
        if (param) out << utils::formatDoubleNumber(param->m_dFrozenNum, utils::FORMAT_NUMBER_COMPACT) << ",";
    out << " ] ";
    return out.str();
}

// A task without a tag gives an empty text, since the group and command ids are read from the tag.
std::string taskText(const CTaskDetailPtr& task) {
    if (!task) return "";
    IData::Lock lock(task);
    if (!task->m_zwTag) return "";
    std::ostringstream out;
    out << "Task [ id=" << task->m_nTaskId << ", status=" << taskStatus(*task)
        << ", group_id=" << task->m_zwTag->m_nGroupID << ", cmd_id=" << task->m_zwTag->m_nCommandID
        << ", msg=" << task->m_strMsg << ", business_num=" << task->m_nBusinessNum << " ] ";
    return out.str();
}

// Reads the tag unchecked, so callers test m_zwTag first. The group id comes from the tag, not
// from the task's own m_nGroupID.
TaskStatistics::TaskKey taskKeyOf(const CTaskDetail& task) {
    return TaskStatistics::TaskKey(task.m_zwTag->m_nGroupID, task.m_nTaskId);
}

CTaskOpRecordPtr makeOperation(int code, const std::string& user, const std::string& remark) {
    CTaskOpRecordPtr op = boost::make_shared<CTaskOpRecord>();
    op->m_eOperation = code;
    op->m_nTime = taskNowSeconds();
    op->m_strOperator = user;
    op->m_strRemark = remark;
    return op;
}

}  // namespace

TaskStatistics::TaskStatistics()
    : m_life(std::make_shared<Life>()),
      m_strUserName(kDefaultUserName),
      m_bStopProfitLoss(false),
      m_nCalcCmdInterval(kDefaultCalcCmdInterval),
      m_bPriceTimerPending(false),
      m_bShutDown(false) {
    // Must precede the tick: a handler that finds no owner returns without arming the next one,
    // and the recalculation would end there.
    m_life->owner = this;
    net::RPCEngine* engine = net::RPCEngine::instance();
    m_strand = engine->getDisPatcherStrand();
    // The tick runs beside the dispatcher strand, not on it.
    m_tickStrand = boost::make_shared<Strand>(engine->getIOService());
    // The tick's handler replaces m_calcCmdTimer under this mutex too, so it cannot do so before
    // the first assignment is finished.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    armCalcCmdTimer(m_nCalcCmdInterval);
}

TaskStatistics::~TaskStatistics() { shutdown(); }

void TaskStatistics::shutdown() {
    {
        // Taken before m_mutex and released again. A running handler holds the guard shared and
        // may be waiting for m_mutex; holding m_mutex while waiting for that handler would lock
        // both up.
        std::unique_lock<std::shared_mutex> lock(m_life->mutex);
        m_life->owner = nullptr;
    }
    // Declared outside the locked block so that the swapped-out handles are destroyed after
    // m_mutex has been released.
    std::vector<SubRequestPtr> subscriptions;
    std::map<std::string, SubRequestPtr> dealSubscriptions;
    std::map<std::string, boost::shared_ptr<CQuoteRequest> > quotes;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // The destructor calls shutdown again after an explicit call; the second pass ends here.
        if (m_bShutDown) return;
        m_bShutDown = true;
        if (m_calcCmdTimer) m_calcCmdTimer->cancel();
        if (m_priceTimer) m_priceTimer->cancel();
        m_calcCmdTimer.reset();
        m_priceTimer.reset();
        m_bPriceTimerPending = false;
        subscriptions.swap(m_subscriptions);
        dealSubscriptions.swap(m_dealSubscriptions);
        quotes.swap(m_quoteRequests);
    }
    // Released outside the lock: ending a quote subscription calls the gateway.
}

// Arms a single wait; onCalcCmdTimer arms the next. The handler captures the life guard instead of
// this, and holds it shared while it runs, which is what shutdown waits for. Callers hold m_mutex.
void TaskStatistics::armCalcCmdTimer(int milliseconds) {
    LifePtr life = m_life;
    m_calcCmdTimer = utils::async_wait_milSeconds(m_tickStrand, milliseconds, [life](const boost::system::error_code& ec) {
        std::shared_lock<std::shared_mutex> lock(life->mutex);
        if (life->owner) life->owner->onCalcCmdTimer(ec);
    });
}

// The stored records are loaded first, then the tasks of ended instructions are stopped, then the
// subscriptions start. The loading runs directly in the caller's thread, not on the strand.
void TaskStatistics::init() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_bShutDown) return;
    YV_LOG_INFO(boost::format("[%1%] [%2%] clear commands and tasks") % this % "zavodurez::TaskStatistics::init");
    {
        std::lock_guard<std::mutex> tables(m_tableMutex);
        // m_taskStatusCache is not cleared with the tables, so a reload does not make every known
        // task count as new.
        m_commands.clear();
        m_tasks.clear();
    }
    YV_DBGLOGF(DBG_TASK_MAP, "m_tasks clear.");
    YV_DBGLOGF(DBG_TASK_STATS, "%s", "");
    YV_DBGLOGF(DBG_TASK_STATS, "==============================");
    YV_DBGLOGF(DBG_TASK_STATS, "TaskStatistics init.");
    YV_DBGLOGF(DBG_TASK_STATS, "%s", "");

    boost::shared_ptr<DataCenter> dataCenter = coreDataCenter();
    CAccountDataPtr global = dataCenter ? dataCenter->getGlobalData() : CAccountDataPtr();
    // Tasks loaded here enter the status cache without sigUploadTask. A later push of such a task
    // is uploaded only if its status differs from the loaded one.
    if (global) {
        const std::vector<IDataPtr> commands = global->getVector(COrderCommand::TYPE_ID);
        for (const IDataPtr& command : commands) {
            updateCommand(command);
            tryUpdateStoplossStatus(command);
        }
        // Stored here rather than posted, so that the stops below see every task.
        for (const IDataPtr& task : global->getVector(CTaskDetail::TYPE_ID)) slotUpdateTask(task);
        for (const IDataPtr& command : commands) tryStopCommandTask(command);
    }

    // Dropping the old handles ends their subscriptions; kept, they would deliver each record
    // twice after a second init.
    m_subscriptions.clear();
    if (dataCenter) {
        LifePtr life = m_life;
        StrandPtr strand = m_strand;
        SubRequestPtr commands = dataCenter->subscribe(
            "", COrderCommand::TYPE_ID, "", [life, strand](const IDataPtr& r) { postCommandPush(life, strand, r); });
        SubRequestPtr tasks = dataCenter->subscribe(
            "", CTaskDetail::TYPE_ID, "", [life, strand](const IDataPtr& r) { postTaskPush(life, strand, r); });
        if (commands) m_subscriptions.push_back(commands);
        if (tasks) m_subscriptions.push_back(tasks);
    }
    YV_DBGLOGF(DBG_TASK_STATS, "==============================");
    YV_DBGLOGF(DBG_TASK_STATS, "%s", "");
}

void TaskStatistics::setStopProfitLoss(bool on) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_bStopProfitLoss = on;
}

bool TaskStatistics::stopProfitLoss() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_bStopProfitLoss;
}

void TaskStatistics::setCalcCmdInterval(int milliseconds) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A wait already running keeps its length: changed from 500 to 2000, the next tick still comes
    // after the old 500 and the one after it 2000 later.
    m_nCalcCmdInterval = milliseconds;
}

void TaskStatistics::setUserName(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_tableMutex);
    m_strUserName = name;
}

std::string TaskStatistics::userName() const {
    std::lock_guard<std::mutex> lock(m_tableMutex);
    // Returned by value, because a reference would be read after the lock is gone.
    return m_strUserName;
}

// The returned pointer keeps the record alive after the table lock is released, but does not
// protect its fields. Callers read the status atomically and lock the record for its message.
COrderCommandPtr TaskStatistics::commandOf(int commandId) const {
    std::lock_guard<std::mutex> lock(m_tableMutex);
    auto it = m_commands.find(commandId);
    return it == m_commands.end() ? COrderCommandPtr() : it->second;
}

// An unknown instruction counts as not stopped.
bool TaskStatistics::isCommandStopped(int commandId) const {
    COrderCommandPtr command = commandOf(commandId);
    return command && __atomic_load_n(&command->m_eStatus, __ATOMIC_SEQ_CST) == COMMAND_CANCELED;
}

// Example with three tasks: two completed and one above completed give true; three completed give
// false; a single one still below completed gives false whatever the others are.
bool TaskStatistics::isCommandHalting(int commandId) const {
    COrderCommandPtr command = commandOf(commandId);
    if (!command || __atomic_load_n(&command->m_eStatus, __ATOMIC_SEQ_CST) != COMMAND_RUNNING) return false;
    TaskMap tasks;
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        auto it = m_tasks.find(commandId);
        if (it == m_tasks.end()) return false;
        // Copied so that the statuses are read outside m_tableMutex, which must stay a leaf.
        tasks = it->second;
    }
    bool halting = false;
    for (const auto& entry : tasks) {
        if (!entry.second) continue;
        const int status = taskStatus(*entry.second);
        if (status < TASK_STATUS_COMPLETED) return false;
        if (status > TASK_STATUS_COMPLETED) halting = true;
    }
    return halting;
}

void TaskStatistics::updateCommandAndTryStopTask(const IDataPtr& record) { postCommandPush(m_life, m_strand, record); }

// Posts the pushed record itself, where postTaskPush posts a copy. The slot thus sees the
// instruction as it is when it runs, and m_commands shares the object with whoever pushed it.
void TaskStatistics::postCommandPush(const LifePtr& life, const StrandPtr& strand, const IDataPtr& record) {
    IDataPtr r = record;
    postGuarded(life, strand, [r](TaskStatistics& s) { s.slotUpdateCommand(r); });
}

// The table is updated first, so that a lookup made while the tasks are being stopped already
// finds this record.
void TaskStatistics::slotUpdateCommand(IDataPtr record) {
    updateCommand(record);
    tryStopCommandTask(record);
    tryUpdateStoplossStatus(record);
}

void TaskStatistics::updateCommand(const IDataPtr& record) {
    COrderCommandPtr command = boost::dynamic_pointer_cast<COrderCommand>(record);
    if (!command) return;
    // Formatted before m_tableMutex is taken, because commandText locks the record.
    YV_DBGLOGF(DBG_TASK_STATS, "UPDATECOMMAND : command = %s", commandText(command).c_str());
    std::lock_guard<std::mutex> lock(m_tableMutex);
    m_commands[command->m_nID] = command;
}

void TaskStatistics::updateTaskAndUpload(const IDataPtr& record) { postTaskPush(m_life, m_strand, record); }

void TaskStatistics::postTaskPush(const LifePtr& life, const StrandPtr& strand, const IDataPtr& record) {
    if (!record) return;
    // The three slots see the record as it was pushed.
    IDataPtr copy;
    {
        // Held during the copy so that a writer cannot change the record halfway through.
        IData::Lock lock(record);
        copy = record->copy();
    }
    postGuarded(life, strand, [copy](TaskStatistics& s) {
        // Must run before slotUpdateTask, which overwrites the cached status. The other way round
        // the cache would equal the new status in each case, and no tagged task would be uploaded.
        s.slotTestUploadTask(copy);
        s.slotUpdateTask(copy);
        s.slotRecalcCommand(copy);
    });
}

void TaskStatistics::slotTestUploadTask(IDataPtr record) {
    CTaskDetailPtr task = boost::dynamic_pointer_cast<CTaskDetail>(record);
    if (task && isTaskUpdated(task)) sigUploadTask(record);
}

// Compares the status and nothing else: a new message or volume under the same status counts as
// unchanged. A task without a tag has no key to look up and counts as changed. The cache is only
// read here; storeTask writes it.
bool TaskStatistics::isTaskUpdated(const CTaskDetailPtr& task) const {
    if (!task->m_zwTag) return true;
    const TaskKey key = taskKeyOf(*task);
    const int status = taskStatus(*task);
    int cached = 0;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        auto it = m_taskStatusCache.find(key);
        if (it != m_taskStatusCache.end()) {
            found = true;
            cached = it->second;
        }
    }
    if (!found) {
        YV_DBGLOG(DBG_TASK_UPLOAD, boost::format("task_upload : isTaskUpdated : task_id = %1% - %2%, status = %3%, "
                                                 "task is new, changed.") %
                                       key.first % key.second % status);
        return true;
    }
    if (cached == status) {
        YV_DBGLOG(DBG_TASK_UPLOAD,
                  boost::format("task_upload : isTaskUpdated : task_id = %1% - %2%, status = %3%, NOT changed.") %
                      key.first % key.second % status);
        return false;
    }
    YV_DBGLOG(DBG_TASK_UPLOAD, boost::format("task_upload : isTaskUpdated : task_id = %1% - %2%, old status = %3%, "
                                             "new status = %4%, changed.") %
                                   key.first % key.second % cached % status);
    return true;
}

void TaskStatistics::slotUpdateTask(IDataPtr record) {
    CTaskDetailPtr task = boost::dynamic_pointer_cast<CTaskDetail>(record);
    // storeTask and taskKeyOf read the tag unchecked, so records without one stop here.
    if (task && task->m_zwTag) storeTask(task);
}

void TaskStatistics::storeTask(const CTaskDetailPtr& task) {
    const TaskKey key = taskKeyOf(*task);
    const int commandId = task->m_zwTag->m_nCommandID;
    const int status = taskStatus(*task);
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        // Task 3 of group 7 under instruction 12 is stored at m_tasks[12][(7, 3)], and a later
        // record of it replaces the earlier one. The status goes in under the same lock, so the
        // table and the cache agree.
        m_tasks[commandId][key] = task;
        m_taskStatusCache[key] = status;
    }
    YV_DBGLOG(DBG_TASK_MAP, boost::format("m_tasks[%1%][%2% - %3%] = task (date %4%)") % commandId % key.first %
                                key.second % task->m_zwTag->m_strDate);
    YV_DBGLOG(DBG_TASK_UPLOAD, boost::format("task_upload : save task status to cache : task_id = %1% - %2%, "
                                             "status = %3%") %
                                   key.first % key.second % status);
}

// Only collects; the signal waits for the tick. If three tasks of one instruction bring the
// messages a, b and c between two ticks, the instruction gets c, with the flag of the task that
// wrote it.
void TaskStatistics::slotRecalcCommand(IDataPtr record) {
    CTaskDetailPtr task = boost::dynamic_pointer_cast<CTaskDetail>(record);
    if (!task || !task->m_zwTag) return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const int commandId = task->m_zwTag->m_nCommandID;
    m_recalcTasks[commandId][task->getKey()] = task;
    // Taken after m_mutex, as the lock order requires.
    IData::Lock recordLock(task);
    m_commandMessages[commandId] = std::make_pair(task->m_strMsg, taskStatus(*task) > TASK_STATUS_COMPLETED);
}

// Handles what slotRecalcCommand gathered since the last tick. A timer error returns before the
// re-arming, so the tick ends with it.
void TaskStatistics::onCalcCmdTimer(const boost::system::error_code& ec) {
    if (ec) {
        YV_LOG_ERROR(boost::format("[%1%] [%2%] %3%") % this % "zavodurez::TaskStatistics::onCalcCmdTimer" %
                     ec.message());
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& entry : m_recalcTasks) recalcCommandsInfo(entry.first, entry.second);
    // Both tables are emptied together under the lock that slotRecalcCommand takes, so no message
    // can slip in between the loop and the clearing and be lost.
    m_recalcTasks.clear();
    m_commandMessages.clear();
    // Armed after the work is done, so two ticks cannot overlap, and the real period is the
    // interval plus the time this call takes.
    if (!m_bShutDown) armCalcCmdTimer(m_nCalcCmdInterval);
}

// Writes the message into the shared instruction record. A message whose instruction is not known
// is dropped, since the tick clears the table afterwards.
void TaskStatistics::recalcCommandsInfo(int commandId, const TaskRecordMap& tasks) {
    (void)tasks;
    COrderCommandPtr command = commandOf(commandId);
    if (!command) return;
    auto message = m_commandMessages.find(commandId);
    if (message == m_commandMessages.end()) return;
    bool changed = false;
    {
        IData::Lock lock(command);
        if (command->m_strMsg != message->second.first) {
            command->m_strMsg = message->second.first;
            changed = true;
        }
    }
    // Emitted after the record's lock is released, so a receiver on another thread can read the
    // instruction. An unchanged text raises no signal.
    if (changed) sigCommandMessage(commandId, message->second.first, message->second.second);
}

// A completed instruction leaves its tasks alone; a status above completed stops them. It goes by
// the tasks stored so far, so init loads them before it calls this.
void TaskStatistics::tryStopCommandTask(const IDataPtr& record) {
    COrderCommandPtr command = boost::dynamic_pointer_cast<COrderCommand>(record);
    if (!command || __atomic_load_n(&command->m_eStatus, __ATOMIC_SEQ_CST) <= COMMAND_COMPLETED) return;
    TaskMap tasks;
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        auto it = m_tasks.find(command->m_nID);
        if (it == m_tasks.end()) return;
        // The loop works on a copy because stopTask calls userName, which locks m_tableMutex; that
        // mutex is not recursive and would block on itself.
        tasks = it->second;
    }
    for (const auto& entry : tasks) {
        const CTaskDetailPtr& task = entry.second;
        if (!task || !task->m_zwTag) continue;
        YV_DBGLOG(DBG_TASK_MAP, boost::format("m_tasks STOP TASK [%1%][%2% - %3%] (date %4%)") % command->m_nID %
                                    entry.first.first % entry.first.second % task->m_zwTag->m_strDate);
        std::string remark;
        {
            // The message is copied in a block of its own, so the instruction is unlocked before
            // stopTask reaches the task center.
            IData::Lock lock(command);
            remark = command->m_strMsg;
        }
        stopTask(task, remark);
    }
}

// The stored record only names the task; the live one is looked up in the task center, and if it
// is not there nothing is sent. The log call may precede the null check because taskText accepts
// null.
void TaskStatistics::stopTask(const CTaskDetailPtr& task, const std::string& remark) {
    YV_DBGLOGF(DBG_TASK_STATS, "STOPTASK : task = %s", taskText(task).c_str());
    if (!task || !task->m_zwTag) return;
    DealcorePtr core = Dealcore::instance();
    TaskCenterPtr center = core ? core->getTaskCenter() : TaskCenterPtr();
    TaskImpPtr running = center ? center->getTaskById(task->m_nGroupID, task->m_nTaskId) : TaskImpPtr();
    if (!running) return;
    const std::string user = userName();
    // The stop is queued before the drop on the task's strand, so a running basket task ends first.
    if (taskStatus(*task) <= TASK_STATUS_PAUSED) running->dispatch(makeOperation(TASK_OP_STOP, user, remark));
    // Does not depend on the status: a basket task already past paused gets no stop, but still
    // gets the drop.
    if (task->m_zwTag->m_eZwHedgeType == ZW_HEDGE_BASKET) running->dispatch(makeOperation(TASK_OP_DROP, user, remark));
}

}  // namespace zavodurez
