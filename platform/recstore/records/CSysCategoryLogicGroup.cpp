#include "recstore/records/CSysCategoryLogicGroup.h"

namespace zavodurez {

ZW_RECORD_IMPL(CSysCategoryLogicGroup, ZW_CSysCategoryLogicGroup_FIELDS)

}  // namespace zavodurez
