#include "recstore/records/CProductWorkFlow.h"

namespace zavodurez {

ZW_RECORD_IMPL(CProductWorkFlow, ZW_CProductWorkFlow_FIELDS)

}  // namespace zavodurez
