#include "recstore/records/CTaskOpRecord.h"

namespace zavodurez {

ZW_RECORD_IMPL(CTaskOpRecord, ZW_CTaskOpRecord_FIELDS)

}  // namespace zavodurez
