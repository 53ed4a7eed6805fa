#include "recstore/records/CTaskDetail.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CTaskDetail, ZW_CTaskDetail_FIELDS)

std::string CTaskDetail::genKey(const std::string& date, int taskId) { return joinKey(date, taskId); }

std::string CTaskDetail::getKey() const { return genKey(m_zwTag ? m_zwTag->m_strDate : std::string(), m_nTaskId); }

}  // namespace zavodurez
