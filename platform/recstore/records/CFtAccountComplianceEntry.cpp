/*
 * Implements one key with its texts, the element type of CFtAccountCompliance.
 */
#include "recstore/records/CFtAccountComplianceEntry.h"

namespace zavodurez {

ZW_RECORD_IMPL(CFtAccountComplianceEntry, ZW_CFtAccountComplianceEntry_FIELDS)

}  // namespace zavodurez
