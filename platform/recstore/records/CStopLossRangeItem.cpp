#include "recstore/records/CStopLossRangeItem.h"

namespace zavodurez {

ZW_RECORD_IMPL(CStopLossRangeItem, ZW_CStopLossRangeItem_FIELDS)

}  // namespace zavodurez
