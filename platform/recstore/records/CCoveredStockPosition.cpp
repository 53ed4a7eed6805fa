/*
 * Joins account, exchange and instrument into the record's key; getKey feeds its own members
 * through the static genKey, so a key built from loose values matches the record's.
 */
#include "recstore/records/CCoveredStockPosition.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCoveredStockPosition, ZW_CCoveredStockPosition_FIELDS)

std::string CCoveredStockPosition::genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                                          const std::string& instrumentId) {
    return joinKey(account, exchangeId, instrumentId);
}

std::string CCoveredStockPosition::getKey() const { return genKey(m_accountInfo, m_strExchangeID, m_strInstrumentID); }

}  // namespace zavodurez
