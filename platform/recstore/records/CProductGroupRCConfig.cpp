#include "recstore/records/CProductGroupRCConfig.h"

namespace zavodurez {

ZW_RECORD_IMPL(CProductGroupRCConfig, ZW_CProductGroupRCConfig_FIELDS)

}  // namespace zavodurez
