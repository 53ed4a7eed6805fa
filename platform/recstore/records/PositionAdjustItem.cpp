/*
 * Implements the PositionAdjustItem record from the field list in its header.
 */
#include "recstore/records/PositionAdjustItem.h"

namespace zavodurez {

ZW_RECORD_IMPL(PositionAdjustItem, ZW_PositionAdjustItem_FIELDS)

}  // namespace zavodurez
