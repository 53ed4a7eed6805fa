#pragma once
// CCustomStockFeeRule: a custom stock fee rule: the instrument category it covers (decimal text)
// and the stock fee values (the transfer-fee block arrives as a double). Plain record; callers
// sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CCustomStockFeeRule_FIELDS(F) \
    F(std::string, m_strCategoryId)      \
    F(double, m_dCommissionRate)         \
    F(double, m_dMinCommission)          \
    F(double, m_dTransFee)               \
    F(double, m_dMinTransFee)            \
    F(double, m_dBidStampTax)            \
    F(double, m_dAskStampTax)            \
    F(int, m_nRateOption)

class CCustomStockFeeRule : public IData {
    ZW_RECORD(CCustomStockFeeRule, IData, 20023, -1, ZW_CCustomStockFeeRule_FIELDS)
};
typedef boost::shared_ptr<CCustomStockFeeRule> CCustomStockFeeRulePtr;

}  // namespace zavodurez
