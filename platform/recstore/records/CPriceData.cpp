#include "recstore/records/CPriceData.h"

namespace zavodurez {

ZW_RECORD_IMPL(CPriceData, ZW_CPriceData_FIELDS)

std::string CPriceData::genKey(int platformId, const std::string& exchangeId, const std::string& instrumentId) {
    return std::to_string(platformId) + KEY_SPLITTER + exchangeId + KEY_SPLITTER + instrumentId;
}

std::string CPriceData::getKey() const { return genKey(m_nPlatformId, m_strExchangeID, m_strInstrumentID); }

}  // namespace zavodurez
