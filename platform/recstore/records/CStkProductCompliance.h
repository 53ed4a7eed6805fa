#pragma once
// CStkProductCompliance: stock cancel-ratio limits: order-count threshold and the alarm and
// forbid ratios (fractions). Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CStkProductCompliance_FIELDS(F) \
    F(int, m_nOrderCountThreshold)         \
    F(double, m_dCancelRatioAlarm)         \
    F(double, m_dCancelRatioForbid)        \
    F(double, m_dWasteRatioAlarm)          \
    F(double, m_dWasteRatioForbid)         \
    F(double, m_dDealRatioAlarm)

class CStkProductCompliance : public IData {
    ZW_RECORD(CStkProductCompliance, IData, 20059, -1, ZW_CStkProductCompliance_FIELDS)
};
typedef boost::shared_ptr<CStkProductCompliance> CStkProductCompliancePtr;

}  // namespace zavodurez
