#include "recstore/records/CFtProductCompliance.h"

namespace zavodurez {

ZW_RECORD_IMPL(CFtProductCompliance, ZW_CFtProductCompliance_FIELDS)

}  // namespace zavodurez
