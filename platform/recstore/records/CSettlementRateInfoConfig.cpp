#include "recstore/records/CSettlementRateInfoConfig.h"

namespace zavodurez {

ZW_RECORD_IMPL(CSettlementRateInfoConfig, ZW_CSettlementRateInfoConfig_FIELDS)

}  // namespace zavodurez
