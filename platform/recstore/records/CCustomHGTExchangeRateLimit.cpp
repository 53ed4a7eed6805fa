/*
 * Implements the rates plus the trading unit; the renamed accessors stay inline.
 */
#include "recstore/records/CCustomHGTExchangeRateLimit.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCustomHGTExchangeRateLimit, ZW_CCustomHGTExchangeRateLimit_FIELDS)

}  // namespace zavodurez
