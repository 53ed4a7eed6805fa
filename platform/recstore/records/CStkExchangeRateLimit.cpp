#include "recstore/records/CStkExchangeRateLimit.h"

namespace zavodurez {

ZW_RECORD_IMPL(CStkExchangeRateLimit, ZW_CStkExchangeRateLimit_FIELDS)

}  // namespace zavodurez
