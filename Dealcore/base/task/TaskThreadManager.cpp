/*
 * Runs bodies handed in by other code on a bounded set of threads. addRunnable puts a body into
 * m_waiting, testRun moves the oldest one to m_ioService when a slot is free, and a worker inside
 * runIoservice picks it up through duRun. When the body ends, duRun frees its slot, tells the
 * waiting items their new places and calls testRun again. The queue therefore moves on additions
 * and on ended bodies, without a dispatcher thread. The counters and the queue are shared under
 * m_mutex; bodies run outside it.
 */
#include "Dealcore/base/task/TaskThreadManager.h"

#include <exception>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/asio/post.hpp>
#include <boost/format.hpp>

#include "toolbox/Configuration.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

const char* const TaskThreadManager::kMaxRunningKey = "max_running_task_thread";
const char* const TaskThreadManager::kMinThreadsKey = "min_running_task_thread";
// The values stand in the class; these definitions give the constants the storage they need once
// one is bound to a reference.
const int TaskThreadManager::kDefaultMaxRunning;
const int TaskThreadManager::kDefaultMinThreads;
const std::size_t TaskThreadManager::kWorkerStackBytes;

namespace {

const char* const APP = "app";
const char* const QUEUE_TEXT = "任务排队等待执行, 前面还有%1%个任务在等待中";

// Rethrowing is the way to reach the type behind the pointer. e must not be null, as
// rethrow_exception is undefined for that.
std::string whatOf(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

TaskThreadManager::TaskThreadManager(int maxRunning, int minThreads)
    : m_nMinThreads(minThreads),
      m_nMaxRunning(maxRunning),
      m_nRunning(0),
      m_work(boost::asio::make_work_guard(m_ioService)),
      m_nLastId(0) {}

TaskThreadManager::~TaskThreadManager() {
    {
        // Held for the clearing alone: duRun needs m_mutex to finish, so keeping it across
        // join_all would deadlock with a body that is just ending.
        std::lock_guard<std::recursive_mutex> lk(m_mutex);
        m_waiting.clear();
    }
    // The run loops return once the bodies already handed over have finished.
    m_work.reset();
    m_threads.join_all();
    m_ioService.stop();
}

boost::shared_ptr<TaskThreadManager> TaskThreadManager::createFromConfig(const utils::Configuration& config) {
    boost::shared_ptr<TaskThreadManager> manager =
        boost::make_shared<TaskThreadManager>(config.readInt(APP, kMaxRunningKey, kDefaultMaxRunning),
                                              config.readInt(APP, kMinThreadsKey, kDefaultMinThreads));
    manager->init();
    return manager;
}

void TaskThreadManager::init() {
    // With a bound of 0, testRun refuses at once because 0 running is already >= 0; the minimum
    // workers are started all the same and stay idle.
    if (m_nMaxRunning < 1)
        YV_LOG_WARN(boost::format("[%1%] [zavodurez::TaskThreadManager::init] %2% is %3%: no task body will run") %
                    this % kMaxRunningKey % m_nMaxRunning);
    for (int i = 0; i < m_nMinThreads; ++i) startWorker();
}

// Ids rise from 1, so the key order of m_waiting is the order of arrival. The lock is held
// throughout and testRun takes it again, which a recursive mutex allows. With every slot taken and
// 3 items waiting, the new one makes 4 and is told that 3 are ahead.
int TaskThreadManager::addRunnable(const RunFunc& run, const NotifyFunc& notify, bool& started) {
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    RunItemPtr item = boost::make_shared<RunItem>();
    item->m_nId = ++m_nLastId;
    item->m_run = run;
    item->m_notify = notify;
    m_waiting[item->m_nId] = item;
    started = testRun();
    if (!started) notifyPlace(*item, static_cast<int>(m_waiting.size()) - 1);
    return item->m_nId;
}

void TaskThreadManager::removeRunnable(int id) {
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    m_waiting.erase(id);
}

int TaskThreadManager::runningCount() const {
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    return m_nRunning;
}

int TaskThreadManager::waitingCount() const {
    std::lock_guard<std::recursive_mutex> lk(m_mutex);
    return static_cast<int>(m_waiting.size());
}

int TaskThreadManager::threadCount() const { return static_cast<int>(m_threads.size()); }

bool TaskThreadManager::testRun() {
    RunItemPtr item;
    {
        // Taking the item and counting it as running under one hold: two hand-overs racing
        // for the last slot cannot both pass the bound.
        std::lock_guard<std::recursive_mutex> lk(m_mutex);
        if (m_nRunning >= m_nMaxRunning || m_waiting.empty()) return false;
        item = m_waiting.begin()->second;
        m_waiting.erase(m_waiting.begin());
        ++m_nRunning;
        const int threads = static_cast<int>(m_threads.size());
        // Grows only when the workers are fewer than the running bodies: with 10 workers the 10th
        // body starts no thread, the 11th starts one.
        if (threads < m_nRunning && threads < m_nMaxRunning) startWorker();
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "run new task thread, index: %d, now: %d, total: %d",
                  item->m_nId, m_nRunning, m_nMaxRunning);
    }
    // post never runs the handler inside this call, so a body cannot run under the lock
    // addRunnable still holds. The captured pointer keeps the item alive now that the map has let
    // go of it.
    boost::asio::post(m_ioService, [this, item] { duRun(item); });
    return true;
}

void TaskThreadManager::duRun(const RunItemPtr& item) {
    // The body's errors are its own; one that escapes still frees its slot.
    try {
        item->m_run();
    } catch (...) {
        YV_LOG_ERROR(boost::format("[%1%] [zavodurez::TaskThreadManager::duRun] task body %2% ended by an exception: %3%") %
                     this % item->m_nId % whatOf(std::current_exception()));
    }
    {
        std::lock_guard<std::recursive_mutex> lk(m_mutex);
        --m_nRunning;
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "task thread end, index: %d, now: %d, total: %d",
                  item->m_nId, m_nRunning, m_nMaxRunning);
        // A notify may withdraw or add items: walk a copy, and skip items withdrawn meanwhile.
        std::vector<RunItemPtr> queue;
        queue.reserve(m_waiting.size());
        for (const auto& entry : m_waiting) queue.push_back(entry.second);
        // Position 0 is the next to start and gets no text.
        for (std::size_t k = 1; k < queue.size(); ++k) {
            // With 4, 5 and 6 waiting, 4 is about to take the freed slot, 5 is told 0 and 6 is
            // told 1.
            if (m_waiting.count(queue[k]->m_nId)) notifyPlace(*queue[k], static_cast<int>(k) - 1);
        }
    }
    // One ended body frees one slot, so one hand-over is enough.
    testRun();
}

void TaskThreadManager::runIoservice() {
    // Returns once the work guard is gone and the handed-over bodies have finished.
    for (;;) {
        try {
            // An exception from a handler leaves run() without stopping the service, so the loop
            // may simply enter it again and the worker is not lost.
            m_ioService.run();
            return;
        } catch (...) {
            YV_LOG_ERROR(boost::format("[%1%] [zavodurez::TaskThreadManager::runIoservice] worker handler failed: %2%") %
                         this % whatOf(std::current_exception()));
        }
    }
}

void TaskThreadManager::notifyPlace(const RunItem& item, int ahead) const {
    // Calling an empty boost::function would throw.
    if (!item.m_notify) return;
    try {
        item.m_notify((boost::format(QUEUE_TEXT) % ahead).str());
    } catch (...) {
        YV_LOG_ERROR(boost::format("[%1%] [zavodurez::TaskThreadManager::notifyPlace] queue text of task body %2% failed: %3%") %
                     this % item.m_nId % whatOf(std::current_exception()));
    }
}

void TaskThreadManager::startWorker() {
    boost::thread::attributes attrs;
    attrs.set_stack_size(kWorkerStackBytes);
    try {
        // The group owns the thread object from here on and deletes it. If the start fails, the
        // thread count stays as it was, so a later testRun can try again.
        m_threads.add_thread(new boost::thread(attrs, [this] { runIoservice(); }));
    } catch (const std::exception& e) {
        // The body handed over still runs, on the next worker that comes free.
        YV_LOG_ERROR(boost::format("[%1%] [zavodurez::TaskThreadManager::startWorker] cannot start a worker (%2% "
                                   "running): %3%") %
                     this % threadCount() % e.what());
    }
}

}  // namespace zavodurez
