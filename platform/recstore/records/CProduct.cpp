#include "recstore/records/CProduct.h"

namespace zavodurez {

ZW_RECORD_IMPL(CProduct, ZW_CProduct_FIELDS)

}  // namespace zavodurez
