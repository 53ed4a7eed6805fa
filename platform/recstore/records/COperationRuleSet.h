#pragma once
// COperationRuleSet: a named set of operation rules of a product, with when it applies. Plain
// record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CTimeRangeLimit.h"
#include "recstore/records/CTriggerCondition.h"
#include "recstore/records/COperationTypedStockRC.h"

namespace zavodurez {

#define ZW_COperationRuleSet_FIELDS(F)                             \
    F(std::string, m_strName)                                      \
    F(CTimeRangeLimitPtr, m_timeRange)                             \
    F(CTriggerConditionPtr, m_triggerCondition)                    \
    F(std::vector<COperationTypedStockRCPtr>, m_vecOperationRules)

class COperationRuleSet : public IData {
    ZW_RECORD(COperationRuleSet, IData, 20051, -1, ZW_COperationRuleSet_FIELDS)
};
typedef boost::shared_ptr<COperationRuleSet> COperationRuleSetPtr;

}  // namespace zavodurez
