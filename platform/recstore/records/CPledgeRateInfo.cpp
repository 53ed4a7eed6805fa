#include "recstore/records/CPledgeRateInfo.h"

namespace zavodurez {

ZW_RECORD_IMPL(CPledgeRateInfo, ZW_CPledgeRateInfo_FIELDS)

}  // namespace zavodurez
