/*
 * Implements the StockQueryDeliveryResp record from the field list in its header.
 */
#include "recstore/records/StockQueryDeliveryResp.h"

namespace zavodurez {

ZW_RECORD_IMPL(StockQueryDeliveryResp, ZW_StockQueryDeliveryResp_FIELDS)

}  // namespace zavodurez
