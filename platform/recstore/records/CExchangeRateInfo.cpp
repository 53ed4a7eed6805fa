/*
 * Implements the four rate fields; no key function is defined for them.
 */
#include "recstore/records/CExchangeRateInfo.h"

namespace zavodurez {

ZW_RECORD_IMPL(CExchangeRateInfo, ZW_CExchangeRateInfo_FIELDS)

}  // namespace zavodurez
