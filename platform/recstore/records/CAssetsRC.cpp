#include "recstore/records/CAssetsRC.h"

namespace zavodurez {

ZW_RECORD_IMPL(CAssetsRC, ZW_CAssetsRC_FIELDS)

}  // namespace zavodurez
