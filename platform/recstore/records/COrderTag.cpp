#include "recstore/records/COrderTag.h"

namespace zavodurez {

ZW_RECORD_IMPL(COrderTag, ZW_COrderTag_FIELDS)

}  // namespace zavodurez
