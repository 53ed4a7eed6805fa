#pragma once
// TaskThreadManager: the worker threads on which the bodies of run-type-0 scripts run. Bodies
// are queued and taken in order by the workers; a body that has to wait is told how many wait
// before it. init starts the initial workers; more are started as bodies queue, up to the
// maximum. The destructor stops the workers (a running body is finished) and joins them;
// queued bodies that never ran are dropped. Any thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class DEALCORE_EXPORT TaskThreadManager {
public:
    TaskThreadManager(int maximum, int initial);
    ~TaskThreadManager();
    TaskThreadManager(const TaskThreadManager&) = delete;
    TaskThreadManager& operator=(const TaskThreadManager&) = delete;

    void init();
    // Queues the body; returns its id. When it has to wait, notify gets
    // "任务排队等待执行, 前面还有N个任务在等待中" and queued is set.
    int addRunnable(const boost::function<void()>& run, const boost::function<void(std::string)>& notify,
                    bool& queued);
    // Drops the queued body of that id; nothing when there is none.
    void removeRunnable(int id);

    int maximum() const { return m_nMaximum; }
    int initial() const { return m_nInitial; }
    size_t threadCount() const;

private:
    struct Item {
        int id;
        boost::function<void()> run;
    };

    void work();
    void startWorkerLocked();

    const int m_nMaximum;
    const int m_nInitial;
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<Item> m_items;
    std::vector<std::thread> m_threads;
    int m_nNextId;
    int m_nIdle;
    bool m_bStopping;
};

typedef boost::shared_ptr<TaskThreadManager> TaskThreadManagerPtr;

}  // namespace zavodurez
