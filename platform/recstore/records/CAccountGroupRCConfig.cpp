#include "recstore/records/CAccountGroupRCConfig.h"

namespace zavodurez {

ZW_RECORD_IMPL(CAccountGroupRCConfig, ZW_CAccountGroupRCConfig_FIELDS)

}  // namespace zavodurez
