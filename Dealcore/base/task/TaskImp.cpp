/*
 * Carries a task from its stored record to its tear-down. load rebuilds the order map and settles
 * the status and traded counts, run, stop and resume steer the attached logic, and report sends a
 * copy of the record to the data centre. complete takes effect only once isCompleted agrees, and
 * then releases the logic and handlers. The mutex has to be recursive, because these methods call
 * each other while holding it.
 */
#include "Dealcore/base/task/TaskImp.h"

#include <boost/format.hpp>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/tasks/CTaskHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// load reopens an order by zeroing this time, after which stop and isCompleted treat it as
// unfinished.
bool orderFinished(const COrderInfo& order) { return isGreaterThan(order.m_dCompleteTime, 0.0); }

boost::shared_ptr<TaskCenter> coreTaskCenter() {
    DealcorePtr core = Dealcore::instance();
    return core ? core->getTaskCenter() : boost::shared_ptr<TaskCenter>();
}

}  // namespace

TaskImp::TaskImp(const TaskStrandPtr& strand, const CTaskDetailPtr& task)
    : BaseTask(strand, task), m_nOrderCount(0), m_nRequestCount(0), m_pauseGate(new OrderWaiter()), m_bTornDown(false) {}

TaskImp::~TaskImp() {}

boost::shared_ptr<TaskImp> TaskImp::self() { return boost::static_pointer_cast<TaskImp>(shared_from_this()); }

std::string TaskImp::getKey() { return m_taskDetail->getKey(); }

int TaskImp::businessNumOfOrders() const { return CTaskHelper::businessNum(*m_taskDetail); }

void TaskImp::load() {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    for (const COrderInfoPtr& order : m_taskDetail->m_orders)
        if (order && order->m_zwTag) m_orderMap.insert(std::make_pair(order->m_zwTag->getKey(), order));
    // A reloaded task stays running only with the server-run flag, the same pair tryRun checks.
    if (taskStatus(*m_taskDetail) == TASK_STATUS_RUNNING && !m_taskDetail->m_bRunOnServer)
        setTaskStatus(*m_taskDetail, TASK_STATUS_PAUSED);
    int traded = 0;
    for (const auto& entry : m_orderMap)
        if (entry.second->m_nBusinessNum > 0) traded += entry.second->m_nBusinessNum;
    // For example, orders adding up to 300 against a record of 200 reset each traded order, while
    // 200 against 200 changes nothing.
    if (traded != m_taskDetail->m_nBusinessNum) {
        // The record and its orders were not written together: the orders count as untraded
        // until their account's order details bring them up to date.
        for (const auto& entry : m_orderMap) {
            COrderInfo& order = *entry.second;
            if (order.m_nBusinessNum <= 0) continue;
            order.m_nBusinessNum = 0;
            order.m_nDealNum = 0;
            order.m_dDealAmount = 0.0;
            order.m_dCompleteTime = 0.0;
        }
    }
    report();
}

void TaskImp::save() {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    boost::shared_ptr<TaskCenter> center = coreTaskCenter();
    if (center) center->saveTask(self());
}

// Works on copies of the logic and gate, so complete can drop the members while they are still in
// use here. A logic that is not running is started; with a running one, or none, only the gate is
// notified. Called from tryRun or resume, the mutex stays held throughout.
void TaskImp::run() {
    BaseTaskLogicPtr logic;
    OrderWaiterPtr gate;
    {
        boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
        logic = m_taskLogicPtr;
        gate = m_pauseGate;
    }
    if (!logic) {
        if (gate) gate->notify();
        return;
    }
    YV_LOG_INFO(boost::format("%1% %2%") % logTag() % "[op] run.");
    if (!logic->isRunning())
        logic->run();
    else if (gate)
        gate->notify();
}

void TaskImp::stop() {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    YV_LOG_INFO(boost::format("%1% %2%") % logTag() % "[op] stop.");
    // Iterates over a copy, so a change to the record's order list during the loop cannot
    // invalidate it.
    const COrderInfoVec orders = m_taskDetail->m_orders;
    boost::shared_ptr<TaskImp> me = self();
    for (const COrderInfoPtr& order : orders) {
        if (!order || orderFinished(*order)) continue;
        cancel_async(order, [me, order](IDataPtr result, const utils::YVError& error) {
            me->onMyStopCancelCallback(order, result, error);
        });
    }
    if (m_taskLogicPtr) m_taskLogicPtr->stop();
}

void TaskImp::resume() {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    YV_LOG_INFO(boost::format("%1% %2%") % logTag() % "[op] resume.");
    const CZwOrderTagPtr& tag = m_taskDetail->m_zwTag;
    // A time-sliced task neither starts its logic nor wakes the gate here.
    if (tag && tag->m_eOrderType == ORDER_TYPE_TIME_SLICED) return;
    run();
}

void TaskImp::report() {
    IDataPtr copy;
    {
        // Count and copy are taken under both locks so that they belong together. Publishing
        // follows once they are released, though load still holds the task mutex at that point.
        boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
        IData::Lock recordLock(m_taskDetail);
        m_taskDetail->m_nBusinessNum = businessNumOfOrders();
        copy = m_taskDetail->copy();
    }
    DataCenterPtr dc = coreDataCenter();
    if (dc) dc->updateData("", copy);
}

void TaskImp::complete() {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    if (m_bTornDown || !isCompleted()) return;
    // Set before the signal, so a receiver that calls complete again returns at once.
    m_bTornDown = true;
    YV_LOG_INFO(boost::format("%1% %2%") % logTag() % "[op] complete.");
    m_priceWaiters.clear();
    m_cancelErrorSubs.clear();
    m_dealSubs.clear();
    // Receivers run with the task mutex held and still find the logic, handlers and gate in place.
    sigComplete(m_taskDetail);
    m_quoteRequests.clear();
    m_handlers.clear();
    // Breaks the ownership cycle made in setTaskLogic, whose slots hold the task while the task
    // holds the logic.
    m_taskLogicPtr.reset();
    m_pauseGate.reset();
}

void TaskImp::tryRun() {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    if (taskStatus(*m_taskDetail) == TASK_STATUS_RUNNING && m_taskDetail->m_bRunOnServer) run();
}

bool TaskImp::isWaitingRun() {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    return taskStatus(*m_taskDetail) == TASK_STATUS_RUNNING && (!m_taskLogicPtr || !m_taskLogicPtr->isRunning());
}

void TaskImp::setTaskLogic(const BaseTaskLogicPtr& logic) {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    m_taskLogicPtr = logic;
    if (!logic) return;
    // The slots own the task strongly, so it lives as long as they stay connected.
    boost::shared_ptr<TaskImp> me = self();
    logic->sigOrder.connect([me](COrderInfoPtr order) { me->order(order); });
    logic->sigLogicComplete.connect([me](bool exception, std::string text) { me->setCompleted(exception, text); });
}

BaseTaskLogicPtr TaskImp::getTaskLogic() const {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    return m_taskLogicPtr;
}

bool TaskImp::isCompleted() {
    const int status = taskStatus(*m_taskDetail);
    if (status != TASK_STATUS_COMPLETED && status != TASK_STATUS_STOPPED && status != TASK_STATUS_EXCEPTION_STOPPED &&
        status != TASK_STATUS_DROPPED)
        return false;
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    for (const COrderInfoPtr& order : m_taskDetail->m_orders) {
        if (!order) continue;
        // An order with 500 traded and 300 dealt holds completion back until the other 200 are
        // counted; a record without orders passes on its status alone.
        if (!orderFinished(*order) || order->m_nDealNum < order->m_nBusinessNum) return false;
    }
    return true;
}

bool TaskImp::isSelfAccount(CAccountInfoPtr account) {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    if (!account || m_orderMap.empty()) return false;
    const COrderInfoPtr& first = m_orderMap.begin()->second;
    return first && first->m_accountInfo && genAccountKey(first->m_accountInfo) == genAccountKey(account);
}

size_t TaskImp::orderSubscriptionCount(const std::string& accountKey) const {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    // Each map holds a key at most once, so the sum runs from 0 to 4.
    return m_orderSubs.count(accountKey) + m_orderErrorSubs.count(accountKey) + m_cancelErrorSubs.count(accountKey) +
           m_dealSubs.count(accountKey);
}

size_t TaskImp::orderMapSize() const {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    return m_orderMap.size();
}

size_t TaskImp::priceWaiterCount() const {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    return m_priceWaiters.size();
}

OrderWaiterPtr TaskImp::pauseGate() const {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    // Empty once complete has run; the returned copy keeps the gate alive for a caller still
    // waiting on it.
    return m_pauseGate;
}

}  // namespace zavodurez
