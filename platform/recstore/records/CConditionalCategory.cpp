#include "recstore/records/CConditionalCategory.h"

namespace zavodurez {

ZW_RECORD_IMPL(CConditionalCategory, ZW_CConditionalCategory_FIELDS)

}  // namespace zavodurez
