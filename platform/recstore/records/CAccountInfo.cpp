#include "recstore/records/CAccountInfo.h"

#include <tuple>

namespace zavodurez {

namespace {
// Login parameters may carry passwords: never in log texts.
void tuneAccountInfo(StructDes& des) { des.setSecret(CAccountInfo::ITEM_m_vecLoginParams); }
}  // namespace

ZW_RECORD_IMPL_TUNED(CAccountInfo, ZW_CAccountInfo_FIELDS, tuneAccountInfo)

std::string CAccountInfo::genKey(int brokerType, int platformId, const std::string& brokerId, int accountType,
                                 const std::string& accountId, const std::string& subAccountId) {
    std::string key = std::to_string(brokerType) + KEY_SPLITTER + std::to_string(platformId) +
                      KEY_SPLITTER + brokerId + KEY_SPLITTER + std::to_string(accountType) +
                      KEY_SPLITTER + accountId;
    if (!subAccountId.empty()) key += KEY_SPLITTER + subAccountId;
    return key;
}

std::string CAccountInfo::getKey() const { return *keyText(); }

SharedKeyText CAccountInfo::keyText() const {
    return m_keyMemo.shared(
        [this] {
            return genKey(m_nBrokerType, m_nPlatformId, m_strBrokerId, m_nAccountType, m_strAccountId,
                          m_strSubAccountId);
        },
        m_nBrokerType, m_nPlatformId, m_strBrokerId, m_nAccountType, m_strAccountId, m_strSubAccountId);
}

void CAccountInfo::toStream(std::ostream& os) const { os << getKey(); }

bool CAccountInfo::operator<(const CAccountInfo& o) const {
    return std::tie(m_nPlatformId, m_strBrokerId, m_nAccountType, m_strAccountId, m_strSubAccountId) <
           std::tie(o.m_nPlatformId, o.m_strBrokerId, o.m_nAccountType, o.m_strAccountId, o.m_strSubAccountId);
}

}  // namespace zavodurez
