#include "Dealcore/base/task/trade/CTrade.h"

#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// The order preparation shared by the script-placed trades; the price rules come with the
// trade logics themselves.
COrderInfoPtr prepareScriptOrder(const COrderInfoPtr& order) {
    if (!order) YV_LOG_INFO(boost::format("%1%") % " orderPtr is NULL ");
    return order;
}

}  // namespace

CTrade::~CTrade() {}

void CTrade::init(IDataPtr) {}

void CTrade::setTaskImp(const boost::weak_ptr<TaskImp>& task) { m_task = task; }

COrderInfoPtr CWbrnOrdinaryTrade::prepareOrder(COrderInfoPtr order) { return prepareScriptOrder(order); }

COrderInfoPtr CWbrnBatchTrade::prepareOrder(COrderInfoPtr order) { return prepareScriptOrder(order); }

}  // namespace zavodurez
