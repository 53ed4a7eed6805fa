#include "recstore/records/CPledgeRatioInfo.h"

namespace zavodurez {

ZW_RECORD_IMPL(CPledgeRatioInfo, ZW_CPledgeRatioInfo_FIELDS)

}  // namespace zavodurez
