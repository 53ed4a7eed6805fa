#include "recstore/records/CFutureHedgeLeg.h"

namespace zavodurez {

ZW_RECORD_IMPL(CFutureHedgeLeg, ZW_CFutureHedgeLeg_FIELDS)

}  // namespace zavodurez
