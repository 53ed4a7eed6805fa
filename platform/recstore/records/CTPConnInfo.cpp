#include "recstore/records/CTPConnInfo.h"

namespace zavodurez {

namespace {
void tuneConnInfo(StructDes& des) { des.setSecret(CTPConnInfo::ITEM_password); }
}  // namespace

ZW_RECORD_IMPL_TUNED(CTPConnInfo, ZW_CTPConnInfo_FIELDS, tuneConnInfo)

}  // namespace zavodurez
