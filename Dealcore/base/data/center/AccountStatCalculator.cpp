/*
 * Keeps two tallies per account and instrument, one for placed orders and one for cancelled ones,
 * and joins them on request. updateOrderDetail writes a 0 or 1 under the order's key in both, so a
 * repeated update corrects the earlier mark instead of adding to the count.
 */
#include "Dealcore/base/data/center/AccountStatCalculator.h"

#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/COrderDetail.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

void AccountStatCalculator::updateOrderDetail(boost::shared_ptr<COrderDetail> order) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!order || !order->m_accountInfo) return;
    const std::string instrumentKey = utils::zwStockKey(order->m_strExchangeID, order->m_strInstrumentID);
    const std::string orderKey = order->getKey();
    const std::string accountKey = order->m_accountInfo->getKey();
    const int status = order->m_nOrderStatus;
    // A rejected order gets 0: one first seen as accepted and later rejected drops from 1 back to
    // 0.
    m_orderTallies[accountKey][instrumentKey].update(orderKey, status == ENTRUST_STATUS_REJECTED ? 0 : 1);
    const bool cancelled = status == ENTRUST_STATUS_CANCELED_5 || status == ENTRUST_STATUS_CANCELED_6;
    m_cancelTallies[accountKey][instrumentKey].update(orderKey, cancelled ? 1 : 0);
}

// Looks the account up with find, so asking for an unknown one adds no entry. The caller holds the
// mutex.
std::map<std::string, int> AccountStatCalculator::getDataImpl(const TallyMap& tallies, std::string accountKey) const {
    std::map<std::string, int> result;
    TallyMap::const_iterator account = tallies.find(accountKey);
    if (account == tallies.end()) return result;
    for (const auto& instrument : account->second) result[instrument.first] = instrument.second.sum();
    return result;
}

std::map<std::string, std::pair<int, int> > AccountStatCalculator::getAccountOrderCancelTimes(
    std::string accountKey) const {
    // Both sums are taken under one lock and so describe the same moment; the join needs no lock.
    std::map<std::string, int> orders, cancels;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        orders = getDataImpl(m_orderTallies, accountKey);
        cancels = getDataImpl(m_cancelTallies, accountKey);
    }
    std::map<std::string, std::pair<int, int> > result;
    for (const auto& o : orders) {
        // After clearAccount an instrument has orders but no cancel entry: a pair of 5 and 2 then
        // reads 5 and 0.
        std::map<std::string, int>::const_iterator c = cancels.find(o.first);
        result[o.first] = std::make_pair(o.second, c == cancels.end() ? 0 : c->second);
    }
    return result;
}

void AccountStatCalculator::clearAccount(std::string accountKey) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_cancelTallies[accountKey].clear();
}

}  // namespace zavodurez
