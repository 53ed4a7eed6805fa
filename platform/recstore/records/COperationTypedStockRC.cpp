#include "recstore/records/COperationTypedStockRC.h"

namespace zavodurez {

ZW_RECORD_IMPL(COperationTypedStockRC, ZW_COperationTypedStockRC_FIELDS)

}  // namespace zavodurez
