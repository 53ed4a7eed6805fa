// What the rest of the system sees of a task: its record's status, message, traded volume and
// parameter information, published to the store of the empty account key; and the request
// with which a logic ends its task.
// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include <boost/make_shared.hpp>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/tasks/CTaskHelper.h"
#include "Dealcore/base/task/TaskImp.h"

namespace zavodurez {

void TaskImp::publishRecord() {
    DataCenterPtr dc = coreDataCenter();
    if (dc) dc->updateData("", m_taskDetail);
}

void TaskImp::reportRunningStatus(std::string text) {
    if (taskStatus(*m_taskDetail) != TASK_STATUS_RUNNING) return;
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    {
        IData::Lock recordLock(m_taskDetail);
        m_taskDetail->m_nBusinessNum = businessNumOfOrders();
        m_taskDetail->m_strMsg = text;
    }
    publishRecord();
}

void TaskImp::reportComposeRunningStatus() {
    if (taskStatus(*m_taskDetail) != TASK_STATUS_RUNNING) return;
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    {
        IData::Lock recordLock(m_taskDetail);
        m_taskDetail->m_nBusinessNum = businessNumOfOrders();
    }
    publishRecord();
}

void TaskImp::appendParamInfo(std::string text, std::string key) {
    IData::Lock recordLock(m_taskDetail);
    m_taskDetail->m_paramInfo[key] = text;
}

void TaskImp::reportWaitingRun() {
    {
        IData::Lock recordLock(m_taskDetail);
        m_taskDetail->m_strMsg = "执行线程数目已超上限, 任务等待执行";
    }
    report();
}

void TaskImp::doDispatchTaskInfo(ETaskStatus status, std::string text) {
    if (status != TASK_STATUS_0) setTaskStatus(*m_taskDetail, status);
    {
        IData::Lock recordLock(m_taskDetail);
        m_taskDetail->m_strMsg = text;
        m_taskDetail->m_nBusinessNum = businessNumOfOrders();
    }
    publishRecord();
    if (taskStatus(*m_taskDetail) >= TASK_STATUS_COMPLETED) complete();
}

void TaskImp::setCompleted(bool exception, std::string text) {
    boost::shared_ptr<CTaskOpRecord> op = boost::make_shared<CTaskOpRecord>();
    if (text.empty()) {
        if (CTaskHelper::runningOrder(*m_taskDetail) != 0 || taskStatus(*m_taskDetail) >= TASK_STATUS_COMPLETED) return;
        op->m_eOperation = TASK_OP_COMPLETE;
    } else {
        op->m_eOperation = exception ? TASK_OP_EXCEPTION_STOP : TASK_OP_STOP;
    }
    op->m_strRemark = text;
    op->m_strOperator = SYSTEM_OPERATOR;
    op->m_nTime = taskNowSeconds();
    dispatch(op);
}

COrderInfoVec TaskImp::getOrders() const {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    return m_taskDetail->m_orders;
}

void TaskImp::readOrder(const COrderInfoPtr& order, const std::function<void(const COrderInfoPtr&)>& read) const {
    if (!order) return;
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    read(order);
}

bool TaskImp::isPaused() const { return taskStatus(*m_taskDetail) == TASK_STATUS_PAUSED; }

bool TaskImp::isCompleteOrCancel() const { return taskStatus(*m_taskDetail) > TASK_STATUS_PAUSED; }

bool TaskImp::isFinished() const { return taskStatus(*m_taskDetail) >= TASK_STATUS_COMPLETED; }

}  // namespace zavodurez
