#pragma once
// CPledgeRatioInfo: standard bonds per unit of a pledgeable bond, as the funds calculation reads
// it (0 within 1e-5 or unset counts as 1.0 there). Plain record; callers sharing one hold
// IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CPledgeRatioInfo_FIELDS(F) \
    F(double, m_dConvertRatio)

class CPledgeRatioInfo : public IData {
    ZW_RECORD(CPledgeRatioInfo, IData, 20044, -1, ZW_CPledgeRatioInfo_FIELDS)
};
typedef boost::shared_ptr<CPledgeRatioInfo> CPledgeRatioInfoPtr;

}  // namespace zavodurez
