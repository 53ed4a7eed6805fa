#include "Dealcore/base/task/TaskCenter.h"

#include "wirelay/RPCEngine.h"

namespace zavodurez {

TaskCenter::TaskCenter()
    : m_nTaskId(0), m_bCheckExchange(false), m_strand(net::RPCEngine::instance()->getDisPatcherStrand()) {
    boost::asio::io_context& io = m_strand->context();
    m_taskFlushTimer.reset(new boost::asio::deadline_timer(io));
    m_orderFlushTimer.reset(new boost::asio::deadline_timer(io));
}

TaskCenter::~TaskCenter() {}

}  // namespace zavodurez
