#pragma once
// CPledgeRateInfo: standard bonds per unit of a pledgeable bond (used as given, also when 0).
// Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CPledgeRateInfo_FIELDS(F) \
    F(double, m_dPledgeRate)

class CPledgeRateInfo : public IData {
    ZW_RECORD(CPledgeRateInfo, IData, 20043, -1, ZW_CPledgeRateInfo_FIELDS)
};
typedef boost::shared_ptr<CPledgeRateInfo> CPledgeRateInfoPtr;

}  // namespace zavodurez
