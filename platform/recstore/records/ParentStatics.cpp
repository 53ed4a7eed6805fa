/*
 * Implements the ParentStatics record from the field list in its header.
 */
#include "recstore/records/ParentStatics.h"

namespace zavodurez {

ZW_RECORD_IMPL(ParentStatics, ZW_ParentStatics_FIELDS)

}  // namespace zavodurez
