#include "recstore/records/CGetUserInfoResp.h"

namespace zavodurez {

ZW_RECORD_IMPL(CGetUserInfoResp, ZW_CGetUserInfoResp_FIELDS)

}  // namespace zavodurez
