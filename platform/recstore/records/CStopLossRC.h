#pragma once
// CStopLossRC: a stop-loss rule on a product's net value: its ranges and when it applies. Plain
// record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CTriggerCondition.h"
#include "recstore/records/CTimeRangeLimit.h"
#include "recstore/records/CStopLossRangeItem.h"

namespace zavodurez {

#define ZW_CStopLossRC_FIELDS(F)                           \
    F(CTriggerConditionPtr, m_triggerCondition)            \
    F(CTimeRangeLimitPtr, m_timeRange)                     \
    F(std::vector<CStopLossRangeItemPtr>, m_vecRangeItems)

class CStopLossRC : public IData {
    ZW_RECORD(CStopLossRC, IData, 20063, -1, ZW_CStopLossRC_FIELDS)
};
typedef boost::shared_ptr<CStopLossRC> CStopLossRCPtr;

}  // namespace zavodurez
