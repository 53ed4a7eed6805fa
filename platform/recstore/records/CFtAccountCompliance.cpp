/*
 * Implements the entry list; the entries are shared pointers, not embedded values.
 */
#include "recstore/records/CFtAccountCompliance.h"

namespace zavodurez {

ZW_RECORD_IMPL(CFtAccountCompliance, ZW_CFtAccountCompliance_FIELDS)

}  // namespace zavodurez
