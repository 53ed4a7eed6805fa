#include "recstore/records/CMarginRateDetail.h"

namespace zavodurez {

ZW_RECORD_IMPL(CMarginRateDetail, ZW_CMarginRateDetail_FIELDS)

}  // namespace zavodurez
