#include "recstore/records/COptionRateDetail.h"

namespace zavodurez {

ZW_RECORD_IMPL(COptionRateDetail, ZW_COptionRateDetail_FIELDS)

}  // namespace zavodurez
