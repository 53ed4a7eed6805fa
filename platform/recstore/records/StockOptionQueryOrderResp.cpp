/*
 * Implements the StockOptionQueryOrderResp record from the field list in its header.
 */
#include "recstore/records/StockOptionQueryOrderResp.h"

namespace zavodurez {

ZW_RECORD_IMPL(StockOptionQueryOrderResp, ZW_StockOptionQueryOrderResp_FIELDS)

}  // namespace zavodurez
