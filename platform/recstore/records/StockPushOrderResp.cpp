/*
 * Implements the StockPushOrderResp record from the field list in its header.
 */
#include "recstore/records/StockPushOrderResp.h"

namespace zavodurez {

ZW_RECORD_IMPL(StockPushOrderResp, ZW_StockPushOrderResp_FIELDS)

}  // namespace zavodurez
