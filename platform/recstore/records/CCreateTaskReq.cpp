/*
 * Passes the header's field list to the record macro; no key is built here.
 */
#include "recstore/records/CCreateTaskReq.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCreateTaskReq, ZW_CCreateTaskReq_FIELDS)

}  // namespace zavodurez
