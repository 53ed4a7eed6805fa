// SubAccountRouter: the parents' orders and deals to their sub-accounts.
#include "Dealcore/base/data/subaccount/SubAccountRouter.h"

#include <boost/asio/post.hpp>
#include <boost/weak_ptr.hpp>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "toolbox/LogCenter.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {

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

void SubAccountRouter::onRecord(const std::string& key, const IDataPtr& record) {
    if (!record) return;
    const int type = record->getBaseId();
    // Orders and deals move the sub-accounts; the funds record and the positions are what a
    // super account copies.
    if (type != COrderDetail::STORE_ID && type != CDealDetail::STORE_ID && type != CAccountDetail::STORE_ID &&
        type != CPositionDetail::STORE_ID)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::map<std::string, Parent>::iterator parent = m_parents.find(key);
        if (parent == m_parents.end() || parent->second.subs.empty() || parent->second.pending) return;
        parent->second.pending = true;
    }
    net::RPCEngine* engine = net::RPCEngine::instance();
    if (!engine || !engine->getDisPatcherStrand()) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "SubAccountRouter::onRecord : no dispatcher, %s",
                  key.c_str());
        std::lock_guard<std::mutex> lock(m_mutex);
        m_parents[key].pending = false;
        return;
    }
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
