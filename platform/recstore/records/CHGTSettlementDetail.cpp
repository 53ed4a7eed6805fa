#include "recstore/records/CHGTSettlementDetail.h"

namespace zavodurez {

ZW_RECORD_IMPL(CHGTSettlementDetail, ZW_CHGTSettlementDetail_FIELDS)

}  // namespace zavodurez
