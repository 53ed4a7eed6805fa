/*
 * Implements the subscription quota record and builds its key in two steps, the account part
 * first, then market and code.
 */
#include "recstore/records/StockQuerySubscribInfoResp.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(StockQuerySubscribInfoResp, ZW_StockQuerySubscribInfoResp_FIELDS)

std::string StockQuerySubscribInfoResp::parentAccountKey(const CAccountInfoPtr& account) {
    // Without an account the part is empty, and the full key then begins with a splitter.
    if (!account) return std::string();
    return joinKey(account->m_nBrokerType, account->m_nPlatformId, account->m_strBrokerId, account->m_nAccountType,
                   account->m_strAccountId) +
           KEY_SPLITTER;
}

std::string StockQuerySubscribInfoResp::genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                                               const std::string& instrumentId) {
    // The account part already ends in a splitter, so two stand in a row before the market.
    // Dropping either would change every key.
    return parentAccountKey(account) + KEY_SPLITTER + exchangeId + KEY_SPLITTER + instrumentId;
}

std::string StockQuerySubscribInfoResp::getKey() const {
    return genKey(m_accountInfo, m_strExchangeID, m_strInstrumentID);
}

}  // namespace zavodurez
