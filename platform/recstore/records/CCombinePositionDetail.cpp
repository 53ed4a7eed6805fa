#include "recstore/records/CCombinePositionDetail.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCombinePositionDetail, ZW_CCombinePositionDetail_FIELDS)

std::string CCombinePositionDetail::genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                                           const std::string& comTradeId, int legId) {
    return joinKey(account, exchangeId, comTradeId, legId);
}

std::string CCombinePositionDetail::getKey() const {
    return genKey(m_accountInfo, m_strExchangeID, m_strComTradeID, m_nLegId);
}

}  // namespace zavodurez
