#pragma once
// COperationTypedStockRC: one operation rule: market kind (0 securities, 1 futures, 3 stock
// options, 4 NEEQ, 7 Stock Connect), the categories it covers (each possibly negated) and the
// allowed operations as a bit set. Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_COperationTypedStockRC_FIELDS(F) \
    F(int, m_nMarketKind)                   \
    F(std::vector<int>, m_vecCategoryIds)   \
    F(std::vector<int>, m_vecNegations)     \
    F(int, m_nOperations)

class COperationTypedStockRC : public IData {
    ZW_RECORD(COperationTypedStockRC, IData, 20037, -1, ZW_COperationTypedStockRC_FIELDS)
};
typedef boost::shared_ptr<COperationTypedStockRC> COperationTypedStockRCPtr;

}  // namespace zavodurez
