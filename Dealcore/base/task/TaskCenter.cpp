// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include "Dealcore/base/task/TaskCenter.h"

#include <stdexcept>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/scriptbridge/LuaTaskLogic.h"
#include "Dealcore/base/task/TaskHandles.h"
#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/TaskStatistics.h"
#include "Dealcore/base/task/TaskThreadManager.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "Dealcore/base/task/trade/TradeLogics.h"
#include "Dealcore/DebugCategories.h"
#include "recstore/RecordConstants.h"
#include "recstore/records/CCodeOrderParam.h"
#include "toolbox/Clock.h"
#include "toolbox/Configuration.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StrandTimer.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {

namespace {

const char* const kAppSection = "app";
// 1 switches the stop-profit and stop-loss watch of the statistics the centre starts on.
const char* const kStopProfitLossKey = "stop_profit_loss";

// Both fields must say basket; one alone leaves the order to be treated as a single one.
bool isBasket(const CZwOrderTag& tag) {
    return tag.m_eTraderType == TRADER_TYPE_BASKET && tag.m_eZwHedgeType == ZW_HEDGE_BASKET;
}

// Step A: a built-in trade for a task run on the server.
CTradePtr serverTrade(const CZwOrderTag& tag) {
    // An empty result means that no trade fits the tag, and createTaskLogic then sets none from
    // here. On the built-in platform a basket of any order type but ordinary gets the algorithm
    // trade, while a single order must be exactly ordinary or algorithm.
    const bool basket = isBasket(tag);
    if (tag.m_eTradePlatform == TRADE_PLATFORM_BUILTIN) {
        if (basket)
            return tag.m_eOrderType == ORDER_TYPE_ORDINARY ? CTradePtr(new CBatchOrdinaryTrade())
                                                           : CTradePtr(new CBatchAlgorithmTrade());
        if (tag.m_eOrderType == ORDER_TYPE_ORDINARY) return CTradePtr(new COrdinaryTrade());
        if (tag.m_eOrderType == ORDER_TYPE_ALGORITHM) return CTradePtr(new CAlgorithmTrade());
        return CTradePtr();
    }
    if (tag.m_eTradePlatform == TRADE_PLATFORM_SCRIPT)
        return basket ? CTradePtr(new CWbrnBatchTrade()) : CTradePtr(new CWbrnOrdinaryTrade());
    return CTradePtr();
}

// Whether a line of the basket's parameters carries a market-if-touched trigger.
bool basketHasTrigger(const bson::BSONObj& params) {
    // The lines are found at m_param.m_params. A missing field comes back as an element of another
    // type, so absent and malformed parameters both end as "no trigger".
    bson::BSONElement param = params.getField("m_param");
    if (param.type() != bson::Object) return false;
    bson::BSONElement lines = param.Obj().getField("m_params");
    if (lines.type() != bson::Array) return false;
    bson::BSONObjIterator it(lines.Obj());
    while (it.more()) {
        bson::BSONElement line = it.next();
        if (line.type() != bson::Object) continue;
        // Made anew for each line, so a field missing in one line cannot keep the value of the
        // line before.
        CCodeOrderParam order;
        order.bsonValueFromObj(line.Obj());
        if (order.m_eMITType != 0) return true;
    }
    return false;
}

// A script name stays inside the installation: relative, without a ".." part.
bool isSafeScriptName(const std::string& script) {
    if (!script.empty() && script[0] == '/') return false;
    size_t start = 0;
    // Splits at both kinds of slash and compares whole parts: "rules/../x" is refused for its
    // middle part, while "a..b" passes. Running up to and including size() covers an empty last
    // part, and an empty name is accepted.
    while (start <= script.size()) {
        size_t end = script.find_first_of("/\\", start);
        if (end == std::string::npos) end = script.size();
        if (script.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

// Every task and logic made here gets this one strand, so the operations of all tasks run one at a
// time.
TaskCenter::TaskCenter()
    : m_nTaskId(0), m_bCheckExchange(false), m_strand(net::RPCEngine::instance()->getDisPatcherStrand()) {}

TaskCenter::~TaskCenter() { stopServices(); }

void TaskCenter::startStatistics() {
    // A host's own statistics (the client library's) are started by the host.
    if (TaskStatistics::instance()) return;
    TaskStatistics* made = new TaskStatistics();
    TaskStatistics::initInstance(made);
    // Another instance may have been installed since the check above. This one is then deleted and
    // the ownership flag stays false, so stopServices will not release statistics that the centre
    // did not start.
    if (TaskStatistics::instance() != made) {
        delete made;
        return;
    }
    m_ownsStatistics.store(true);
    boost::shared_ptr<utils::Configuration> config = net::RPCEngine::instance()->config();
    const bool stops = config && config->readInt(kAppSection, kStopProfitLossKey, 0) != 0;
    // Set before init, so the choice is in place when the statistics start. Without a
    // configuration the watch is off.
    made->setStopProfitLoss(stops);
    made->init();
    if (DataCenterPtr dc = coreDataCenter())
        for (const boost::shared_ptr<CAccountData>& store : dc->getAccounts()) {
            const CAccountInfoPtr account = store ? store->getAccountInfo() : CAccountInfoPtr();
            // Only futures accounts are handed to the statistics.
            if (account && account->m_nBrokerType == BROKER_TYPE_FUTURE) made->initAccount(account);
        }
    YV_LOG_INFO(boost::format("TaskCenter: task statistics started, stop-profit and stop-loss %1%") %
                (stops ? "on" : "off"));
}

void TaskCenter::stopServices() {
    stopFlushing();
    // exchange reads and clears the flag in one step, so the statistics are released at most once
    // per start, also when the destructor comes after an explicit call.
    if (m_ownsStatistics.exchange(false)) TaskStatistics::release();
    boost::shared_ptr<TaskThreadManager> manager;
    {
        std::lock_guard<std::recursive_mutex> lock(m_taskMutex);
        // From here on getThreadManager returns an empty pointer and addRunnable answers -1, so no
        // new work reaches the manager being shut down.
        manager.swap(m_threadManager);
    }
    // Joined here, outside the task-list lock: a finishing body may still reach the centre.
    manager.reset();
}

// Checks the input, builds the record, links task and logic, then lists and saves the task. It
// does not run it: the task stays in TASK_STATUS_0 until an operation is dispatched. A missing tag
// or a refused script name gives an empty pointer and uses up no id.
boost::shared_ptr<TaskImp> TaskCenter::createTask(const std::string& script, const CZwOrderTagPtr& tag,
                                                  const bson::BSONObj& params, bool runOnServer,
                                                  ESCRIPT_RUN_TYPE runType) {
    (void)runType;  // every created task is a callback task
    if (!tag) {
        YV_LOG_ERROR(boost::format("createTask: no order tag, task of script \"%1%\" not created") % script);
        return boost::shared_ptr<TaskImp>();
    }
    if (!isSafeScriptName(script)) {
        YV_LOG_ERROR(boost::format("createTask: script name \"%1%\" refused (absolute or with \"..\")") % script);
        return boost::shared_ptr<TaskImp>();
    }
    CTaskDetailPtr record = boost::make_shared<CTaskDetail>();
    {
        // The lock is held just long enough to take an id: after 41 the next task gets 42, and two
        // threads cannot get the same one. The rest of the record is private to this call until it
        // is listed.
        std::lock_guard<std::recursive_mutex> lock(m_taskMutex);
        record->m_nTaskId = ++m_nTaskId;
    }
    setTaskStatus(*record, TASK_STATUS_0);
    record->m_nBusinessNum = 0;
    record->m_nCreateTime = taskNowSeconds();
    record->m_strScript = script;
    record->m_bsonParams = params.getOwned();
    // The record gets its own copy, so writing the task id into it leaves the caller's tag as it
    // was.
    record->m_zwTag = boost::dynamic_pointer_cast<CZwOrderTag>(tag->copy());
    if (record->m_zwTag) record->m_zwTag->m_nTaskId = record->m_nTaskId;
    record->m_bRunOnServer = runOnServer;
    record->m_nGroupID = tag->m_nGroupID;
    record->m_eRunType = SCRIPT_RUN_CALLBACK;

    boost::shared_ptr<TaskImp> task = boost::make_shared<TaskImp>(m_strand, record);
    boost::shared_ptr<BaseTaskLogic> logic = createTaskLogic(SCRIPT_RUN_CALLBACK, m_strand, record);
    if (!logic) throw std::runtime_error((boost::format("task run type is not support %1%") % record->m_eRunType).str());
    task->setTaskLogic(logic);
    // The link back needs the finished shared_ptr, so it is set here and not in a constructor. It
    // has to be in place before the logic reports, since report does nothing without it.
    logic->setTaskImp(task);
    std::lock_guard<std::recursive_mutex> lock(m_taskMutex);
    // Listing and both save calls share one hold of the lock, so a thread that looks the task up
    // cannot get it before those calls have returned.
    appendTaskLocked(task);
    save();
    saveTask(task);
    return task;
}

// Returns an empty pointer for an unknown run type; createTask turns that into an exception,
// loadByTasks skips the record. A worker logic gets script and parameters but no trade.
boost::shared_ptr<BaseTaskLogic> TaskCenter::createTaskLogic(const ESCRIPT_RUN_TYPE& runType, const StrandPtr& strand,
                                                             const CTaskDetailPtr& task) {
    if (runType == SCRIPT_RUN_WORKER) {
        boost::shared_ptr<LuaTaskLogic> logic = boost::make_shared<LuaTaskLogic>(strand, task);
        logic->setParam(task->m_bsonParams, "");
        logic->setLuaScript(task->m_strScript);
        return logic;
    }
    if (runType != SCRIPT_RUN_CALLBACK) return boost::shared_ptr<BaseTaskLogic>();
    boost::shared_ptr<LuaCallbackTaskLogic> logic = boost::make_shared<LuaCallbackTaskLogic>(strand, task);
    const CZwOrderTagPtr& tag = task->m_zwTag;
    if (tag) {
        // A task run elsewhere gets no trade from this step. The choices below apply to both kinds
        // of task and replace a trade set here.
        if (task->m_bRunOnServer) {
            CTradePtr trade = serverTrade(*tag);
            if (trade) logic->setTrade(trade);
        }
        if (tag->m_eTradePlatform == TRADE_PLATFORM_TIME_SLICED) {
            // A time-sliced tag always ends with this trade, wherever the task runs.
            logic->setTrade(CTradePtr(new CTimeIntervalAlgorithmTrade()));
        } else if (isBasket(*tag) && tag->m_eTradePlatform == TRADE_PLATFORM_BUILTIN &&
                   basketHasTrigger(task->m_bsonParams)) {
            // A trigger on one line is enough to give the basket a built-in trade here: an
            // ordinary basket not run on the server gets CBatchOrdinaryTrade, and without a
            // trigger it would have none.
            logic->setTrade(tag->m_eOrderType == ORDER_TYPE_ORDINARY ? CTradePtr(new CBatchOrdinaryTrade())
                                                                     : CTradePtr(new CBatchAlgorithmTrade()));
        }
    }
    logic->setParam(task->m_bsonParams, "");
    logic->setLuaScript(task->m_strScript);
    return logic;
}

// Replaces the whole task list with the stored records. The thread manager is made before the lock
// is taken; the list, the index and the timers are then set up under a single hold, so other
// threads see either the old list or the complete new one.
void TaskCenter::loadByTasks(const std::vector<CTaskDetailPtr>& tasks, const std::vector<IDataPtr>& orders) {
    CCommonTradeFunc::initErrors();
    YV_DBGLOGF(DBG_TASK_LOAD, "Task center load : 1.");
    boost::shared_ptr<utils::Configuration> config = net::RPCEngine::instance()->config();
    boost::shared_ptr<TaskThreadManager> manager;
    if (config) {
        manager = TaskThreadManager::createFromConfig(*config);
    } else {
        manager = boost::make_shared<TaskThreadManager>(TaskThreadManager::kDefaultMaxRunning,
                                                        TaskThreadManager::kDefaultMinThreads);
        manager->init();
    }

    {
        std::lock_guard<std::recursive_mutex> lock(m_taskMutex);
        m_threadManager = manager;
        clearTasksLocked();
        YV_DBGLOGF(DBG_TASK_LOAD, "Task center load : 2.");
        DataCenterPtr dc = coreDataCenter();
        const std::string day = dc ? dc->getMaxTradeDay() : std::string();
        m_tasks.reserve(tasks.size());
        for (const CTaskDetailPtr& record : tasks) {
            if (!record) continue;
            // A record is left out only when both days are known and differ: with "20240105" as
            // the current day, "20240104" is skipped, while a record without a tag or date is
            // loaded.
            if (record->m_zwTag && !day.empty() && !record->m_zwTag->m_strDate.empty() &&
                record->m_zwTag->m_strDate != day)
                continue;
            if (record->m_nTaskId == INVALID_INT) continue;
            if (!isSafeScriptName(record->m_strScript)) {
                YV_LOG_ERROR(boost::format("loadByTasks: task %1% skipped, script name \"%2%\" refused") %
                             record->m_nTaskId % record->m_strScript);
                continue;
            }
            // Only a known run type is turned into the enumeration; others make no logic.
            const int runType = record->m_eRunType;
            boost::shared_ptr<BaseTaskLogic> logic =
                runType == SCRIPT_RUN_WORKER || runType == SCRIPT_RUN_CALLBACK
                    ? createTaskLogic(static_cast<ESCRIPT_RUN_TYPE>(runType), m_strand, record)
                    : boost::shared_ptr<BaseTaskLogic>();
            if (!logic) {
                // A task this service cannot run must not stop it from starting: it is left as
                // stored (a later version may run it) and its id stays taken.
                YV_LOG_ERROR(boost::format("loadByTasks: task %1% skipped, task run type is not support %2%") %
                             record->m_nTaskId % record->m_eRunType);
                m_unloadedTaskIds.push_back(record->m_nTaskId);
                if (record->m_nTaskId > m_nTaskId) m_nTaskId = record->m_nTaskId;
                continue;
            }
            const int status = taskStatus(*record);
            // The comparison relies on the numeric order of the statuses: everything below
            // TASK_STATUS_COMPLETED, and stopped tasks as well, get their orders back. Renumbering
            // the enumeration would change which tasks do.
            if (status < TASK_STATUS_COMPLETED || status == TASK_STATUS_STOPPED) readOrdersBack(record, orders);
            boost::shared_ptr<TaskImp> task = boost::make_shared<TaskImp>(m_strand, record);
            task->setTaskLogic(logic);
            logic->setTaskImp(task);
            appendTaskLocked(task);
            // Comes last, when the task has its logic and can already be found by its id.
            task->load();
            // Keeps the highest id seen: starting from 0, records 7, 12 and 9 leave 12, and the
            // next created task gets 13.
            if (record->m_nTaskId > m_nTaskId) m_nTaskId = record->m_nTaskId;
        }
        armTaskTimer();
        armOrderTimer();
    }
}

// The caller holds m_taskMutex. The index stores the size before the push, which is the position
// the task is about to take, so add has to come first. Removing a task from the middle of the list
// would make the later positions wrong.
void TaskCenter::appendTaskLocked(const boost::shared_ptr<TaskImp>& task) {
    const CTaskDetailPtr& record = task->getTaskDetail();
    m_taskIds.add(record->m_nTaskId, record->m_nGroupID, static_cast<uint32_t>(m_tasks.size()));
    m_tasks.push_back(makeTaskHandle(task));
}

// List and index go together, or a lookup would read a position that no longer exists. The id
// counter is left alone, so later tasks do not reuse the ids of cleared ones.
void TaskCenter::clearTasksLocked() {
    m_tasks.clear();
    m_taskIds.clear();
    m_unloadedTaskIds.clear();
}

std::vector<boost::shared_ptr<TaskImp> > TaskCenter::getTasks() const {
    std::lock_guard<std::recursive_mutex> lock(m_taskMutex);
    // A copy: the caller can walk it without the lock and keeps its tasks alive, but does not see
    // later additions.
    return m_tasks;
}

boost::shared_ptr<TaskImp> TaskCenter::getTaskById(int64_t taskId) const {
    std::lock_guard<std::recursive_mutex> lock(m_taskMutex);
    const uint32_t position = m_taskIds.find(taskId);
    return position == TaskIdIndex::npos ? boost::shared_ptr<TaskImp>() : m_tasks[position];
}

boost::shared_ptr<TaskImp> TaskCenter::getTaskById(int64_t groupId, int64_t taskId) const {
    std::lock_guard<std::recursive_mutex> lock(m_taskMutex);
    const uint32_t position = m_taskIds.find(groupId, taskId);
    return position == TaskIdIndex::npos ? boost::shared_ptr<TaskImp>() : m_tasks[position];
}

void TaskCenter::removeAll() {
    std::lock_guard<std::recursive_mutex> lock(m_taskMutex);
    const int now = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(utils::currentSeconds())));
    for (const boost::shared_ptr<TaskImp>& task : m_tasks) {
        boost::shared_ptr<CTaskOpRecord> op = boost::make_shared<CTaskOpRecord>();
        op->m_eOperation = TASK_OP_EXCEPTION_STOP;
        op->m_nTime = now;
        op->m_strOperator = SYSTEM_OPERATOR;
        op->m_strRemark = "交易日切换";
        // BaseTask::dispatch only posts, so no transition runs under this lock, and the posted
        // handler keeps its task alive after the list is cleared. Tasks that have already ended
        // refuse the operation; for the others the remark becomes the status message.
        task->dispatch(op);
    }
    clearTasksLocked();
}

// A task that has the running status but still waits for its run is not counted.
int TaskCenter::getRunningTaskNum() {
    std::lock_guard<std::recursive_mutex> lock(m_taskMutex);
    int running = 0;
    for (const boost::shared_ptr<TaskImp>& task : m_tasks)
        if (taskStatus(*task->getTaskDetail()) == TASK_STATUS_RUNNING && !task->isWaitingRun()) ++running;
    return running;
}

int TaskCenter::lastTaskId() const {
    std::lock_guard<std::recursive_mutex> lock(m_taskMutex);
    return m_nTaskId;
}

boost::shared_ptr<TaskThreadManager> TaskCenter::getThreadManager() const {
    std::lock_guard<std::recursive_mutex> lock(m_taskMutex);
    return m_threadManager;
}

int TaskCenter::addRunnable(const boost::function<void()>& run, const boost::function<void(std::string)>& notify,
                            bool& started) {
    // Works on its own copy of the pointer, outside the lock: the manager lives through the call
    // even if stopServices drops it meanwhile, and a started body can use the centre. With no
    // manager the result is -1 and started keeps the caller's value.
    boost::shared_ptr<TaskThreadManager> manager = getThreadManager();
    return manager ? manager->addRunnable(run, notify, started) : -1;
}

void TaskCenter::removeRunnable(int id) {
    boost::shared_ptr<TaskThreadManager> manager = getThreadManager();
    // Does nothing before a manager exists or after the services were stopped.
    if (manager) manager->removeRunnable(id);
}

}  // namespace zavodurez
