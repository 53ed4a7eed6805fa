#pragma once
// OrderDealIndex: an account store's orders by order system id and by order tag, and its
// deals by order system id (then deal key). Owned by CAccountData, which notes every order
// and deal it files and rebuilds the index when the store starts.
//
// Not thread-safe: the store calls it under its own lock.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "recstore/IData.h"

namespace zavodurez {

class CDealDetail;
class COrderDetail;

class OrderDealIndex {
public:
    // An order record (others are ignored) is indexed by its system id, when it has one, and
    // by its tag, when it has one.
    void noteOrder(const IDataPtr& data);
    // A deal record (others are ignored) filed under `key`.
    void noteDeal(const std::string& key, const IDataPtr& data);
    void clear();

    boost::shared_ptr<COrderDetail> orderBySysId(const std::string& orderSysId) const;
    boost::shared_ptr<COrderDetail> orderByTag(const std::string& tagKey) const;
    // Appends to out the deals of the order on the exchange, in deal-key order.
    void appendDeals(const std::string& orderSysId, const std::string& exchangeId,
                     std::vector<boost::shared_ptr<CDealDetail> >& out) const;

    void eraseOrder(const std::string& orderSysId) { m_ordersBySysId.erase(orderSysId); }
    void eraseOrderTag(const std::string& tagKey) { m_ordersByTag.erase(tagKey); }
    void eraseDealsOf(const std::string& orderSysId) { m_dealsByOrder.erase(orderSysId); }

private:
    typedef std::map<std::string, IDataPtr> RecordMap;
    // Looked up by whole key only, once per order filed: hashed.
    typedef std::unordered_map<std::string, IDataPtr> OrderMap;

    OrderMap m_ordersBySysId;
    OrderMap m_ordersByTag;
    std::map<std::string, RecordMap> m_dealsByOrder;
};

}  // namespace zavodurez
