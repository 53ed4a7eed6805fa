#pragma once
// COrderPriceLimitRule: an order price limit rule of a category: which prices are forbidden
// (limit prices, market price, deviations from the previous close or the current price) and the
// volume cap, with when it applies. Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CTriggerCondition.h"
#include "recstore/records/CTimeRangeLimit.h"

namespace zavodurez {

#define ZW_COrderPriceLimitRule_FIELDS(F)       \
    F(int, m_nCategoryId)                       \
    F(std::string, m_strCategoryName)           \
    F(CTriggerConditionPtr, m_triggerCondition) \
    F(CTimeRangeLimitPtr, m_timeRange)          \
    F(bool, m_bPreCloseDeviationForbidden)      \
    F(bool, m_bLimitDownForbidden)              \
    F(bool, m_bMarketPriceForbidden)            \
    F(double, m_dPreCloseDeviationRatio)        \
    F(bool, m_bLimitUpForbidden)                \
    F(bool, m_bCurrentDeviationForbidden)       \
    F(double, m_dCurrentDeviationRatio)         \
    F(bool, m_bVolumeCapOn)                     \
    F(int, m_nVolumeCap)

class COrderPriceLimitRule : public IData {
    ZW_RECORD(COrderPriceLimitRule, IData, 20039, -1, ZW_COrderPriceLimitRule_FIELDS)
};
typedef boost::shared_ptr<COrderPriceLimitRule> COrderPriceLimitRulePtr;

}  // namespace zavodurez
