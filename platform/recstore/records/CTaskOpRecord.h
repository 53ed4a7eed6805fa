#pragma once
// CTaskOpRecord: one operation on a task (2 run, 3 stop, 4 exception stop, 5 pause, 6 resume, 7
// drop, 8 none, 9 complete), its time in seconds, operator and remark. Plain record; callers
// sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CTaskOpRecord_FIELDS(F) \
    F(int, m_eOperation)           \
    F(int, m_nTime)                \
    F(std::string, m_strOperator)  \
    F(std::string, m_strRemark)

class CTaskOpRecord : public IData {
    ZW_RECORD(CTaskOpRecord, IData, 20067, -1, ZW_CTaskOpRecord_FIELDS)
};
typedef boost::shared_ptr<CTaskOpRecord> CTaskOpRecordPtr;

}  // namespace zavodurez
