// How a rebuilt task finds its orders again once their account's store is ready, and how a
// placed order is queued for persistence.
#include <set>

#include <boost/asio/post.hpp>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "Dealcore/base/task/TaskImp.h"
#include "recstore/RecordConstants.h"
#include "recstore/records/CFtOrderDetail.h"
#include "toolbox/Clock.h"

namespace zavodurez {

void TaskImp::saveOrder(COrderInfoPtr order) {
    DealcorePtr core = Dealcore::instance();
    boost::shared_ptr<TaskCenter> center = core ? core->getTaskCenter() : boost::shared_ptr<TaskCenter>();
    if (center && order) center->saveTaskOrder(self(), order);
}

void TaskImp::onAccountInited(CAccountInfoPtr account) {
    if (!isSelfAccount(account)) return;
    if (isCompleted()) {
        postComplete();
        return;
    }
    DataCenterPtr dc = coreDataCenter();
    if (!dc) return;
    const std::string accountKey = genAccountKey(account);
    CAccountDataPtr store = dc->getAccount(accountKey);
    if (!store) return;

    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    CAccountData::Lock storeLock(store);
    m_orderSubs.erase(accountKey);
    m_orderErrorSubs.erase(accountKey);
    m_cancelErrorSubs.erase(accountKey);
    m_dealSubs.erase(accountKey);

    // The task's orders in tag-key order, each with the store's order detail of the same tag
    // (the last in the store's key order): one walk over the store's orders in their array,
    // building the key only of a detail whose request id is one of the task's.
    std::map<std::string, std::pair<COrderInfoPtr, COrderDetailPtr> > orders;
    std::set<int> requestIds;
    for (const COrderInfoPtr& order : m_taskDetail->m_orders) {
        if (!order || !order->m_zwTag) continue;
        orders[order->m_zwTag->getKey()].first = order;
        requestIds.insert(order->m_zwTag->m_nRequestID);
    }
    if (!orders.empty()) {
        for (const IDataPtr& record : store->getRecordSequence(COrderDetail::TYPE_ID)) {
            const COrderDetail* detail = dynamic_cast<const COrderDetail*>(record.get());
            if (!detail || !detail->m_orderTag || !requestIds.count(detail->m_orderTag->m_nRequestID)) continue;
            auto it = orders.find(detail->m_orderTag->getKey());
            if (it != orders.end()) it->second.second = boost::static_pointer_cast<COrderDetail>(record);
        }
    }
    for (const auto& entry : orders) resumeOrder(entry.second.first, entry.second.second, store);
}

void TaskImp::resumeOrder(COrderInfoPtr order, COrderDetailPtr detail, boost::shared_ptr<CAccountData> store) {
    if (detail) {
        if (!order->m_orderTag) order->m_orderTag.reset(new COrderTag());
        order->m_orderTag->m_strOrderSysID = detail->m_strOrderSysID;
        if (!detail->m_strOrderSysID.empty() && order->m_dResponseTime == INVALID_DOUBLE)
            order->m_dResponseTime = utils::clock();
        CFtOrderDetailPtr futures = boost::dynamic_pointer_cast<CFtOrderDetail>(detail);
        if (brokerTypeOf(order->m_accountInfo) == BROKER_TYPE_FUTURE &&
            order->m_orderTag->m_nRespId3 == INVALID_INT && futures)
            order->m_orderTag->m_nRespId3 = futures->m_nRespId3;
        order->m_nBusinessNum = detail->m_nVolumeTraded;
        boost::shared_ptr<Calculator> calculator = coreCalculator();
        if (calculator) calculator->updateOrderByDeal(store, order);
        if (detail->m_accountInfo && orderCompleted(*detail) && !isGreaterThan(order->m_dCompleteTime, 0.0))
            order->m_dCompleteTime = static_cast<double>(taskNowSeconds());
    }
    if (isGreaterThan(order->m_dCompleteTime, 0.0)) return;
    subscribe(order, -1);
    if (order->m_dResponseTime != INVALID_DOUBLE) doOrderSuccess(order, -1);
}

}  // namespace zavodurez
