// SubAccountRouter: the parents' orders and deals to their sub-accounts.
#include "Dealcore/base/data/subaccount/SubAccountRouter.h"

#include <boost/asio/post.hpp>
#include <boost/weak_ptr.hpp>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/COrderTag.h"
#include "recstore/records/CPositionDetail.h"
#include "toolbox/LogCenter.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {

// Registers by tag under the parent, creating the parent's entry on first use. A null sub-account
// is ignored. A replacement takes the slot of the one it replaces, so the order in which calcNow
// works through the list does not change.
void SubAccountRouter::addSubAccount(const std::string& parentKey, SubAccountPtr sub) {
    if (!sub) return;
    const std::string tag = sub->getTag();
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<SubAccountPtr>& subs = m_parents[parentKey].subs;
    for (SubAccountPtr& existing : subs)
        if (existing->getTag() == tag) {
            existing = sub;
            return;
        }
    subs.push_back(sub);
}

// Only the sub-account leaves; the parent's order information and settlement prices stay for
// whatever is registered next. A run that has already copied the list still calculates the removed
// sub-account once more.
void SubAccountRouter::removeSubAccount(const std::string& parentKey, const std::string& tag) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::map<std::string, Parent>::iterator parent = m_parents.find(parentKey);
    if (parent == m_parents.end()) return;
    std::vector<SubAccountPtr>& subs = parent->second.subs;
    for (std::vector<SubAccountPtr>::iterator it = subs.begin(); it != subs.end(); ++it)
        if ((*it)->getTag() == tag) {
            subs.erase(it);
            return;
        }
}

std::vector<SubAccountRouter::SubAccountPtr> SubAccountRouter::getSubAccounts(const std::string& parentKey) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::map<std::string, Parent>::const_iterator parent = m_parents.find(parentKey);
    // A copy, so the caller can walk it without the mutex; an unknown parent gives an empty list
    // and no entry is created.
    return parent == m_parents.end() ? std::vector<SubAccountPtr>() : parent->second.subs;
}

void SubAccountRouter::addOrderInfo(const std::string& parentKey, OrderInfoPtr info) {
    if (!info) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_parents[parentKey].infos.push_back(info);
}

void SubAccountRouter::setOrderInfos(const std::string& parentKey, const std::list<OrderInfoPtr>& infos) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_parents[parentKey].infos = infos;
}

void SubAccountRouter::setLastSettlements(const std::string& parentKey, const std::map<std::string, double>& prices) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_parents[parentKey].settlements = prices;
}

// An order belongs to the parent's tasks when one tag matches it in either of two ways: front,
// session and order reference together, or the system order ID. With m_nRespId2 = 1, m_nRespId1 =
// 77 and reference "5", a tag names the order of front 1, session 77, reference "5" even while
// that order has no system ID.
bool SubAccountRouter::namesOrder(const Parent& parent, const COrderDetail& order) {
    for (const OrderInfoPtr& info : parent.infos) {
        if (!info || !info->m_orderTag) continue;
        const COrderTag& broker = *info->m_orderTag;
        // The ids the sub-account's run keys the parent's order by.
        if (broker.m_nRespId2 == order.m_nFrontID && broker.m_nRespId1 == order.m_nSessionID &&
            broker.m_strOrderRef == order.m_strOrderRef)
            return true;
        // Without the emptiness test, a tag and an order that both lack a system ID would match
        // each other.
        if (!broker.m_strOrderSysID.empty() && broker.m_strOrderSysID == order.m_strOrderSysID) return true;
    }
    return false;
}

// The parent's order, when onRecord found it in the store, lets a tag that holds only front,
// session and reference claim the deal; otherwise the system ID decides.
bool SubAccountRouter::namesDeal(const Parent& parent, const CDealDetail& deal, const COrderDetail* order) {
    if (deal.m_strOrderSysID.empty()) return false;
    if (order && namesOrder(parent, *order)) return true;
    for (const OrderInfoPtr& info : parent.infos)
        if (info && info->m_orderTag && info->m_orderTag->m_strOrderSysID == deal.m_strOrderSysID) return true;
    return false;
}

void SubAccountRouter::onRecord(const std::string& key, const IDataPtr& record) {
    if (!record) return;
    const int type = record->getBaseId();
    if (type != COrderDetail::STORE_ID && type != CDealDetail::STORE_ID && type != CAccountDetail::STORE_ID &&
        type != CPositionDetail::STORE_ID)
        return;
    std::vector<SubAccountPtr> subs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::map<std::string, Parent>::const_iterator parent = m_parents.find(key);
        if (parent == m_parents.end() || parent->second.subs.empty() || parent->second.pending) return;
        subs = parent->second.subs;
    }
    // The sub-accounts' kinds and the deal's order are read without the router's mutex: they
    // take store locks.
    bool super = false, passThrough = false;
    for (const SubAccountPtr& sub : subs) {
        super = super || DataHelper::isSuperAccount(sub->getAccountInfo());
        passThrough = passThrough || sub->isPassSub();
    }
    const boost::shared_ptr<CDealDetail> deal = boost::dynamic_pointer_cast<CDealDetail>(record);
    boost::shared_ptr<COrderDetail> dealOrder;
    // A super account reacts to any of the four record types, so the order is looked up only when
    // the decision can depend on it.
    if (!super && deal && !deal->m_strOrderSysID.empty()) {
        boost::shared_ptr<DataCenter> dataCenter = coreDataCenter();
        CAccountDataPtr store = dataCenter ? dataCenter->getAccount(key) : CAccountDataPtr();
        if (store) dealOrder = store->getOrderById(deal->m_strOrderSysID);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::map<std::string, Parent>::iterator parent = m_parents.find(key);
        // Checked again because the mutex was free in between: the sub-accounts may be gone, or
        // another thread may have scheduled the run, and only one thread may set the mark.
        if (parent == m_parents.end() || parent->second.subs.empty() || parent->second.pending) return;
        bool changes = super;
        if (!changes && type == CPositionDetail::STORE_ID) changes = passThrough;
        if (!changes && type == COrderDetail::STORE_ID) {
            const boost::shared_ptr<COrderDetail> order = boost::dynamic_pointer_cast<COrderDetail>(record);
            changes = order && namesOrder(parent->second, *order);
        }
        if (!changes && deal) changes = namesDeal(parent->second, *deal, dealOrder.get());
        // The parent's funds record alone changes no sub-account that keeps its own.
        if (!changes) return;
        // Set before the post, since calcNow clears it and could run on the strand before this
        // thread goes on.
        parent->second.pending = true;
    }
    net::RPCEngine* engine = net::RPCEngine::instance();
    if (!engine || !engine->getDisPatcherStrand()) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "SubAccountRouter::onRecord : no dispatcher, %s",
                  key.c_str());
        // The mark is taken back; left set, it would make later records wait for a run that was
        // not posted.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_parents[key].pending = false;
        return;
    }
    // The handler holds a weak pointer, so a queued run does not keep the router alive and does
    // nothing once it is gone. shared_from_this needs the router to be owned by a
    // boost::shared_ptr.
    boost::weak_ptr<SubAccountRouter> weak = shared_from_this();
    boost::asio::post(*engine->getDisPatcherStrand(), [weak, key]() {
        SubAccountRouterPtr self = weak.lock();
        if (self) self->calcNow(key);
    });
}

bool SubAccountRouter::calcNow(const std::string& parentKey) {
    Parent copy;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::map<std::string, Parent>::iterator parent = m_parents.find(parentKey);
        if (parent == m_parents.end()) return false;
        // Pushes from here on schedule the next run.
        parent->second.pending = false;
        // Taken in the same locked step as the clearing, so information added before it is in this
        // run. The mark is cleared even if the store turns out to be missing, so later records can
        // still schedule a run.
        copy = parent->second;
    }
    boost::shared_ptr<DataCenter> dataCenter = coreDataCenter();
    boost::shared_ptr<CAccountData> store = dataCenter ? dataCenter->getAccount(parentKey) : CAccountDataPtr();
    if (!store) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "SubAccountRouter::calcNow : no store of the parent %s",
                  parentKey.c_str());
        return false;
    }
    for (const SubAccountPtr& sub : copy.subs) sub->calcAccount(store, copy.infos, copy.settlements);
    return true;
}

}  // namespace zavodurez
