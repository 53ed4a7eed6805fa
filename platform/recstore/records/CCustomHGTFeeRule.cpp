/*
 * Implements the category text together with the rates taken from ZW_HGT_RATES.
 */
#include "recstore/records/CCustomHGTFeeRule.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCustomHGTFeeRule, ZW_CCustomHGTFeeRule_FIELDS)

}  // namespace zavodurez
