/*
 * Implements the HGTQueryOrderResp record from the field list in its header.
 */
#include "recstore/records/HGTQueryOrderResp.h"

namespace zavodurez {

ZW_RECORD_IMPL(HGTQueryOrderResp, ZW_HGTQueryOrderResp_FIELDS)

}  // namespace zavodurez
