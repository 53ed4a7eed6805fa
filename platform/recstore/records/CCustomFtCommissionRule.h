#pragma once
// CCustomFtCommissionRule: a custom futures commission rule: the instrument category it covers
// (decimal text) and the six commission ratios. Plain record; callers sharing one hold
// IData::Lock.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CCommissionRateDetail.h"

namespace zavodurez {

#define ZW_CCustomFtCommissionRule_FIELDS(F) \
    F(std::string, m_strCategoryId)          \
    ZW_COMMISSION_RATIOS(F)

class CCustomFtCommissionRule : public IData {
    ZW_RECORD(CCustomFtCommissionRule, IData, 20017, -1, ZW_CCustomFtCommissionRule_FIELDS)
};
typedef boost::shared_ptr<CCustomFtCommissionRule> CCustomFtCommissionRulePtr;

}  // namespace zavodurez
