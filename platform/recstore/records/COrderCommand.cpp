#include "recstore/records/COrderCommand.h"

namespace zavodurez {

ZW_RECORD_IMPL(COrderCommand, ZW_COrderCommand_FIELDS)

}  // namespace zavodurez
