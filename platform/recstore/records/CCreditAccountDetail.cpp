/*
 * Implements only the credit fields; the inherited ones belong to CAccountDetail.
 */
#include "recstore/records/CCreditAccountDetail.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCreditAccountDetail, ZW_CCreditAccountDetail_FIELDS)

}  // namespace zavodurez
