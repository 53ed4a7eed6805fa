#include "Dealcore/base/task/TaskThreadManager.h"

#include <algorithm>

#include <boost/format.hpp>

#include "toolbox/LogCenter.h"

namespace zavodurez {

TaskThreadManager::TaskThreadManager(int maximum, int initial)
    : m_nMaximum(maximum), m_nInitial(initial), m_nNextId(0), m_nIdle(0), m_bStopping(false) {}

TaskThreadManager::~TaskThreadManager() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
        m_items.clear();
    }
    m_cond.notify_all();
    for (std::thread& t : m_threads)
        if (t.joinable()) t.join();
}

void TaskThreadManager::init() {
    std::lock_guard<std::mutex> lock(m_mutex);
    const int wanted = std::min(m_nInitial, m_nMaximum);
    while (static_cast<int>(m_threads.size()) < wanted) startWorkerLocked();
}

void TaskThreadManager::startWorkerLocked() {
    ++m_nIdle;
    m_threads.emplace_back([this]() { work(); });
}

size_t TaskThreadManager::threadCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_threads.size();
}

int TaskThreadManager::addRunnable(const boost::function<void()>& run,
                                   const boost::function<void(std::string)>& notify, bool& queued) {
    int id;
    size_t ahead = 0;
    bool waits = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        id = ++m_nNextId;
        ahead = m_items.size();
        if (m_nIdle <= static_cast<int>(ahead) && static_cast<int>(m_threads.size()) < m_nMaximum) startWorkerLocked();
        waits = m_nIdle <= static_cast<int>(ahead);
        m_items.push_back(Item{id, run});
    }
    m_cond.notify_one();
    queued = waits;
    if (waits && notify) notify((boost::format("任务排队等待执行, 前面还有%1%个任务在等待中") % ahead).str());
    return id;
}

void TaskThreadManager::removeRunnable(int id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [id](const Item& item) { return item.id == id; }),
                  m_items.end());
}

void TaskThreadManager::work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cond.wait(lock, [this]() { return m_bStopping || !m_items.empty(); });
        if (m_bStopping) return;
        Item item = m_items.front();
        m_items.pop_front();
        --m_nIdle;
        lock.unlock();
        try {
            if (item.run) item.run();
        } catch (const std::exception& e) {
            YV_LOG_ERROR(boost::format("task thread: a task body failed: %1%") % e.what());
        }
        lock.lock();
        ++m_nIdle;
    }
}

}  // namespace zavodurez
