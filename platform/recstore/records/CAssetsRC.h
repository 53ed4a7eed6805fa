#pragma once
// CAssetsRC: an asset rule: numerator and denominator terms, thresholds, and when it applies.
// Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CTimeRangeLimit.h"
#include "recstore/records/CTriggerCondition.h"
#include "recstore/records/CAssetsWeightInfo.h"
#include "recstore/records/CAssetsThresholdItem.h"

namespace zavodurez {

#define ZW_CAssetsRC_FIELDS(F)                               \
    F(int, m_nId)                                            \
    F(CTimeRangeLimitPtr, m_timeRange)                       \
    F(CTriggerConditionPtr, m_triggerCondition)              \
    F(std::string, m_strName)                                \
    F(std::vector<CAssetsWeightInfoPtr>, m_vecNumerators)    \
    F(std::vector<CAssetsWeightInfoPtr>, m_vecDenominators)  \
    F(std::vector<CAssetsThresholdItemPtr>, m_vecThresholds)

class CAssetsRC : public IData {
    ZW_RECORD(CAssetsRC, IData, 20006, -1, ZW_CAssetsRC_FIELDS)
};
typedef boost::shared_ptr<CAssetsRC> CAssetsRCPtr;

}  // namespace zavodurez
