#include "recstore/records/COrderDetail.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(COrderDetail, ZW_COrderDetail_FIELDS)

std::string COrderDetail::genKey(const CAccountInfoPtr& account, int frontId, int sessionId,
                                 const std::string& orderRef) {
    return joinKey(account, frontId, sessionId, orderRef);
}

std::string COrderDetail::getKey() const { return *keptKey(); }

SharedKeyText COrderDetail::keptKey() const {
    return m_keyMemo.shared([this] { return genKey(m_accountInfo, m_nFrontID, m_nSessionID, m_strOrderRef); },
                         memoPart(m_accountInfo), m_nFrontID, m_nSessionID, m_strOrderRef);
}

}  // namespace zavodurez
