#include "recstore/records/CStockSettlementDetail.h"

namespace zavodurez {

ZW_RECORD_IMPL(CStockSettlementDetail, ZW_CStockSettlementDetail_FIELDS)

}  // namespace zavodurez
