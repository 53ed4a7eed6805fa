/*
 * Implements the configuration record, whose nested rule records are held by shared pointer.
 */
#include "recstore/records/CFtConfigAccount.h"

namespace zavodurez {

ZW_RECORD_IMPL(CFtConfigAccount, ZW_CFtConfigAccount_FIELDS)

}  // namespace zavodurez
