#include "recstore/records/CBasketHedgeParam.h"

namespace zavodurez {

ZW_RECORD_IMPL(CBasketHedgeParam, ZW_CBasketHedgeParam_FIELDS)

}  // namespace zavodurez
