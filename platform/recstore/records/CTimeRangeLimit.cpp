#include "recstore/records/CTimeRangeLimit.h"

namespace zavodurez {

ZW_RECORD_IMPL(CTimeRangeLimit, ZW_CTimeRangeLimit_FIELDS)

}  // namespace zavodurez
