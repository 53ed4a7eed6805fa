#include "recstore/records/CProductNetValue.h"

namespace zavodurez {

ZW_RECORD_IMPL(CProductNetValue, ZW_CProductNetValue_FIELDS)

}  // namespace zavodurez
