#pragma once
// CCommissionRateDetail: futures commission rates of one instrument, by money and by volume, for
// opening, closing and closing today. Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

// The six commission ratios, shared with the custom commission rule.
#define ZW_COMMISSION_RATIOS(F)           \
    F(double, m_dOpenRatioByMoney)        \
    F(double, m_dOpenRatioByVolume)       \
    F(double, m_dCloseRatioByMoney)       \
    F(double, m_dCloseRatioByVolume)      \
    F(double, m_dCloseTodayRatioByMoney)  \
    F(double, m_dCloseTodayRatioByVolume)

#define ZW_CCommissionRateDetail_FIELDS(F) \
    ZW_COMMISSION_RATIOS(F)

class CCommissionRateDetail : public IData {
    ZW_RECORD(CCommissionRateDetail, IData, 20012, -1, ZW_CCommissionRateDetail_FIELDS)
};
typedef boost::shared_ptr<CCommissionRateDetail> CCommissionRateDetailPtr;

}  // namespace zavodurez
