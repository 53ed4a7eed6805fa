/*
 * Implements the OrderResp record from the field list in its header.
 */
#include "recstore/records/OrderResp.h"

namespace zavodurez {

ZW_RECORD_IMPL(OrderResp, ZW_OrderResp_FIELDS)

}  // namespace zavodurez
