// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include "Dealcore/base/task/BaseTask.h"

#include <boost/asio/post.hpp>
#include <boost/format.hpp>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/helpers/tasks/CTaskHelper.h"
#include "toolbox/Clock.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Completion has no text here because doDispatch writes that message itself. An unknown code gives
// an empty string, not null, so the result can always build a std::string.
const char* operationText(int code) {
    switch (code) {
        case TASK_OP_RUN: return "运行任务";
        case TASK_OP_STOP: return "终止任务";
        case TASK_OP_EXCEPTION_STOP: return "异常终止任务";
        case TASK_OP_PAUSE: return "暂停任务";
        case TASK_OP_RESUME: return "恢复任务";
        case TASK_OP_DROP: return "放弃任务";
        default: return "";
    }
}

// The final statuses, from which doComplete refuses to move. This is not the exact opposite of
// isStartable: a status in neither list can be completed but not run or stopped.
bool isEnded(int status) {
    return status == TASK_STATUS_COMPLETED || status == TASK_STATUS_STOPPED ||
           status == TASK_STATUS_EXCEPTION_STOPPED || status == TASK_STATUS_DROPPED;
}

// Statuses from which run, stop and exception stop are accepted.
bool isStartable(int status) {
    return status == TASK_STATUS_0 || status == TASK_STATUS_1 || status == TASK_STATUS_RUNNING ||
           status == TASK_STATUS_PAUSED;
}

}  // namespace

// The builtin makes the access atomic on the record's ordinary field, so every reader and writer
// that shares it across threads has to go through this pair.
int taskStatus(const CTaskDetail& task) { return __atomic_load_n(&task.m_eStatus, __ATOMIC_SEQ_CST); }

void setTaskStatus(CTaskDetail& task, int status) { __atomic_store_n(&task.m_eStatus, status, __ATOMIC_SEQ_CST); }

int taskNowSeconds() {
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    const int64_t now = gateway ? gateway->getCurrentTime() : utils::currentSeconds();
    // The unsigned steps keep the low 32 bits: 4294967301 becomes 5, and a value from 2147483648
    // on turns negative.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(now)));
}

BaseTask::BaseTask(const TaskStrandPtr& strand, const CTaskDetailPtr& task) : m_strand(strand), m_taskDetail(task) {}

BaseTask::~BaseTask() {}

// shared_from_this needs a task already owned by a shared_ptr, so this cannot be called from a
// constructor. The handler holds that pointer and keeps the task alive until the operation has
// run, even if its owner lets go of it first.
void BaseTask::dispatch(boost::shared_ptr<CTaskOpRecord> op) {
    boost::shared_ptr<BaseTask> self = shared_from_this();
    boost::asio::post(*m_strand, [self, op]() { self->doDispatch(op); });
}

void BaseTask::dispatchTaskInfo(ETaskStatus status, std::string text) {
    boost::shared_ptr<BaseTask> self = shared_from_this();
    boost::asio::post(*m_strand, [self, status, text]() { self->doDispatchTaskInfo(status, text); });
}

std::string BaseTask::logTag() const { return CTaskHelper::logTag(m_taskDetail); }

// The do... method changes the status and calls the hook (run, stop and so on) first; message and
// history follow. A hook therefore still sees the old message and a history without this
// operation.
void BaseTask::doDispatch(boost::shared_ptr<CTaskOpRecord> op) {
    if (!op) return;
    const int code = op->m_eOperation;
    bool accepted = false;
    switch (code) {
        case TASK_OP_RUN: accepted = doRun(); break;
        case TASK_OP_STOP: accepted = doStop(); break;
        case TASK_OP_EXCEPTION_STOP: accepted = doExceptionStop(); break;
        case TASK_OP_PAUSE: accepted = doPause(); break;
        case TASK_OP_RESUME: accepted = doResume(); break;
        case TASK_OP_DROP: accepted = doDrop(); break;
        case TASK_OP_COMPLETE: accepted = doComplete(); break;
        default: return;
    }
    // A refused operation ends here, before the message, the history, the save and the report.
    if (!accepted) return;
    {
        IData::Lock lock(m_taskDetail);
        if (code != TASK_OP_COMPLETE) {
            m_taskDetail->m_strMsg = getTaskMsg(op, operationText(code));
        } else if (!m_taskDetail->m_opRecords.empty()) {
            // The new record is not in the history yet, so this is the operation before the
            // completion. After a stop, exception stop, drop or earlier completion its message is
            // kept; a null entry counts as no operation.
            const CTaskOpRecordPtr& last = m_taskDetail->m_opRecords.back();
            const int lastCode = last ? last->m_eOperation : TASK_OP_NONE;
            if (lastCode != TASK_OP_STOP && lastCode != TASK_OP_EXCEPTION_STOP && lastCode != TASK_OP_DROP &&
                lastCode != TASK_OP_COMPLETE)
                m_taskDetail->m_strMsg = "任务完成";
        }
    }
    {
        // The lock ends with this block, so save and report run without it and an override can
        // take it itself.
        IData::Lock lock(m_taskDetail);
        m_taskDetail->m_opRecords.push_back(op);
        // A remark on a system completion is added to the message and does not replace it: "任务完成"
        // with the remark "x" reads "任务完成, x".
        if (op->m_strOperator == SYSTEM_OPERATOR && code == TASK_OP_COMPLETE && !op->m_strRemark.empty())
            m_taskDetail->m_strMsg += ", " + op->m_strRemark;
    }
    save();
    report();
}

// A remark wins over the built text. Without one, a pause by operator "op1" reads "用户op1暂停任务"; the
// system operator goes without the "用户" prefix.
std::string BaseTask::getTaskMsg(const boost::shared_ptr<CTaskOpRecord>& op, const std::string& text) const {
    if (!op) return text;
    if (!op->m_strRemark.empty()) return op->m_strRemark;
    if (op->m_strOperator == SYSTEM_OPERATOR) return SYSTEM_OPERATOR + text;
    return "用户" + op->m_strOperator + text;
}

void BaseTask::logTransition(const char* op, int from, int to) const {
    YV_LOG_INFO(boost::format("%1% [op] %2% : status %3% -> %4%") % logTag() % op % from % to);
}

bool BaseTask::doRun() {
    const int status = taskStatus(*m_taskDetail);
    // Running an already running task is accepted: the status stays, run is called again and the
    // operation enters the history.
    if (status == TASK_STATUS_RUNNING) {
        run();
        return true;
    }
    if (!isStartable(status)) return false;
    logTransition("doRun", status, TASK_STATUS_RUNNING);
    // Set before the hook, so that run and whatever it calls already find the task running. The
    // other transitions keep the same order.
    setTaskStatus(*m_taskDetail, TASK_STATUS_RUNNING);
    run();
    return true;
}

bool BaseTask::doStop() {
    const int status = taskStatus(*m_taskDetail);
    if (!isStartable(status)) return false;
    logTransition("doStop", status, TASK_STATUS_STOPPED);
    setTaskStatus(*m_taskDetail, TASK_STATUS_STOPPED);
    // One reading of the clock serves both fields, so stop and finish time cannot differ by a
    // second.
    const int now = taskNowSeconds();
    m_taskDetail->m_nStopTime = now;
    m_taskDetail->m_nFinishTime = now;
    stop();
    complete();
    return true;
}

// Unlike doStop, this leaves the finish time alone and does not call complete.
bool BaseTask::doExceptionStop() {
    const int status = taskStatus(*m_taskDetail);
    if (!isStartable(status)) return false;
    logTransition("doExceptionStop", status, TASK_STATUS_EXCEPTION_STOPPED);
    setTaskStatus(*m_taskDetail, TASK_STATUS_EXCEPTION_STOPPED);
    m_taskDetail->m_nStopTime = taskNowSeconds();
    stop();
    return true;
}

bool BaseTask::doPause() {
    const int status = taskStatus(*m_taskDetail);
    if (status != TASK_STATUS_RUNNING) return false;
    logTransition("doPause", status, TASK_STATUS_PAUSED);
    setTaskStatus(*m_taskDetail, TASK_STATUS_PAUSED);
    pause();
    return true;
}

// Accepts a paused task only. doRun takes a paused task too, but calls run where this calls
// resume.
bool BaseTask::doResume() {
    const int status = taskStatus(*m_taskDetail);
    if (status != TASK_STATUS_PAUSED) return false;
    logTransition("doResume", status, TASK_STATUS_RUNNING);
    setTaskStatus(*m_taskDetail, TASK_STATUS_RUNNING);
    resume();
    return true;
}

// Only a task that has ended can be dropped, and only once. Its earlier stop and finish times are
// overwritten with the time of the drop.
bool BaseTask::doDrop() {
    const int status = taskStatus(*m_taskDetail);
    if (status != TASK_STATUS_COMPLETED && status != TASK_STATUS_STOPPED && status != TASK_STATUS_EXCEPTION_STOPPED)
        return false;
    logTransition("doDrop", status, TASK_STATUS_DROPPED);
    setTaskStatus(*m_taskDetail, TASK_STATUS_DROPPED);
    const int now = taskNowSeconds();
    m_taskDetail->m_nStopTime = now;
    m_taskDetail->m_nFinishTime = now;
    drop();
    return true;
}

// Any status that is not final will do, so a paused task can complete without being resumed. The
// stop time is not touched.
bool BaseTask::doComplete() {
    const int status = taskStatus(*m_taskDetail);
    if (isEnded(status)) return false;
    logTransition("doComplete", status, TASK_STATUS_COMPLETED);
    setTaskStatus(*m_taskDetail, TASK_STATUS_COMPLETED);
    m_taskDetail->m_nFinishTime = taskNowSeconds();
    complete();
    return true;
}

}  // namespace zavodurez
