#pragma once
// CFtMarginRateLimit: a futures margin-rate limit, copied by value; no member is read by the
// system. Value record, copied freely; no lock of its own.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CFtMarginRateLimit_FIELDS(F)

class CFtMarginRateLimit : public IData {
    ZW_RECORD(CFtMarginRateLimit, IData, 20028, -1, ZW_CFtMarginRateLimit_FIELDS)
};
typedef boost::shared_ptr<CFtMarginRateLimit> CFtMarginRateLimitPtr;

}  // namespace zavodurez
