/*
 * Implements the margin rule's category, hedge flag and ratios through the record macro.
 */
#include "recstore/records/CCustomFtMarginRule.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCustomFtMarginRule, ZW_CCustomFtMarginRule_FIELDS)

}  // namespace zavodurez
