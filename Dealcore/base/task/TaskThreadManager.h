#pragma once
// TaskThreadManager: the worker pool of the bodies of script tasks (a script blocks its thread
// for as long as its task works). At most maxRunning bodies run at once; further bodies wait in
// the order they were added and are told, through their notify function, how many wait ahead
// of them. The pool starts minThreads workers and grows by at most one per hand-over, up to
// maxRunning; it never shrinks. Workers run an I/O service of the manager's own.
//
// m_mutex (recursive) guards the queue, the counters and the id counter; the thread group has
// its own lock. Notify functions are called under m_mutex and may call back into the manager;
// bodies run without any lock. Taking a waiting item and counting it as running happen under
// one hold of m_mutex, so the running count never passes the bound.
//
// Destruction drops the waiting items unrun and unnotified, lets the bodies already handed
// over finish, and joins every worker; it must not run on one of the pool's own threads.
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/function.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/thread.hpp>

#include "Dealcore/DealcoreExport.h"

namespace utils {
class Configuration;
}

namespace zavodurez {

class DEALCORE_EXPORT TaskThreadManager : boost::noncopyable {
public:
    typedef boost::function<void()> RunFunc;
    typedef boost::function<void(const std::string&)> NotifyFunc;

    // Settings of section "app" and their defaults.
    static const char* const kMaxRunningKey;  // "max_running_task_thread"
    static const char* const kMinThreadsKey;  // "min_running_task_thread"
    static const int kDefaultMaxRunning = 500;
    static const int kDefaultMinThreads = 10;
    // Stack of every worker: the platform's default (8 MiB) would reserve 4 GB for 500 workers.
    static const std::size_t kWorkerStackBytes = 1024 * 1024;

    // Starts no thread.
    TaskThreadManager(int maxRunning, int minThreads);
    ~TaskThreadManager();

    // A manager built from the two settings of section "app", initialised.
    static boost::shared_ptr<TaskThreadManager> createFromConfig(const utils::Configuration& config);

    // Starts minThreads workers (none when it is 0 or less). Called once, after construction.
    void init();

    // Queues a body (not empty) and hands the oldest waiting body to the pool when there is
    // room; started says whether this call handed one over. A body that stays waiting is told
    // its place when it has a notify function. Returns the id that removeRunnable takes.
    int addRunnable(const RunFunc& run, const NotifyFunc& notify, bool& started);
    // Withdraws a waiting body; a running, finished or unknown id is left alone.
    void removeRunnable(int id);

    // Observers of the pool, for the host's status lines.
    int runningCount() const;
    int waitingCount() const;
    int threadCount() const;

protected:
    struct RunItem {
        int m_nId;
        RunFunc m_run;
        NotifyFunc m_notify;
    };
    typedef boost::shared_ptr<RunItem> RunItemPtr;

    bool testRun();
    void duRun(const RunItemPtr& item);
    void runIoservice();

private:
    // Calls the item's notify function, if any, with its queue text; a throwing notify is
    // logged so the worker that moves the queue goes on.
    void notifyPlace(const RunItem& item, int ahead) const;
    void startWorker();

    mutable std::recursive_mutex m_mutex;
    int m_nMinThreads;
    int m_nMaxRunning;
    int m_nRunning;
    boost::asio::io_context m_ioService;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
    boost::thread_group m_threads;
    std::map<int, RunItemPtr> m_waiting;
    int m_nLastId;
};

typedef boost::shared_ptr<TaskThreadManager> TaskThreadManagerPtr;

}  // namespace zavodurez
