/*
 * Implements the pair; the two codes are separate, ordered fields.
 */
#include "recstore/records/CFtCombProductPair.h"

namespace zavodurez {

ZW_RECORD_IMPL(CFtCombProductPair, ZW_CFtCombProductPair_FIELDS)

}  // namespace zavodurez
