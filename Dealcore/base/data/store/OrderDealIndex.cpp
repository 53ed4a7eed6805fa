#include "Dealcore/base/data/store/OrderDealIndex.h"

#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CZwOrderTag.h"

namespace zavodurez {

namespace {

typedef std::unordered_map<std::string, IDataPtr> OrderMap;

boost::shared_ptr<COrderDetail> orderIn(const OrderMap& orders, const std::string& key) {
    OrderMap::const_iterator it = orders.find(key);
    return it == orders.end() ? boost::shared_ptr<COrderDetail>() : boost::dynamic_pointer_cast<COrderDetail>(it->second);
}

}  // namespace

namespace {

// Files the record under the key; an entry that already holds it is left as it is.
void fileUnder(OrderMap& index, const std::string& key, const IDataPtr& data) {
    IDataPtr& entry = index[key];
    if (entry != data) entry = data;
}

}  // namespace

void OrderDealIndex::noteOrder(const IDataPtr& data) {
    const COrderDetail* order = dynamic_cast<const COrderDetail*>(data.get());
    if (!order) return;
    if (!order->m_strOrderSysID.empty()) fileUnder(m_ordersBySysId, order->m_strOrderSysID, data);
    if (order->m_orderTag) fileUnder(m_ordersByTag, order->m_orderTag->getKey(), data);
}

void OrderDealIndex::noteDeal(const std::string& key, const IDataPtr& data) {
    boost::shared_ptr<CDealDetail> deal = boost::dynamic_pointer_cast<CDealDetail>(data);
    if (!deal) return;
    m_dealsByOrder[deal->m_strOrderSysID][key] = data;
}

void OrderDealIndex::clear() {
    m_ordersBySysId.clear();
    m_dealsByOrder.clear();
    m_ordersByTag.clear();
}

boost::shared_ptr<COrderDetail> OrderDealIndex::orderBySysId(const std::string& orderSysId) const {
    return orderIn(m_ordersBySysId, orderSysId);
}

boost::shared_ptr<COrderDetail> OrderDealIndex::orderByTag(const std::string& tagKey) const {
    return orderIn(m_ordersByTag, tagKey);
}

void OrderDealIndex::appendDeals(const std::string& orderSysId, const std::string& exchangeId,
                                 std::vector<boost::shared_ptr<CDealDetail> >& out) const {
    std::map<std::string, RecordMap>::const_iterator it = m_dealsByOrder.find(orderSysId);
    if (it == m_dealsByOrder.end()) return;
    out.reserve(out.size() + it->second.size());
    for (const auto& entry : it->second) {
        boost::shared_ptr<CDealDetail> deal = boost::dynamic_pointer_cast<CDealDetail>(entry.second);
        if (deal && deal->m_strExchangeID == exchangeId) out.push_back(deal);
    }
}

}  // namespace zavodurez
