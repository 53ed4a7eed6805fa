#pragma once
// TaskCenter: registry and factory of the service's tasks. Created by the root object, which
// owns it; takes the RPC dispatcher strand and makes its flush timers on that engine's I/O
// service at construction, starting nothing. The task-list lock guards the list and the id
// counter.
#include <mutex>
#include <vector>

#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class TaskImp;
class TaskThreadManager;

class DEALCORE_EXPORT TaskCenter : public boost::enable_shared_from_this<TaskCenter>, boost::noncopyable {
public:
    // The RPC engine must exist.
    TaskCenter();
    ~TaskCenter();

private:
    std::recursive_mutex m_taskMutex;
    std::vector<boost::shared_ptr<TaskImp> > m_tasks;
    int m_nTaskId;
    bool m_bCheckExchange;
    boost::shared_ptr<TaskThreadManager> m_threadManager;
    boost::shared_ptr<boost::asio::deadline_timer> m_taskFlushTimer;
    boost::shared_ptr<boost::asio::deadline_timer> m_orderFlushTimer;
    boost::shared_mutex m_taskQueueMutex;
    boost::shared_mutex m_orderQueueMutex;
    boost::shared_ptr<boost::asio::io_context::strand> m_strand;
};

typedef boost::shared_ptr<TaskCenter> TaskCenterPtr;

}  // namespace zavodurez
