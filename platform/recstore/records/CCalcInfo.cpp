#include "recstore/records/CCalcInfo.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCalcInfo, ZW_CCalcInfo_FIELDS)

}  // namespace zavodurez
