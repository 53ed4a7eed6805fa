#include "recstore/records/CAccountOrderStaticsData.h"

namespace zavodurez {

ZW_RECORD_IMPL(CAccountOrderStaticsData, ZW_CAccountOrderStaticsData_FIELDS)

}  // namespace zavodurez
