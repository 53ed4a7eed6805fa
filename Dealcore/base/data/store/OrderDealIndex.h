#pragma once
// OrderDealIndex: an account store's orders by order system id and by order tag. Owned by
// CAccountData, which notes every order it publishes and rebuilds the index when the store
// starts. (The deals of an order: DealsByOrder.)
//
// Not thread-safe: the store calls it under its own lock.
#include <string>
#include <unordered_map>

#include <boost/shared_ptr.hpp>

#include "recstore/IData.h"

namespace zavodurez {

class COrderDetail;

class OrderDealIndex {
public:
    // An order record (others are ignored) is indexed by its system id, when it has one, and
    // by its tag, when it has one.
    void noteOrder(const IDataPtr& data);
    void clear();

    boost::shared_ptr<COrderDetail> orderBySysId(const std::string& orderSysId) const;
    boost::shared_ptr<COrderDetail> orderByTag(const std::string& tagKey) const;

    void eraseOrder(const std::string& orderSysId) { m_ordersBySysId.erase(orderSysId); }
    void eraseOrderTag(const std::string& tagKey) { m_ordersByTag.erase(tagKey); }

private:
    // Looked up by whole key only, once per order filed: hashed.
    typedef std::unordered_map<std::string, IDataPtr> OrderMap;

    OrderMap m_ordersBySysId;
    OrderMap m_ordersByTag;
};

}  // namespace zavodurez
