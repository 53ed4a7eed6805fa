#include "recstore/records/CStructuredFundInfo.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CStructuredFundInfo, ZW_CStructuredFundInfo_FIELDS)

std::string CStructuredFundInfo::genKey(const std::string& exchangeId, const std::string& instrumentId) {
    return joinKey(exchangeId, instrumentId);
}

std::string CStructuredFundInfo::getKey() const { return genKey(m_strExchangeID, m_strInstrumentID); }

std::map<std::string, double> CStructuredFundInfo::sonRatioMap() const {
    return keyedToMap(m_vecSonCodes, m_vecSonRatios);
}

void CStructuredFundInfo::setSonRatio(const std::string& sonCode, double ratio) {
    keyedSet(m_vecSonCodes, m_vecSonRatios, sonCode, ratio);
}

}  // namespace zavodurez
