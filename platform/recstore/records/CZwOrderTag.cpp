/*
 * Implements the order tag record and its key. getKey passes the record's own date, session tag
 * and request number to genKey, so a key built from loose parts matches the record's.
 */
#include "recstore/records/CZwOrderTag.h"

namespace zavodurez {

ZW_RECORD_IMPL(CZwOrderTag, ZW_CZwOrderTag_FIELDS)

std::string CZwOrderTag::genKey(const std::string& date, const std::string& sessionTag, int requestId) {
    return date + KEY_SPLITTER + sessionTag + KEY_SPLITTER + std::to_string(requestId);
}

std::string CZwOrderTag::getKey() const { return genKey(m_strDate, m_strSessionTag, m_nRequestID); }

}  // namespace zavodurez
