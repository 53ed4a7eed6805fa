/*
 * Implements the class with an empty field list, adding no data members.
 */
#include "recstore/records/CFtAccountDetail.h"

namespace zavodurez {

ZW_RECORD_IMPL(CFtAccountDetail, ZW_CFtAccountDetail_FIELDS)

}  // namespace zavodurez
