/*
 * Derives counts and a log prefix from a task record by walking its orders afresh on each call,
 * caching nothing.
 */
#include "Dealcore/base/data/helpers/tasks/CTaskHelper.h"

#include <boost/format.hpp>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CTaskDetail.h"
#include "recstore/records/CZwOrderTag.h"

namespace zavodurez {

int CTaskHelper::runningOrder(const CTaskDetail& task) {
    int running = 0;
    // A time of 0.0 counts as running, 93000.0 does not; the tolerance absorbs rounding near zero.
    for (const COrderInfoPtr& order : task.m_orders)
        if (order && order->m_dCompleteTime <= PRICE_TOLERANCE) ++running;
    return running;
}

int CTaskHelper::businessNum(const CTaskDetail& task) {
    int dealt = 0;
    for (const COrderInfoPtr& order : task.m_orders)
        if (order) dealt += order->m_nBusinessNum;
    return dealt;
}

std::string CTaskHelper::logTag(const CTaskDetailPtr& task) {
    // Without a tag even a known task id is dropped, since the tag is dereferenced below.
    if (!task || !task->m_zwTag) return "[cmd|?] [task|?-?]";
    return (boost::format("[cmd|%1%] [task|%2%-%3%]") % task->m_zwTag->m_nCommandID % task->m_zwTag->m_nGroupID %
            task->m_nTaskId)
        .str();
}

}  // namespace zavodurez
