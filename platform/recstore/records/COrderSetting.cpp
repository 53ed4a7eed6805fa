#include "recstore/records/COrderSetting.h"

namespace zavodurez {

ZW_RECORD_IMPL(COrderSetting, ZW_COrderSetting_FIELDS)

}  // namespace zavodurez
