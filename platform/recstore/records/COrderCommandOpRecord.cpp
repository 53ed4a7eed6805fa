#include "recstore/records/COrderCommandOpRecord.h"

namespace zavodurez {

ZW_RECORD_IMPL(COrderCommandOpRecord, ZW_COrderCommandOpRecord_FIELDS)

}  // namespace zavodurez
