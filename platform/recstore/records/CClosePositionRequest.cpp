#include "recstore/records/CClosePositionRequest.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CClosePositionRequest, ZW_CClosePositionRequest_FIELDS)

std::string CClosePositionRequest::genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                                          const std::string& instrumentId, const std::string& tradeId) {
    return joinKey(account, exchangeId, instrumentId, tradeId);
}

std::string CClosePositionRequest::getKey() const {
    return genKey(m_accountInfo, m_strExchangeID, m_strInstrumentID, m_strTradeID);
}

}  // namespace zavodurez
