/*
 * Implements a record whose single field is a vector of shared rules.
 */
#include "recstore/records/CCustomHGTInstrumentFee.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCustomHGTInstrumentFee, ZW_CCustomHGTInstrumentFee_FIELDS)

}  // namespace zavodurez
