#pragma once
// SubAccountRouter: carries a parent account's orders and deals to its sub-accounts. The host
// registers each sub-account under its parent's account key, with the order information of
// the tasks (which order is whose) and the last settlement prices. A record the data centre
// files in a parent's store that changes one of its sub-accounts schedules one calculation of
// that parent's sub-accounts (SubAccount::calcAccount) on the RPC dispatcher strand: an order
// the order information names, a deal of such an order; with a super account (a copy of the
// whole account) registered, every order, deal, funds record and position; with a
// pass-through sub-account, the parent's positions. Pushes arriving before the run join it.
// calcNow runs it on the caller's thread.
//
// Any thread. The router's mutex guards its tables only and is never held while a
// sub-account calculates; runs of one parent are serialised by the parent store's lock, which
// calcAccount takes first. A registered sub-account is driven from the strand: the host's own
// calls on it take the parent store's CAccountData::Lock.
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/IData.h"

namespace zavodurez {

class CDealDetail;
class COrderDetail;
class COrderInfo;
class SubAccount;

class DEALCORE_EXPORT SubAccountRouter : public boost::enable_shared_from_this<SubAccountRouter>,
                                          boost::noncopyable {
public:
    typedef boost::shared_ptr<SubAccount> SubAccountPtr;
    typedef boost::shared_ptr<COrderInfo> OrderInfoPtr;

    // A sub-account already registered under the parent (the same tag) is replaced.
    void addSubAccount(const std::string& parentKey, SubAccountPtr sub);
    void removeSubAccount(const std::string& parentKey, const std::string& tag);
    std::vector<SubAccountPtr> getSubAccounts(const std::string& parentKey) const;
    // The order information of a task's order for a sub-account of the parent; kept until
    // replaced by setOrderInfos.
    void addOrderInfo(const std::string& parentKey, OrderInfoPtr info);
    void setOrderInfos(const std::string& parentKey, const std::list<OrderInfoPtr>& infos);
    void setLastSettlements(const std::string& parentKey, const std::map<std::string, double>& prices);

    // The data centre filed the record in the store of the key.
    void onRecord(const std::string& key, const IDataPtr& record);
    // Calculates every sub-account of the parent now; false when the parent has no store.
    bool calcNow(const std::string& parentKey);

private:
    struct Parent;
    // Under m_mutex.
    static bool namesOrder(const Parent& parent, const COrderDetail& order);
    static bool namesDeal(const Parent& parent, const CDealDetail& deal, const COrderDetail* order);

    struct Parent {
        std::vector<SubAccountPtr> subs;
        std::list<OrderInfoPtr> infos;
        std::map<std::string, double> settlements;
        bool pending = false;
    };

    mutable std::mutex m_mutex;
    std::map<std::string, Parent> m_parents;
};

typedef boost::shared_ptr<SubAccountRouter> SubAccountRouterPtr;

}  // namespace zavodurez
