/*
 * Rebuilds an account's key text only when the account object or one of its copied parts differs
 * from the last call. It holds one account at a time, so calls that alternate between two accounts
 * rebuild each time.
 */
#include "Dealcore/base/data/store/AccountKeyCache.h"

#include <boost/make_shared.hpp>

#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

AccountKeyCache::AccountKeyCache() : m_account(nullptr), m_nBrokerType(0), m_nPlatformId(0), m_nAccountType(0) {}

bool AccountKeyCache::sameParts(const CAccountInfo& a) const {
    // The address is only compared here, not followed. It starts null, so the first call cannot
    // match and m_key is set before it is returned.
    return m_account == &a && m_nBrokerType == a.m_nBrokerType && m_nPlatformId == a.m_nPlatformId &&
           m_nAccountType == a.m_nAccountType && m_strBrokerId == a.m_strBrokerId &&
           m_strAccountId == a.m_strAccountId && m_strSubAccountId == a.m_strSubAccountId;
}

AccountKeyCache::KeyText AccountKeyCache::keyOf(const boost::shared_ptr<CAccountInfo>& account) {
    if (!account) {
        static const KeyText s_none = boost::make_shared<const std::string>();
        return s_none;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!sameParts(*account)) {
        m_account = account.get();
        m_nBrokerType = account->m_nBrokerType;
        m_nPlatformId = account->m_nPlatformId;
        m_nAccountType = account->m_nAccountType;
        m_strBrokerId = account->m_strBrokerId;
        m_strAccountId = account->m_strAccountId;
        m_strSubAccountId = account->m_strSubAccountId;
        // A new string replaces the old one, so callers still holding the earlier text keep it
        // unchanged.
        m_key = boost::make_shared<const std::string>(account->getKey());
    }
    return m_key;
}

}  // namespace zavodurez
