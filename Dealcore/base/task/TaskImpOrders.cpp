// The task's order, cancel, quote and subscription operations and the status operations that
// its logic and its record handlers use.
// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include <boost/asio/post.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/CTaskHelper.h"
#include "Dealcore/base/task/TaskImp.h"
#include "recstore/records/CCancelError.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderError.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// A script's order waits this long at most on the pause gate.
const int kPauseWaitMs = 24 * 60 * 60 * 1000;

}  // namespace

int TaskImp::order(COrderInfoPtr order) {
    OrderWaiterPtr gate = pauseGate();
    if (gate && taskStatus(*m_taskDetail) == TASK_STATUS_PAUSED) {
        CTaskDetailPtr task = m_taskDetail;
        gate->waitWhile(kPauseWaitMs, [task]() { return taskStatus(*task) == TASK_STATUS_PAUSED; });
    }
    // Placing through the gateway is not built yet: nothing is sent.
    YV_LOG_ERROR(boost::format("%1% order: placing orders is not available") % logTag());
    (void)order;
    return -1;
}

void TaskImp::order_async(COrderInfoPtr order, const ResultCallback& callback) {
    (void)order;
    if (callback) callback(IDataPtr(), utils::YVError(-1, "placing orders is not available"));
}

void TaskImp::cancel_async(COrderInfoPtr order, const ResultCallback& callback) {
    (void)order;
    if (callback) callback(IDataPtr(), utils::YVError(-1, "cancelling orders is not available"));
}

void TaskImp::onMyStopCancelCallback(COrderInfoPtr order, IDataPtr result, const utils::YVError& error) {
    (void)order;
    (void)result;
    (void)error;
}

void TaskImp::postToStrand(void (TaskImp::*handler)(const IDataPtr&), const IDataPtr& data) {
    boost::shared_ptr<TaskImp> me = self();
    boost::asio::post(*m_strand, [me, handler, data]() { ((*me).*handler)(data); });
}

void TaskImp::subscribe(COrderInfoPtr order, int requestId) {
    (void)requestId;
    if (!order || !order->m_zwTag) return;
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    m_orderMap[order->m_zwTag->getKey()] = order;
    if (!order->m_accountInfo) return;
    DataCenterPtr dc = coreDataCenter();
    if (!dc) return;
    const std::string accountKey = genAccountKey(order->m_accountInfo);
    boost::weak_ptr<TaskImp> weak = self();
    struct Kind {
        SubscriptionMap* subs;
        int typeId;
        void (TaskImp::*handler)(const IDataPtr&);
    };
    const Kind kinds[] = {{&m_orderSubs, COrderDetail::TYPE_ID, &TaskImp::onOrder},
                          {&m_orderErrorSubs, COrderError::TYPE_ID, &TaskImp::onOrderError},
                          {&m_cancelErrorSubs, CCancelError::TYPE_ID, &TaskImp::onCancelError},
                          {&m_dealSubs, CDealDetail::TYPE_ID, &TaskImp::onDeal}};
    for (const Kind& kind : kinds) {
        if (kind.subs->count(accountKey)) continue;
        void (TaskImp::*handler)(const IDataPtr&) = kind.handler;
        // Weak: the handle lives in the task, so the callback must not keep the task alive.
        SubRequestPtr handle = dc->subscribe(accountKey, kind.typeId, "", [weak, handler](const IDataPtr& data) {
            boost::shared_ptr<TaskImp> me = weak.lock();
            if (me) me->postToStrand(handler, data);
        });
        if (handle) (*kind.subs)[accountKey] = handle;
    }
}

void TaskImp::subscribe(int typeId, const RecordHandler& handler) {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    m_handlers[typeId].push_back(handler);
}

void TaskImp::pushData(IDataPtr data) {
    if (!data) return;
    std::vector<RecordHandler> handlers;
    {
        boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
        auto it = m_handlers.find(data->getBaseId());
        if (it != m_handlers.end()) handlers = it->second;
    }
    for (const RecordHandler& handler : handlers) handler(data);
}

void TaskImp::subscribePrice(int platformId, const std::string& market, const std::string& code) {
    (void)platformId;
    (void)market;
    (void)code;
}

void TaskImp::doOrderSuccess(COrderInfoPtr order, int requestId) {
    (void)order;
    (void)requestId;
}

boost::shared_ptr<CPriceData> TaskImp::getPrice(int platformId, std::string market, std::string code,
                                                int milliseconds) {
    (void)milliseconds;
    DataCenterPtr dc = coreDataCenter();
    return dc ? dc->getPrice(platformId, market, code) : boost::shared_ptr<CPriceData>();
}

void TaskImp::setWaiterComplete(int64_t requestId) {
    OrderWaiterPtr waiter;
    {
        boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
        auto it = m_priceWaiters.find(requestId);
        if (it != m_priceWaiters.end()) waiter = it->second;
    }
    if (waiter) waiter->notify();
}

void TaskImp::onOrder(const IDataPtr& data) { pushData(data); }

void TaskImp::onOrderError(const IDataPtr& data) { pushData(data); }

void TaskImp::onCancelError(const IDataPtr& data) { pushData(data); }

void TaskImp::onDeal(const IDataPtr& data) {
    pushData(data);
    complete();
}

void TaskImp::setCompleted(bool exception, std::string text) {
    boost::shared_ptr<CTaskOpRecord> op = boost::make_shared<CTaskOpRecord>();
    if (text.empty()) {
        if (CTaskHelper::runningOrder(*m_taskDetail) != 0 || taskStatus(*m_taskDetail) >= TASK_STATUS_COMPLETED) return;
        op->m_eOperation = TASK_OP_COMPLETE;
    } else {
        op->m_eOperation = exception ? TASK_OP_EXCEPTION_STOP : TASK_OP_STOP;
        op->m_strRemark = text;
    }
    op->m_strOperator = SYSTEM_OPERATOR;
    op->m_nTime = taskNowSeconds();
    dispatch(op);
}

void TaskImp::reportRunningStatus(std::string text) {
    if (taskStatus(*m_taskDetail) != TASK_STATUS_RUNNING) return;
    {
        IData::Lock lock(m_taskDetail);
        m_taskDetail->m_strMsg = text;
    }
    report();
}

void TaskImp::doDispatchTaskInfo(ETaskStatus status, std::string text) {
    setTaskStatus(*m_taskDetail, status);
    {
        IData::Lock lock(m_taskDetail);
        m_taskDetail->m_strMsg = text;
    }
    report();
    if (status >= TASK_STATUS_COMPLETED) complete();
}

}  // namespace zavodurez
