#include "recstore/records/CStkSubjects.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CStkSubjects, ZW_CStkSubjects_FIELDS)

std::string CStkSubjects::genKey(int platformId, const std::string& brokerId, const std::string& exchangeId,
                                 const std::string& instrumentId, const std::string& accountId) {
    return joinKey(platformId, brokerId, exchangeId, instrumentId, accountId);
}

void CStkSubjects::genKeyInto(std::string& key, int platformId, const std::string& brokerId,
                              const std::string& exchangeId, const std::string& instrumentId,
                              const std::string& accountId) {
    joinKeyInto(key, platformId, brokerId, exchangeId, instrumentId, accountId);
}

std::string CStkSubjects::getKey() const {
    return genKey(m_nPlatformId, m_strBrokerId, m_strExchangeID, m_strInstrumentID, m_strAccountId);
}

}  // namespace zavodurez
