#include "recstore/records/CStkCompacts.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CStkCompacts, ZW_CStkCompacts_FIELDS)

std::string CStkCompacts::genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                                 const std::string& instrumentId, int openDate, const std::string& entrustNo) {
    return joinKey(account, exchangeId, instrumentId, openDate, entrustNo);
}

std::string CStkCompacts::getKey() const {
    return genKey(m_accountInfo, m_strExchangeID, m_strInstrumentID, m_nOpenDate, m_strEntrustNo);
}

}  // namespace zavodurez
