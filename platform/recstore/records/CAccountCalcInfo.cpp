#include "recstore/records/CAccountCalcInfo.h"

namespace zavodurez {

ZW_RECORD_IMPL(CAccountCalcInfo, ZW_CAccountCalcInfo_FIELDS)

}  // namespace zavodurez
