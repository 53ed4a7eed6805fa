#include "recstore/records/CFutureHedgeParam.h"

namespace zavodurez {

ZW_RECORD_IMPL(CFutureHedgeParam, ZW_CFutureHedgeParam_FIELDS)

}  // namespace zavodurez
