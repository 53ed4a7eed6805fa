#include "recstore/records/CProductRCConfig.h"

namespace zavodurez {

ZW_RECORD_IMPL(CProductRCConfig, ZW_CProductRCConfig_FIELDS)

}  // namespace zavodurez
