#include "recstore/records/CAssetsThresholdItem.h"

namespace zavodurez {

ZW_RECORD_IMPL(CAssetsThresholdItem, ZW_CAssetsThresholdItem_FIELDS)

}  // namespace zavodurez
