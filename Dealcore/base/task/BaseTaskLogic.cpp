/*
 * Carries a logic's completion and status text back to its task, the first through a signal, the
 * second through the strand.
 */
#include "Dealcore/base/task/BaseTaskLogic.h"

#include <boost/asio/post.hpp>

#include "Dealcore/base/task/TaskImp.h"

namespace zavodurez {

BaseTaskLogic::BaseTaskLogic(const TaskStrandPtr& strand, const CTaskDetailPtr& task)
    : m_strand(strand), m_taskDetail(task), m_bRunning(false) {}

BaseTaskLogic::~BaseTaskLogic() {}

void BaseTaskLogic::setTaskImp(const boost::shared_ptr<TaskImp>& task) { m_task = task; }

void BaseTaskLogic::onComplete(bool exception, const std::string& text) {
    // Cleared first, so that a slot asking isRunning already gets false.
    setRunning(false);
    sigLogicComplete(exception, text);
}

void BaseTaskLogic::report(const std::string& text) {
    boost::shared_ptr<TaskImp> task = m_task.lock();
    if (!task || !m_strand) return;
    // The captured pointer keeps the task alive until the handler has run.
    boost::asio::post(*m_strand, [task, text]() { task->reportRunningStatus(text); });
}

}  // namespace zavodurez
