#pragma once
// CProductNetValue: a product's valuation: product id, total asset and unit net value. Plain
// record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CProductNetValue_FIELDS(F) \
    F(int, m_nProductId)              \
    F(double, m_dTotalAsset)          \
    F(double, m_dNetValue)

class CProductNetValue : public IData {
    ZW_RECORD(CProductNetValue, IData, 20049, -1, ZW_CProductNetValue_FIELDS)
};
typedef boost::shared_ptr<CProductNetValue> CProductNetValuePtr;

}  // namespace zavodurez
