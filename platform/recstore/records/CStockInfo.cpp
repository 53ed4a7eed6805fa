#include "recstore/records/CStockInfo.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CStockInfo, ZW_CStockInfo_FIELDS)

std::string CStockInfo::genKey(const std::string& exchangeId, const std::string& instrumentId) {
    return joinKey(exchangeId, instrumentId);
}

std::string CStockInfo::getKey() const { return genKey(m_strExchangeID, m_strInstrumentID); }

}  // namespace zavodurez
