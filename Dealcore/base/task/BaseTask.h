#pragma once
// BaseTask: the task's state machine. Operations arrive as records through dispatch, always
// posted to the task's strand, and run there one at a time: each moves the record's status by
// the fixed table and, when accepted, sets the status message, enters the history and makes
// the task save and report itself. A refused operation leaves no trace.
//
// Threads: dispatch and dispatchTaskInfo from any thread; everything else on the strand. The
// status is read and written as one atomic integer (readers on other threads take no lock);
// the status message and the history change under the record's IData::Lock.
#include <string>

#include <boost/asio/io_context_strand.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/task/ITask.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CTaskDetail.h"

namespace zavodurez {

typedef boost::asio::io_context::strand TaskStrand;
typedef boost::shared_ptr<TaskStrand> TaskStrandPtr;

// The status of a task record, read and written atomically.
DEALCORE_EXPORT int taskStatus(const CTaskDetail& task);
DEALCORE_EXPORT void setTaskStatus(CTaskDetail& task, int status);

// Seconds of the gateway's clock (the toolbox clock without a gateway), cut to 32 bits.
DEALCORE_EXPORT int taskNowSeconds();

class DEALCORE_EXPORT BaseTask : public ITask, public boost::enable_shared_from_this<BaseTask> {
public:
    BaseTask(const TaskStrandPtr& strand, const CTaskDetailPtr& task);
    ~BaseTask() override;

    // Posts the operation to the strand (never runs it inline).
    void dispatch(boost::shared_ptr<CTaskOpRecord> op) override;
    // Posts a status and message written without transition checks (doDispatchTaskInfo).
    virtual void dispatchTaskInfo(ETaskStatus status, std::string text);
    virtual void load() = 0;
    virtual void save() = 0;
    virtual void run() = 0;
    virtual void stop() = 0;
    virtual void pause() {}
    virtual void resume() {}
    virtual void forceStop() {}
    virtual void drop() {}
    virtual void complete() {}
    virtual void report() = 0;

    CTaskDetailPtr getTaskDetail() const { return m_taskDetail; }
    const TaskStrandPtr& getStrand() const { return m_strand; }
    std::string logTag() const;

protected:
    virtual void doDispatchTaskInfo(ETaskStatus status, std::string text) {
        (void)status;
        (void)text;
    }

    void doDispatch(boost::shared_ptr<CTaskOpRecord> op);
    bool doRun();
    bool doStop();
    bool doExceptionStop();
    bool doPause();
    bool doResume();
    bool doDrop();
    bool doComplete();
    std::string getTaskMsg(const boost::shared_ptr<CTaskOpRecord>& op, const std::string& text) const;

    TaskStrandPtr m_strand;
    CTaskDetailPtr m_taskDetail;

private:
    void logTransition(const char* op, int from, int to) const;
};

typedef boost::shared_ptr<BaseTask> BaseTaskPtr;

}  // namespace zavodurez
