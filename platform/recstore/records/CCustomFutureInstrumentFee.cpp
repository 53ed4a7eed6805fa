/*
 * Implements the holder of the two rule lists, commission and margin.
 */
#include "recstore/records/CCustomFutureInstrumentFee.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCustomFutureInstrumentFee, ZW_CCustomFutureInstrumentFee_FIELDS)

}  // namespace zavodurez
