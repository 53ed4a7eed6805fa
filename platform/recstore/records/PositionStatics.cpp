/*
 * Implements the PositionStatics record from the field list in its header.
 */
#include "recstore/records/PositionStatics.h"

namespace zavodurez {

ZW_RECORD_IMPL(PositionStatics, ZW_PositionStatics_FIELDS)

}  // namespace zavodurez
