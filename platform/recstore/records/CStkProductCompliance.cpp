#include "recstore/records/CStkProductCompliance.h"

namespace zavodurez {

ZW_RECORD_IMPL(CStkProductCompliance, ZW_CStkProductCompliance_FIELDS)

}  // namespace zavodurez
