/*
 * Implements the rule's category and commission ratios from the shared field list.
 */
#include "recstore/records/CCustomFtCommissionRule.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCustomFtCommissionRule, ZW_CCustomFtCommissionRule_FIELDS)

}  // namespace zavodurez
