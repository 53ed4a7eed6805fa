#include "recstore/records/CSysCategoryGroup.h"

namespace zavodurez {

ZW_RECORD_IMPL(CSysCategoryGroup, ZW_CSysCategoryGroup_FIELDS)

}  // namespace zavodurez
