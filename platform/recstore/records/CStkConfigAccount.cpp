#include "recstore/records/CStkConfigAccount.h"

namespace zavodurez {

ZW_RECORD_IMPL(CStkConfigAccount, ZW_CStkConfigAccount_FIELDS)

}  // namespace zavodurez
