/*
 * Implements a record whose field list is empty, so it adds no members.
 */
#include "recstore/records/CFtMarginRateLimit.h"

namespace zavodurez {

ZW_RECORD_IMPL(CFtMarginRateLimit, ZW_CFtMarginRateLimit_FIELDS)

}  // namespace zavodurez
