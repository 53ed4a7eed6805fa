/*
 * Implements the CValueRange record from the field list in its header.
 */
#include "recstore/records/CValueRange.h"

namespace zavodurez {

ZW_RECORD_IMPL(CValueRange, ZW_CValueRange_FIELDS)

}  // namespace zavodurez
