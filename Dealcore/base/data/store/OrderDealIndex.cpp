/*
 * Files each order in two hash maps, one by system id and one by the key of its tag, both sharing
 * the same record. noteOrder fills them, and the two look-ups go through one helper.
 */
#include "Dealcore/base/data/store/OrderDealIndex.h"

#include "recstore/RecordCast.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CZwOrderTag.h"

namespace zavodurez {

namespace {

typedef std::unordered_map<std::string, IDataPtr> OrderMap;

boost::shared_ptr<COrderDetail> orderIn(const OrderMap& orders, const std::string& key) {
    OrderMap::const_iterator it = orders.find(key);
    // An unknown key and a record of another class both give a null pointer.
    return it == orders.end() ? boost::shared_ptr<COrderDetail>() : boost::dynamic_pointer_cast<COrderDetail>(it->second);
}

}  // namespace

namespace {

// Files the record under the key; an entry that already holds it is left as it is.
void fileUnder(OrderMap& index, const std::string& key, const IDataPtr& data) {
    // A new key gets a null entry here, which differs from the record and is then filled.
    IDataPtr& entry = index[key];
    if (entry != data) entry = data;
}

}  // namespace

void OrderDealIndex::noteOrder(const IDataPtr& data) {
    const COrderDetail* order = recordAs<COrderDetail>(data.get());
    if (!order) return;
    // An order noted before it has a system id is filed by tag alone; noting it again once the id
    // is set adds this entry.
    if (!order->m_strOrderSysID.empty()) fileUnder(m_ordersBySysId, order->m_strOrderSysID, data);
    if (order->m_orderTag) fileUnder(m_ordersByTag, order->m_orderTag->getKey(), data);
}

void OrderDealIndex::clear() {
    m_ordersBySysId.clear();
    m_ordersByTag.clear();
}

boost::shared_ptr<COrderDetail> OrderDealIndex::orderBySysId(const std::string& orderSysId) const {
    return orderIn(m_ordersBySysId, orderSysId);
}

boost::shared_ptr<COrderDetail> OrderDealIndex::orderByTag(const std::string& tagKey) const {
    return orderIn(m_ordersByTag, tagKey);
}

}  // namespace zavodurez
