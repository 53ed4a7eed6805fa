#include "recstore/records/CStkRestrictList.h"

namespace zavodurez {

ZW_RECORD_IMPL(CStkRestrictList, ZW_CStkRestrictList_FIELDS)

}  // namespace zavodurez
