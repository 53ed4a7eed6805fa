/*
 * Passes the class's field list to the record macro, defining nothing else.
 */
#include "recstore/records/CFtOrderDetail.h"

namespace zavodurez {

ZW_RECORD_IMPL(CFtOrderDetail, ZW_CFtOrderDetail_FIELDS)

}  // namespace zavodurez
