#include "recstore/records/CTriggerCondition.h"

namespace zavodurez {

ZW_RECORD_IMPL(CTriggerCondition, ZW_CTriggerCondition_FIELDS)

}  // namespace zavodurez
