/*
 * Implements the stock fee rule from the field list in its header.
 */
#include "recstore/records/CCustomStockFeeRule.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCustomStockFeeRule, ZW_CCustomStockFeeRule_FIELDS)

}  // namespace zavodurez
