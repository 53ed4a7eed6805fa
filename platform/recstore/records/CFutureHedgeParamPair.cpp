#include "recstore/records/CFutureHedgeParamPair.h"

namespace zavodurez {

ZW_RECORD_IMPL(CFutureHedgeParamPair, ZW_CFutureHedgeParamPair_FIELDS)

}  // namespace zavodurez
