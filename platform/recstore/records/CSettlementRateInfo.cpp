#include "recstore/records/CSettlementRateInfo.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CSettlementRateInfo, ZW_CSettlementRateInfo_FIELDS)

std::string CSettlementRateInfo::genKey(const std::string& tradeDate, int offsetFlag) {
    return joinKey(tradeDate, offsetFlag);
}

std::string CSettlementRateInfo::getKey() const { return genKey(m_strTradeDate, m_nOffsetFlag); }

}  // namespace zavodurez
