#include "Dealcore/base/task/trade/CTrade.h"

#include <boost/format.hpp>

#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "recstore/records/CCodeOrderParamList.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

CTrade::~CTrade() {}

void CTrade::setTaskImp(const boost::weak_ptr<TaskImp>& task) { m_taskImp = task; }

std::string CTrade::taskLogTag() const {
    boost::shared_ptr<TaskImp> task = m_taskImp.lock();
    return task ? task->logTag() : std::string();
}

void CTrade::logLine(int level, const char* function, const std::string& body) const {
    YV_LOG(utils::LOGGER_STD, level,
           boost::format("[%1%] [%2%] %3%") % static_cast<const void*>(this) % function % body);
}

boost::shared_ptr<TaskImp> CTrade::lockTask(const char* function) const {
    boost::shared_ptr<TaskImp> task = m_taskImp.lock();
    if (!task) logLine(utils::LOG_LEVEL_ERROR, function, "task is NULL");
    return task;
}

void CTrade::refuseParam(const boost::shared_ptr<TaskImp>& task, const char* function, bool logIt) const {
    task->setCompleted(true, "运行参数为空");
    if (logIt) logLine(utils::LOG_LEVEL_ERROR, function, (boost::format("%1% %2%") % taskLogTag() % "task param is NULL").str());
}

void CWaitingTrade::init(IDataPtr param) {
    boost::shared_ptr<TaskImp> task = lockTask(m_initName);
    if (!task) return;
    const bool single = m_nParamType == CCodeOrderParam::TYPE_ID;
    const bool fits = single ? static_cast<bool>(boost::dynamic_pointer_cast<CCodeOrderParam>(param))
                             : static_cast<bool>(boost::dynamic_pointer_cast<CCodeOrderParamList>(param));
    if (!fits || (single && !boost::static_pointer_cast<CCodeOrderParam>(param)->m_account))
        refuseParam(task, m_initName, m_nTradeType != TRADE_KIND_WBRN_ORDINARY && m_nTradeType != TRADE_KIND_WBRN_BATCH);
}

}  // namespace zavodurez
