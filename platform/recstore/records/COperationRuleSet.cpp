#include "recstore/records/COperationRuleSet.h"

namespace zavodurez {

ZW_RECORD_IMPL(COperationRuleSet, ZW_COperationRuleSet_FIELDS)

}  // namespace zavodurez
