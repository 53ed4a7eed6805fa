#include "recstore/records/CPositionDelta.h"

namespace zavodurez {

ZW_RECORD_IMPL(CPositionDelta, ZW_CPositionDelta_FIELDS)

}  // namespace zavodurez
