#include "recstore/records/CGlobalRCConfig.h"

namespace zavodurez {

ZW_RECORD_IMPL(CGlobalRCConfig, ZW_CGlobalRCConfig_FIELDS)

}  // namespace zavodurez
