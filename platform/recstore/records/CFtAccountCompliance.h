#pragma once
// CFtAccountCompliance: the futures speculation limit of an account, entries in ascending key
// order. Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CFtAccountComplianceEntry.h"

namespace zavodurez {

#define ZW_CFtAccountCompliance_FIELDS(F)                      \
    F(std::vector<CFtAccountComplianceEntryPtr>, m_vecEntries)

class CFtAccountCompliance : public IData {
    ZW_RECORD(CFtAccountCompliance, IData, 20024, -1, ZW_CFtAccountCompliance_FIELDS)
};
typedef boost::shared_ptr<CFtAccountCompliance> CFtAccountCompliancePtr;

}  // namespace zavodurez
