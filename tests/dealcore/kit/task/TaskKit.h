#pragma once
// Pieces the task tests share: a logic that counts its calls, and task records and orders.
#include <atomic>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "Dealcore/base/task/BaseTaskLogic.h"
#include "Dealcore/base/task/TaskImp.h"
#include "recstore/records/CTaskDetail.h"
#include "support/records/RecordBuilders.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {
namespace tasktest {

class CountingLogic : public BaseTaskLogic {
public:
    explicit CountingLogic(const CTaskDetailPtr& task)
        : BaseTaskLogic(net::RPCEngine::instance()->getDisPatcherStrand(), task) {}
    void run() override {
        ++runs;
        setRunning(true);
    }
    void stop() override {
        ++stops;
        setRunning(false);
    }
    COrderInfoPtr wbrnOrder(const COrderInfoPtr& order, utils::YVError&) override { return order; }
    void finish(bool exception, const std::string& text) { onComplete(exception, text); }
    void progress(const std::string& text) { report(text); }

    std::atomic<int> runs{0};
    std::atomic<int> stops{0};
};

inline CZwOrderTagPtr makeTag(int taskId, const std::string& date = "20260302", int requestId = 1,
                              const std::string& session = "S") {
    CZwOrderTagPtr tag = boost::make_shared<CZwOrderTag>();
    tag->m_nCommandID = 5;
    tag->m_nGroupID = 6;
    tag->m_nTaskId = taskId;
    tag->m_strDate = date;
    tag->m_strSessionTag = session;
    tag->m_nRequestID = requestId;
    tag->m_eTraderType = TRADER_TYPE_STOCK;
    tag->m_eZwHedgeType = ZW_HEDGE_NONE;
    tag->m_eTradePlatform = TRADE_PLATFORM_BUILTIN;
    tag->m_eOrderType = ORDER_TYPE_ORDINARY;
    return tag;
}

// An order of the task: traded volume, deal-counted volume, completion time (0: unfinished).
inline COrderInfoPtr makeOrder(int taskId, int requestId, const CAccountInfoPtr& account, int traded,
                               double completeTime, const std::string& date = "20260302") {
    COrderInfoPtr order = boost::make_shared<COrderInfo>();
    order->m_zwTag = makeTag(taskId, date, requestId);
    order->m_accountInfo = account;
    order->m_nBusinessNum = traded;
    order->m_nDealNum = traded;
    order->m_dDealAmount = traded * 10.0;
    order->m_dCompleteTime = completeTime;
    return order;
}

inline CTaskDetailPtr makeTaskRecord(int taskId, int status, const std::string& date = "20260302") {
    CTaskDetailPtr record = boost::make_shared<CTaskDetail>();
    record->m_nTaskId = taskId;
    record->m_eStatus = status;
    record->m_nBusinessNum = 0;
    record->m_bRunOnServer = false;
    record->m_eRunType = SCRIPT_RUN_CALLBACK;
    record->m_strScript = "task/run.lua";
    record->m_zwTag = makeTag(taskId, date);
    record->m_nGroupID = 6;
    return record;
}

// Tasks whose logic still holds them through its signals; unlinkTasks ends that hold so
// that a test leaves no cycle behind (a live task ends it at its tear-down).
inline std::vector<TaskImpPtr>& linkedTasks() {
    static std::vector<TaskImpPtr> tasks;
    return tasks;
}

// Ends the hold of the task's logic on the task.
inline void unlinkTask(const TaskImpPtr& task) {
    BaseTaskLogicPtr logic = task->getTaskLogic();
    if (!logic) return;
    logic->sigOrder.disconnect_all_slots();
    logic->sigLogicComplete.disconnect_all_slots();
}

inline void unlinkTasks() {
    for (const TaskImpPtr& task : linkedTasks()) unlinkTask(task);
    linkedTasks().clear();
}

// A task with a counting logic linked both ways.
inline TaskImpPtr makeTask(const CTaskDetailPtr& record, boost::shared_ptr<CountingLogic>* logicOut = nullptr) {
    TaskImpPtr task = boost::make_shared<TaskImp>(net::RPCEngine::instance()->getDisPatcherStrand(), record);
    boost::shared_ptr<CountingLogic> logic = boost::make_shared<CountingLogic>(record);
    task->setTaskLogic(logic);
    logic->setTaskImp(task);
    if (logicOut) *logicOut = logic;
    linkedTasks().push_back(task);
    return task;
}

inline CTaskOpRecordPtr makeOp(int code, const std::string& user = "U", const std::string& text = "") {
    CTaskOpRecordPtr op = boost::make_shared<CTaskOpRecord>();
    op->m_eOperation = code;
    op->m_strOperator = user;
    op->m_strRemark = text;
    return op;
}

}  // namespace tasktest
}  // namespace zavodurez
