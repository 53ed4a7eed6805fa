#include "recstore/records/CAccountDetail.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CAccountDetail, ZW_CAccountDetail_FIELDS)

std::string CAccountDetail::genKey(const CAccountInfoPtr& account) { return keyPart(account); }

std::string CAccountDetail::getKey() const { return genKey(m_accountInfo); }

}  // namespace zavodurez
