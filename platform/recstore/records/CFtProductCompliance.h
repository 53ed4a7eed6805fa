#pragma once
// CFtProductCompliance: volume limits of one futures product (open, cancel and position volumes,
// each an alarm and a forbid level) and the hedge flags it covers (bits 1, 2, 4). Value record,
// copied freely; no lock of its own.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CFtProductCompliance_FIELDS(F) \
    F(std::string, m_strProduct)          \
    F(int, m_nOpenAlarmVolume)            \
    F(int, m_nOpenForbidVolume)           \
    F(int, m_nCancelAlarmVolume)          \
    F(int, m_nCancelForbidVolume)         \
    F(int, m_nPositionAlarmVolume)        \
    F(int, m_nPositionForbidVolume)       \
    F(int, m_eHedgeFlags)

class CFtProductCompliance : public IData {
    ZW_RECORD(CFtProductCompliance, IData, 20029, -1, ZW_CFtProductCompliance_FIELDS)
};
typedef boost::shared_ptr<CFtProductCompliance> CFtProductCompliancePtr;

}  // namespace zavodurez
