#include "recstore/records/CInstrumentFee.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CInstrumentFee, ZW_CInstrumentFee_FIELDS)

std::string CInstrumentFee::genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                                   const std::string& instrumentId) {
    return joinKey(exchangeId, instrumentId, account);
}

std::string CInstrumentFee::getKey() const {
    if (!m_instrumentDetail) return genKey(m_accountInfo, "", "");
    return genKey(m_accountInfo, m_instrumentDetail->m_strExchangeID, m_instrumentDetail->m_strInstrumentID);
}

}  // namespace zavodurez
