#pragma once
// CCalcInfo: calculation parameters of an account (profit, margin-price and close-profit
// rules). One per store, filed under the empty key. Plain record.
// Settled name: the floating-profit rule is m_eProfitRule.
#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CCalcInfo_FIELDS(F)      \
    F(int, m_eProfitRule)           \
    F(int, m_eMarginPriceType)      \
    F(int, m_eCloseProfitRule)

class CCalcInfo : public IData {
    ZW_RECORD(CCalcInfo, IData, 567, -1, ZW_CCalcInfo_FIELDS)
public:
    // Always "": one record per account store.
    static std::string genKey() { return std::string(); }
};
typedef boost::shared_ptr<CCalcInfo> CCalcInfoPtr;

}  // namespace zavodurez
