/*
 * Finds the records behind an instruction by comparing the command id in their tags with the
 * instruction's id. Both lookups start from the tasks in the data centre's global store; the
 * feedback lookup goes on from each task's order infos to the account stores, where the orders are
 * held. The picker remembers its last fallback read and last instruction, so one picker should
 * serve one view.
 */
#include "Briefboard/data/OrderPicks.h"

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CTaskDetail.h"
#include "recstore/records/CZwOrderTag.h"

namespace KQ {

using namespace zavodurez;

namespace {

DataCenterPtr dataCenter() {
    DealcorePtr core = Dealcore::instance();
    return core ? core->getDataCenter() : DataCenterPtr();
}

bool isTaskOf(const CTaskDetail* task, const COrderCommand& command) {
    return task && task->m_zwTag && task->m_zwTag->m_nCommandID == command.m_nID;
}

bool isOrderOf(const COrderDetailPtr& order, const COrderCommand& command) {
    return order && order->m_orderTag && order->m_orderTag->m_nCommandID == command.m_nID;
}

}  // namespace

std::vector<IDataPtr> submittedOrderInfos(const COrderCommandPtr& command) {
    std::vector<IDataPtr> out;
    DataCenterPtr center = dataCenter();
    CAccountDataPtr global = center ? center->getGlobalData() : CAccountDataPtr();
    if (!command || !global) return out;
    for (const IDataPtr& r : global->getVector(CTaskDetail::TYPE_ID)) {
        const CTaskDetail* task = dynamic_cast<const CTaskDetail*>(r.get());
        if (!isTaskOf(task, *command)) continue;
        for (const COrderInfoPtr& info : task->m_orders)
            if (info) out.push_back(info);
    }
    return out;
}

// Appends to out without clearing it, so the caller passes an empty vector. True with nothing
// added is a valid answer: the instruction has no orders to show.
bool FeedbackOrderPicker::pick(const COrderCommandPtr& command, long long now, std::vector<IDataPtr>& out) {
    DataCenterPtr center = dataCenter();
    CAccountDataPtr global = center ? center->getGlobalData() : CAccountDataPtr();
    if (!command || !global) return false;
    const std::vector<IDataPtr> tasks = global->getVector(CTaskDetail::TYPE_ID);
    // One task of whatever instruction is enough to take this path, which has no time limit
    // between reads.
    if (!tasks.empty()) {
        for (const IDataPtr& r : tasks) {
            const CTaskDetail* task = dynamic_cast<const CTaskDetail*>(r.get());
            if (!isTaskOf(task, *command)) continue;
            for (const COrderInfoPtr& info : task->m_orders) {
                if (!info || !info->m_accountInfo) continue;
                CAccountDataPtr store = center->getAccount(info->m_accountInfo->getKey());
                if (!store) continue;
                COrderDetailPtr order = COrderDetailHelper::getOrderDetailByZwTag(store, info->m_zwTag);
                // The order's own tag is checked as well, since it was looked up through the
                // info's tag.
                if (isOrderOf(order, *command)) out.push_back(order);
            }
        }
    } else {
        // With a last read at 100, a call at 109 is held back and one at 110 reads again. Another
        // instruction passes at once, because its id differs from the remembered one.
        if (now - FALLBACK_INTERVAL < m_lastFallbackTime && m_lastCommandId == command->m_nID) return false;
        // Stamped before the store is looked up, so a read that finds no account also starts the
        // interval.
        m_lastFallbackTime = now;
        const CCodeOrderParamPtr first = command->m_stockParams.empty() ? CCodeOrderParamPtr() : command->m_stockParams.front();
        CAccountDataPtr store = first && first->m_account ? center->getAccount(first->m_account->getKey()) : CAccountDataPtr();
        if (store) {
            for (const IDataPtr& r : store->getVector(COrderDetail::TYPE_ID)) {
                COrderDetailPtr order = boost::dynamic_pointer_cast<COrderDetail>(r);
                if (isOrderOf(order, *command)) out.push_back(order);
            }
        }
    }
    // Set on both paths but not on a held-back call, where the id is already equal.
    m_lastCommandId = command->m_nID;
    return true;
}

}  // namespace KQ
