#include "recstore/records/CCommissionRateDetail.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCommissionRateDetail, ZW_CCommissionRateDetail_FIELDS)

}  // namespace zavodurez
