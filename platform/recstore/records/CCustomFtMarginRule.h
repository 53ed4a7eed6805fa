#pragma once
// CCustomFtMarginRule: a custom futures margin rule: the instrument category it covers (decimal
// text), the hedge flag and the four margin ratios. Plain record; callers sharing one hold
// IData::Lock.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CMarginRateDetail.h"

namespace zavodurez {

#define ZW_CCustomFtMarginRule_FIELDS(F) \
    F(std::string, m_strCategoryId)      \
    F(int, m_nHedgeFlag)                 \
    ZW_MARGIN_RATIOS(F)

class CCustomFtMarginRule : public IData {
    ZW_RECORD(CCustomFtMarginRule, IData, 20018, -1, ZW_CCustomFtMarginRule_FIELDS)
};
typedef boost::shared_ptr<CCustomFtMarginRule> CCustomFtMarginRulePtr;

}  // namespace zavodurez
