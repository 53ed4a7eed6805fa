#include "recstore/records/COrderPriceLimitRule.h"

namespace zavodurez {

ZW_RECORD_IMPL(COrderPriceLimitRule, ZW_COrderPriceLimitRule_FIELDS)

}  // namespace zavodurez
