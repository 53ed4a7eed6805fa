#pragma once
// CCustomFutureInstrumentFee: an account's custom futures fees: commission rules (the first
// covering rule wins) and margin rules (every covering rule applies). Plain record; callers
// sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CCustomFtCommissionRule.h"
#include "recstore/records/CCustomFtMarginRule.h"

namespace zavodurez {

#define ZW_CCustomFutureInstrumentFee_FIELDS(F)                   \
    F(std::vector<CCustomFtCommissionRulePtr>, m_commissionRules) \
    F(std::vector<CCustomFtMarginRulePtr>, m_marginRules)

class CCustomFutureInstrumentFee : public IData {
    ZW_RECORD(CCustomFutureInstrumentFee, IData, 20016, -1, ZW_CCustomFutureInstrumentFee_FIELDS)
};
typedef boost::shared_ptr<CCustomFutureInstrumentFee> CCustomFutureInstrumentFeePtr;

}  // namespace zavodurez
