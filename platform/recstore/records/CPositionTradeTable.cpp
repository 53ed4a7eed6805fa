#include "recstore/records/CPositionTradeTable.h"

namespace zavodurez {

ZW_RECORD_IMPL(CPositionTradeTable, ZW_CPositionTradeTable_FIELDS)

}  // namespace zavodurez
