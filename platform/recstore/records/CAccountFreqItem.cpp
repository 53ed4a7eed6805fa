#include "recstore/records/CAccountFreqItem.h"

namespace zavodurez {

ZW_RECORD_IMPL(CAccountFreqItem, ZW_CAccountFreqItem_FIELDS)

}  // namespace zavodurez
