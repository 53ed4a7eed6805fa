#include "recstore/records/COrderInfo.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(COrderInfo, ZW_COrderInfo_FIELDS)

std::string COrderInfo::genKey(int taskId, const std::string& date, const std::string& sessionTag, int requestId) {
    return joinKey(taskId, date, sessionTag, requestId);
}

std::string COrderInfo::getKey() const {
    if (!m_zwTag) return std::string();
    return genKey(m_zwTag->m_nTaskId, m_zwTag->m_strDate, m_zwTag->m_strSessionTag, m_zwTag->m_nRequestID);
}

}  // namespace zavodurez
