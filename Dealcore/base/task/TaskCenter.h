#pragma once
// TaskCenter: registry and factory of the service's tasks. Created by the root object, which
// owns it; takes the RPC dispatcher strand at construction, starting nothing. It creates tasks
// with the logic and trade their run type and tag call for, rebuilds the day's persisted tasks
// (load, loadByTasks), finds and counts them, stops them all at the trading-day switch
// (removeAll), and writes task records and task orders every second from two save queues.
//
// Keys in the store "ZwTradeData": the day tag "<trade day>__tasks" holds the day's task ids;
// a task is under "<its day tag>____<id>", its orders under
// "<task key>____orders____<session tag>____<request id>". A task's day is its tag copy's
// m_strDate, else the trade day when it was queued.
//
// Threads: the exported operations on host threads; saveTask and saveTaskOrder from any
// thread; the flush handlers on the strand. Lock order: the task-list lock before the queue
// locks. The check-exchange switch is atomic.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/io_context_strand.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/task/TaskIdIndex.h"
#include "recstore/IData.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CTaskDetail.h"
#include "recstore/records/CZwOrderTag.h"
#include "toolbox/Bson.h"

namespace utils {
class CStrandTimer;
}

namespace zavodurez {

class TaskImp;
class TaskThreadManager;
class BaseTaskLogic;

class DEALCORE_EXPORT TaskCenter : public boost::enable_shared_from_this<TaskCenter>, boost::noncopyable {
public:
    typedef boost::shared_ptr<boost::asio::io_context::strand> StrandPtr;

    // The RPC engine must exist.
    TaskCenter();
    ~TaskCenter();

    // A callback task (run type 1, whatever runType says) of the script, a copy of the tag
    // and the parameters; registered and queued, not started. Empty, with an error line, for
    // an empty tag or a script name that is absolute or has a ".." part.
    boost::shared_ptr<TaskImp> createTask(const std::string& script, const CZwOrderTagPtr& tag,
                                          const bson::BSONObj& params, bool runOnServer, ESCRIPT_RUN_TYPE runType);
    // Rebuilds the registry from the records and arms both flush timers. Records of another
    // day, without an id or with a refused script are skipped; so is one of an unsupported run
    // type, with one line: it stays stored and listed in the day's list, and its id is never
    // given to a new task.
    void loadByTasks(const std::vector<CTaskDetailPtr>& tasks, const std::vector<IDataPtr>& orders);
    // Reads the day's task list and records from persistence, then loadByTasks; starts the
    // service's task statistics (instructions, tasks, the stop-profit and stop-loss watch of the
    // futures accounts the data centre holds) unless the host registered its own. The watch is
    // on with "stop_profit_loss" = 1 in section "app".
    void load(const std::vector<IDataPtr>& orders);
    // The end of the service: the flushes stop, the statistics this centre started are released
    // and the thread manager's workers are joined (a running script body is waited for). Also
    // run by the destructor; never call it from a task body.
    void stopServices();

    std::vector<boost::shared_ptr<TaskImp> > getTasks() const;
    boost::shared_ptr<TaskImp> getTaskById(int64_t taskId) const;
    boost::shared_ptr<TaskImp> getTaskById(int64_t groupId, int64_t taskId) const;
    // Exception stop ("系统", "交易日切换") of every task, then an empty list. Queues, the id
    // counter, the thread manager and the timers stay.
    void removeAll();
    int getRunningTaskNum();
    int lastTaskId() const;

    // -1 (and nothing) without a thread manager.
    int addRunnable(const boost::function<void()>& run, const boost::function<void(std::string)>& notify, bool& started);
    void removeRunnable(int id);
    boost::shared_ptr<TaskThreadManager> getThreadManager() const;

    void setCheckExchange(bool on) { m_bCheckExchange.store(on); }
    bool isCheckExchange() const { return m_bCheckExchange.load(); }

    // --- persistence ---
    // "<trade day>__tasks" of the current trade day.
    std::string getTaskTag();
    // Writes the current day's task-id list at once.
    void save();
    void saveTask(const boost::shared_ptr<TaskImp>& task);
    void saveTaskOrder(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order);
    // Cancels both flush timers (the chains end; queued items stay queued).
    void stopFlushing();
    // Hands both save queues to the persistence service now, as the flushes do (a host that
    // ends calls it on the strand after its last task operation); the timers stay as they are.
    void flushQueues();

protected:
    boost::shared_ptr<BaseTaskLogic> createTaskLogic(const ESCRIPT_RUN_TYPE& runType, const StrandPtr& strand,
                                                     const CTaskDetailPtr& task);
    void onTaskWait(const boost::system::error_code& ec);
    void onTaskWaitOrder(const boost::system::error_code& ec);

private:
    typedef std::pair<boost::shared_ptr<TaskImp>, std::string> QueuedTask;  // task, day tag
    struct QueuedOrder {
        boost::shared_ptr<TaskImp> task;
        COrderInfoPtr order;
        std::string dayTag;
    };

    void startStatistics();
    void appendTaskLocked(const boost::shared_ptr<TaskImp>& task);
    void clearTasksLocked();
    // The day tag of a task record: its tag copy's day, else the current trade day.
    std::string dayTagOf(const CTaskDetailPtr& task);
    void readOrdersBack(const CTaskDetailPtr& task, const std::vector<IDataPtr>& orders);
    void armTaskTimer();
    void armOrderTimer();
    void writeTaskQueue();
    void writeOrderQueue();
    // Whether a flush handler goes on after its error code (logged).
    bool flushMayGoOn(const boost::system::error_code& ec);

    // The task statistics were registered by this centre (and are released by it).
    std::atomic<bool> m_ownsStatistics{false};
    mutable std::recursive_mutex m_taskMutex;
    // Handles of the tasks (TaskHandles.h), in list order.
    std::vector<boost::shared_ptr<TaskImp> > m_tasks;
    // Positions in m_tasks of the first task of each id and of each (group, id).
    TaskIdIndex m_taskIds;
    // Ids of the day's stored tasks that could not be loaded: kept in the day's list.
    std::vector<int> m_unloadedTaskIds;
    int m_nTaskId;
    std::atomic<bool> m_bCheckExchange;
    boost::shared_ptr<TaskThreadManager> m_threadManager;
    std::mutex m_timerMutex;  // guards the two timer handles
    boost::shared_ptr<utils::CStrandTimer> m_taskFlushTimer;
    boost::shared_ptr<utils::CStrandTimer> m_orderFlushTimer;
    boost::shared_mutex m_taskQueueMutex;
    boost::shared_mutex m_orderQueueMutex;
    std::map<std::string, QueuedTask> m_taskQueue;
    std::map<std::string, std::map<std::string, QueuedOrder> > m_orderQueue;
    StrandPtr m_strand;
};

typedef boost::shared_ptr<TaskCenter> TaskCenterPtr;

}  // namespace zavodurez
