#pragma once
// CRCTypeKey: the identity and description of one risk rule: scope (type, object id, name), rule
// kind, sub-type, names, condition and range texts. Plain record; callers sharing one hold
// IData::Lock.
// Key: scope type ____ rule kind ____ scope object id ____ sub-type (the object id may itself
// hold separators: account keys).
#include <string>
#include <vector>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CRCTypeKey_FIELDS(F)                  \
    F(int, m_eScopeType)                         \
    F(int, m_nRuleKind)                          \
    F(std::string, m_strScopeObjectId)           \
    F(std::string, m_strScopeName)               \
    F(int, m_nSubType)                           \
    F(std::string, m_strRuleName)                \
    F(std::string, m_strDescription)             \
    F(int, m_nConditionFlag)                     \
    F(std::string, m_strCondition)               \
    F(std::vector<std::string>, m_vecRangeTexts)

class CRCTypeKey : public IData {
    ZW_RECORD(CRCTypeKey, IData, 20054, -1, ZW_CRCTypeKey_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(int scopeType, int ruleKind, const std::string& scopeObjectId, int subType);
};
typedef boost::shared_ptr<CRCTypeKey> CRCTypeKeyPtr;

}  // namespace zavodurez
