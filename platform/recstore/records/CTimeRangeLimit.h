#pragma once
// CTimeRangeLimit: the dates and times of day during which a risk rule applies. Plain record;
// callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CTimeRangeLimit_FIELDS(F) \
    F(bool, m_bDateLimitOn)          \
    F(std::string, m_strStartDate)   \
    F(std::string, m_strEndDate)     \
    F(bool, m_bTimeLimitOn)          \
    F(std::string, m_strStartTime)   \
    F(std::string, m_strEndTime)

class CTimeRangeLimit : public IData {
    ZW_RECORD(CTimeRangeLimit, IData, 20068, -1, ZW_CTimeRangeLimit_FIELDS)
};
typedef boost::shared_ptr<CTimeRangeLimit> CTimeRangeLimitPtr;

}  // namespace zavodurez
