#include "recstore/records/CRCTypeKey.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CRCTypeKey, ZW_CRCTypeKey_FIELDS)

std::string CRCTypeKey::genKey(int scopeType, int ruleKind, const std::string& scopeObjectId, int subType) {
    return joinKey(scopeType, ruleKind, scopeObjectId, subType);
}

std::string CRCTypeKey::getKey() const { return genKey(m_eScopeType, m_nRuleKind, m_strScopeObjectId, m_nSubType); }

}  // namespace zavodurez
