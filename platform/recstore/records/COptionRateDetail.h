#pragma once
// COptionRateDetail: stock-option fees of an instrument: commission per contract on stock and on
// ETF underlyings, and the margin markup (a fraction, e.g. 0.2). Plain record; callers sharing
// one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_COptionRateDetail_FIELDS(F)  \
    F(double, m_dStockOptionCommission) \
    F(double, m_dEtfOptionCommission)   \
    F(double, m_dMarginMarkup)

class COptionRateDetail : public IData {
    ZW_RECORD(COptionRateDetail, IData, 20081, -1, ZW_COptionRateDetail_FIELDS)
};
typedef boost::shared_ptr<COptionRateDetail> COptionRateDetailPtr;

}  // namespace zavodurez
