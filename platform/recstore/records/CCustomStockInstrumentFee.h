#pragma once
// CCustomStockInstrumentFee: an account's custom stock fee rules, in the host's order; the first
// covering rule wins. Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CCustomStockFeeRule.h"

namespace zavodurez {

#define ZW_CCustomStockInstrumentFee_FIELDS(F)      \
    F(std::vector<CCustomStockFeeRulePtr>, m_rules)

class CCustomStockInstrumentFee : public IData {
    ZW_RECORD(CCustomStockInstrumentFee, IData, 20022, -1, ZW_CCustomStockInstrumentFee_FIELDS)
};
typedef boost::shared_ptr<CCustomStockInstrumentFee> CCustomStockInstrumentFeePtr;

}  // namespace zavodurez
