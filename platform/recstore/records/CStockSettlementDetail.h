#pragma once
// CStockSettlementDetail: a settlement record of a stock-like account, filed and persisted as the
// broker delivers it. Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CStockSettlementDetail_FIELDS(F)

class CStockSettlementDetail : public IData {
    ZW_RECORD(CStockSettlementDetail, IData, 16715, -1, ZW_CStockSettlementDetail_FIELDS)
};
typedef boost::shared_ptr<CStockSettlementDetail> CStockSettlementDetailPtr;

}  // namespace zavodurez
