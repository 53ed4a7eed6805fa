#include "recstore/records/COrderUserParam.h"

namespace zavodurez {

ZW_RECORD_IMPL(COrderUserParam, ZW_COrderUserParam_FIELDS)

}  // namespace zavodurez
