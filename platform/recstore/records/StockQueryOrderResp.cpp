/*
 * Implements the StockQueryOrderResp record from the field list in its header.
 */
#include "recstore/records/StockQueryOrderResp.h"

namespace zavodurez {

ZW_RECORD_IMPL(StockQueryOrderResp, ZW_StockQueryOrderResp_FIELDS)

}  // namespace zavodurez
