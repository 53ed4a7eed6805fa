#include "recstore/records/CAssetsWeightInfo.h"

namespace zavodurez {

ZW_RECORD_IMPL(CAssetsWeightInfo, ZW_CAssetsWeightInfo_FIELDS)

}  // namespace zavodurez
