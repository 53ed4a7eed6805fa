#pragma once
// CTriggerCondition: the condition under which a risk rule fires: the figure's terms (the first
// item's label names it) and its range. Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CAssetsWeightInfo.h"
#include "recstore/records/CValueRange.h"

namespace zavodurez {

#define ZW_CTriggerCondition_FIELDS(F)               \
    F(bool, m_bOn)                                   \
    F(std::vector<CAssetsWeightInfoPtr>, m_vecItems) \
    F(CValueRangePtr, m_range)

class CTriggerCondition : public IData {
    ZW_RECORD(CTriggerCondition, IData, 20070, -1, ZW_CTriggerCondition_FIELDS)
};
typedef boost::shared_ptr<CTriggerCondition> CTriggerConditionPtr;

}  // namespace zavodurez
