#pragma once
// CFtAccountComplianceEntry: one entry of the futures speculation limit: a key and its list of
// texts. Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CFtAccountComplianceEntry_FIELDS(F) \
    F(std::string, m_strKey)                   \
    F(std::vector<std::string>, m_vecValues)

class CFtAccountComplianceEntry : public IData {
    ZW_RECORD(CFtAccountComplianceEntry, IData, 20025, -1, ZW_CFtAccountComplianceEntry_FIELDS)
};
typedef boost::shared_ptr<CFtAccountComplianceEntry> CFtAccountComplianceEntryPtr;

}  // namespace zavodurez
