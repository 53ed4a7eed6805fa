#pragma once
// CCustomHGTInstrumentFee: an account's custom Stock Connect fee rules; the first covering rule
// wins. Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CCustomHGTFeeRule.h"

namespace zavodurez {

#define ZW_CCustomHGTInstrumentFee_FIELDS(F)      \
    F(std::vector<CCustomHGTFeeRulePtr>, m_rules)

class CCustomHGTInstrumentFee : public IData {
    ZW_RECORD(CCustomHGTInstrumentFee, IData, 20021, -1, ZW_CCustomHGTInstrumentFee_FIELDS)
};
typedef boost::shared_ptr<CCustomHGTInstrumentFee> CCustomHGTInstrumentFeePtr;

}  // namespace zavodurez
