#pragma once
// CAccountCalcInfo: an account's calculation settings for bonds (full-price margin and
// commission, accrued interest in deal amounts). Plain record; the account store hands it out
// without a lock and nobody changes it afterwards.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CAccountCalcInfo_FIELDS(F) \
    F(bool, m_bFullPriceMargin)       \
    F(bool, m_bFullPriceCommission)   \
    F(bool, m_bCalcBondInterest)

class CAccountCalcInfo : public IData {
    ZW_RECORD(CAccountCalcInfo, IData, 20001, -1, ZW_CAccountCalcInfo_FIELDS)
};
typedef boost::shared_ptr<CAccountCalcInfo> CAccountCalcInfoPtr;

}  // namespace zavodurez
