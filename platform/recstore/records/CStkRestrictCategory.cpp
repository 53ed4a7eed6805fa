#include "recstore/records/CStkRestrictCategory.h"

namespace zavodurez {

ZW_RECORD_IMPL(CStkRestrictCategory, ZW_CStkRestrictCategory_FIELDS)

}  // namespace zavodurez
