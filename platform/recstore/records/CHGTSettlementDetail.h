#pragma once
// CHGTSettlementDetail: a settlement record of a Stock Connect account, filed and persisted as
// the broker delivers it. Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CHGTSettlementDetail_FIELDS(F)

class CHGTSettlementDetail : public IData {
    ZW_RECORD(CHGTSettlementDetail, IData, 11334, -1, ZW_CHGTSettlementDetail_FIELDS)
};
typedef boost::shared_ptr<CHGTSettlementDetail> CHGTSettlementDetailPtr;

}  // namespace zavodurez
