#include "recstore/records/CCodeOrderParamList.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCodeOrderParamList, ZW_CCodeOrderParamList_FIELDS)

}  // namespace zavodurez
