#pragma once
// CCustomHGTFeeRule: a custom Stock Connect fee rule: the instrument category it covers (decimal
// text) and the fourteen Stock Connect rates. Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"

namespace zavodurez {

#define ZW_CCustomHGTFeeRule_FIELDS(F) \
    F(std::string, m_strCategoryId)    \
    ZW_HGT_RATES(F)

class CCustomHGTFeeRule : public IData {
    ZW_RECORD(CCustomHGTFeeRule, IData, 20020, -1, ZW_CCustomHGTFeeRule_FIELDS)
};
typedef boost::shared_ptr<CCustomHGTFeeRule> CCustomHGTFeeRulePtr;

}  // namespace zavodurez
