/*
 * Two maps are kept in step: the deals grouped under each order text, and the order text each deal
 * key was last placed under. Notices update them only once they are built, since an unbuilt index
 * reads the whole table at its first look-up anyway. Both look-ups, and the self-check of a built
 * index, go through prepare(), which rebuilds, rechecks or does nothing before the groups are
 * read.
 */
#include "Dealcore/base/data/store/DealsByOrder.h"

#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/records/CDealDetail.h"

namespace zavodurez {

// Only a reference is kept, so the table must outlive this object.
DealsByOrder::DealsByOrder(const RecordTable& table) : m_table(table) {}

bool DealsByOrder::concerns(int typeId) const { return typeId == CDealDetail::TYPE_ID || typeId == ANY_TYPE; }

void DealsByOrder::filed(int typeId, const std::string& key, const IData*, const IDataPtr& record) {
    if (typeId == CDealDetail::TYPE_ID && m_built) place(key, record);
}

void DealsByOrder::removed(int typeId, const std::string& key, const IDataPtr&) {
    if (typeId == CDealDetail::TYPE_ID && m_built) erase(key);
}

void DealsByOrder::changedInPlace(int typeId, const std::string&, const std::string&) {
    // A quote changes no deal.
    if (typeId != QUOTED && concerns(typeId) && m_built) m_stale = true;
}

void DealsByOrder::place(const std::string& key, const IDataPtr& record) {
    const CDealDetail* deal = dynamic_cast<const CDealDetail*>(record.get());
    // Null or a record of another class leaves the index, because the look-ups and recheck() cast
    // the held records statically.
    if (!deal) {
        erase(key);
        return;
    }
    std::unordered_map<std::string, std::string>::iterator known = m_orderOfKey.find(key);
    // A key held under order A whose deal now names B must leave A's group first, or it would be
    // listed under both.
    if (known != m_orderOfKey.end() && known->second != deal->m_strOrderSysID) {
        erase(key);
        // The erase invalidated the iterator; end() makes the next line enter the key under its
        // new order.
        known = m_orderOfKey.end();
    }
    if (known == m_orderOfKey.end()) m_orderOfKey.emplace(key, deal->m_strOrderSysID);
    IDataPtr& slot = m_dealsOfOrder[deal->m_strOrderSysID][key];
    if (slot != record) slot = record;
}

void DealsByOrder::erase(const std::string& key) {
    std::unordered_map<std::string, std::string>::iterator known = m_orderOfKey.find(key);
    if (known == m_orderOfKey.end()) return;
    // Goes by the order text remembered at placing, as the record itself may name another order by
    // now.
    std::unordered_map<std::string, DealMap>::iterator deals = m_dealsOfOrder.find(known->second);
    if (deals != m_dealsOfOrder.end()) {
        deals->second.erase(key);
        // No empty group stays behind: verify() compares the number of groups with a fresh build,
        // which has none.
        if (deals->second.empty()) m_dealsOfOrder.erase(deals);
    }
    m_orderOfKey.erase(known);
}

// The table hands its deals in key order, each key once: each goes to the end of its order's
// map with no look-up of a key placed before, into tables sized once.
void DealsByOrder::rebuild() {
    const RecordTable::RecordMap& deals = m_table.map(CDealDetail::TYPE_ID);
    m_dealsOfOrder.clear();
    m_orderOfKey.clear();
    m_orderOfKey.reserve(deals.size());
    m_built = true;
    m_stale = false;
    for (const auto& entry : deals) {
        const CDealDetail* deal = dynamic_cast<const CDealDetail*>(entry.second.get());
        if (!deal) continue;
        m_orderOfKey.emplace(entry.first, deal->m_strOrderSysID);
        DealMap& ofOrder = m_dealsOfOrder[deal->m_strOrderSysID];
        ofOrder.emplace_hint(ofOrder.end(), entry.first, entry.second);
    }
}

// Records changed in place keep their keys and their class, and every deal of the table is
// held: a walk over the groups finds the few deals whose order text changed, with no look-up of
// the others, and only those move.
void DealsByOrder::recheck() {
    m_stale = false;
    // Collected first, with copies of the keys, because place() alters the very maps being walked.
    std::vector<std::pair<std::string, IDataPtr> > moved;
    for (const auto& group : m_dealsOfOrder)
        for (const auto& entry : group.second)
            if (static_cast<const CDealDetail&>(*entry.second).m_strOrderSysID != group.first)
                moved.emplace_back(entry.first, entry.second);
    for (const auto& deal : moved) place(deal.first, deal.second);
}

void DealsByOrder::prepare() {
    // An open map may change without a notice for each record, so what was built a moment ago
    // cannot be relied on.
    if (!m_built || m_table.isOpen(CDealDetail::TYPE_ID))
        rebuild();
    else if (m_stale)
        recheck();
}

void DealsByOrder::append(const std::string& orderSysId, const std::string* exchangeId,
                          std::vector<boost::shared_ptr<CDealDetail> >& out) {
    prepare();
    std::unordered_map<std::string, DealMap>::const_iterator it = m_dealsOfOrder.find(orderSysId);
    if (it == m_dealsOfOrder.end()) return;
    // Room for the whole group, an upper bound when an exchange filters it.
    out.reserve(out.size() + it->second.size());
    for (const auto& entry : it->second) {
        boost::shared_ptr<CDealDetail> deal = boost::static_pointer_cast<CDealDetail>(entry.second);
        if (!exchangeId || isSameMarket(deal->m_strExchangeID, *exchangeId)) out.push_back(deal);
    }
}

// Deals of 300 and 200 on one exchange and 100 on another give 500 for the first exchange and 600
// for null. An unknown order gives 0.
int DealsByOrder::volumeOf(const std::string& orderSysId, const std::string* exchangeId) {
    prepare();
    std::unordered_map<std::string, DealMap>::const_iterator it = m_dealsOfOrder.find(orderSysId);
    if (it == m_dealsOfOrder.end()) return 0;
    int volume = 0;
    for (const auto& entry : it->second) {
        const CDealDetail& deal = static_cast<const CDealDetail&>(*entry.second);
        if (!exchangeId || isSameMarket(deal.m_strExchangeID, *exchangeId)) volume += deal.m_nVolume;
    }
    return volume;
}

std::string DealsByOrder::verify() {
    if (!m_built) return std::string();
    // Brings in pending in-place changes first, so they are not reported as differences.
    prepare();
    DealsByOrder fresh(m_table);
    fresh.rebuild();
    for (const auto& order : fresh.m_dealsOfOrder) {
        std::unordered_map<std::string, DealMap>::const_iterator mine = m_dealsOfOrder.find(order.first);
        // Compares keys and record pointers, so an equal copy of a record under the same key still
        // differs.
        if (mine == m_dealsOfOrder.end() || mine->second != order.second)
            return "deals of order " + order.first + ": " +
                   (mine == m_dealsOfOrder.end() ? std::string("missing") : std::string("differ from the map"));
    }
    // The loop shows only that each fresh order is held here; with A and B fresh but A, B and C
    // held, the sizes 2 and 3 tell.
    if (fresh.m_dealsOfOrder.size() != m_dealsOfOrder.size())
        return "deals by order: holds an order whose deals the map does not";
    if (fresh.m_orderOfKey != m_orderOfKey) return "deals by order: deal keys and orders disagree";
    return std::string();
}

}  // namespace zavodurez
