/*
 * Implements the ordered rule list, held as shared pointers to the rules.
 */
#include "recstore/records/CCustomStockInstrumentFee.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCustomStockInstrumentFee, ZW_CCustomStockInstrumentFee_FIELDS)

}  // namespace zavodurez
