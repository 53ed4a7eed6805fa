#pragma once
// CMarginRateDetail: futures margin rates of one instrument and hedge flag, long and short, by
// money and by volume. Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

// The four margin ratios, shared with the custom margin rule.
#define ZW_MARGIN_RATIOS(F)                \
    F(double, m_dLongMarginRatioByMoney)   \
    F(double, m_dLongMarginRatioByVolume)  \
    F(double, m_dShortMarginRatioByMoney)  \
    F(double, m_dShortMarginRatioByVolume)

#define ZW_CMarginRateDetail_FIELDS(F) \
    F(std::string, m_strInstrumentID)  \
    F(int, m_nHedgeFlag)               \
    ZW_MARGIN_RATIOS(F)

class CMarginRateDetail : public IData {
    ZW_RECORD(CMarginRateDetail, IData, 20035, -1, ZW_CMarginRateDetail_FIELDS)
};
typedef boost::shared_ptr<CMarginRateDetail> CMarginRateDetailPtr;

}  // namespace zavodurez
