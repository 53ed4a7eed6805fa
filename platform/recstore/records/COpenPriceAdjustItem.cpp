#include "recstore/records/COpenPriceAdjustItem.h"

namespace zavodurez {

ZW_RECORD_IMPL(COpenPriceAdjustItem, ZW_COpenPriceAdjustItem_FIELDS)

}  // namespace zavodurez
