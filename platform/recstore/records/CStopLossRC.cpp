#include "recstore/records/CStopLossRC.h"

namespace zavodurez {

ZW_RECORD_IMPL(CStopLossRC, ZW_CStopLossRC_FIELDS)

}  // namespace zavodurez
