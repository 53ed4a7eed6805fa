#pragma once
// BaseTaskLogic: the base of every task logic. It shares the task's strand and record, keeps a
// weak link back to its task (a logic never keeps its task alive), a running flag, and two
// signals: one asks the task to place an order, one tells it the logic has finished
// (TaskImp::setTaskLogic connects both). The running flag is atomic: scripts set and clear it
// on worker threads while the task reads it on the strand.
#include <atomic>
#include <string>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/weak_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/task/BaseTask.h"
#include "recstore/records/COrderInfo.h"
#include "toolbox/YVError.h"

namespace zavodurez {

class TaskImp;

class DEALCORE_EXPORT BaseTaskLogic : public boost::enable_shared_from_this<BaseTaskLogic> {
public:
    BaseTaskLogic(const TaskStrandPtr& strand, const CTaskDetailPtr& task);
    virtual ~BaseTaskLogic();

    virtual void run() = 0;
    virtual void stop() = 0;
    virtual COrderInfoPtr wbrnOrder(const COrderInfoPtr& order, utils::YVError& error) = 0;

    void setTaskImp(const boost::shared_ptr<TaskImp>& task);
    bool isRunning() const { return m_bRunning.load(); }

    boost::signals2::signal<void(COrderInfoPtr)> sigOrder;
    boost::signals2::signal<void(bool, std::string)> sigLogicComplete;

protected:
    // Clears the running flag, then fires the completion signal.
    void onComplete(bool exception, const std::string& text);
    // Posts the text to the task's running status; nothing once the task is gone.
    void report(const std::string& text);
    void setRunning(bool running) { m_bRunning.store(running); }

    TaskStrandPtr m_strand;
    CTaskDetailPtr m_taskDetail;
    boost::weak_ptr<TaskImp> m_task;

private:
    std::atomic<bool> m_bRunning;
};

typedef boost::shared_ptr<BaseTaskLogic> BaseTaskLogicPtr;

}  // namespace zavodurez
