#pragma once
// AccountKeyCache: the record key text of an account, built once and rebuilt only when one
// of the identity parts it is made of changes (an account record may be changed in place,
// e.g. given its sub-account id after the store took it). Owned by CAccountData, so that the
// store's update path compares a few fields instead of building the text on every call.
//
// Threads: any; m_mutex guards the parts and the text.
#include <mutex>
#include <string>

#include <boost/shared_ptr.hpp>

namespace zavodurez {

class CAccountInfo;

class AccountKeyCache {
public:
    AccountKeyCache();
    typedef boost::shared_ptr<const std::string> KeyText;
    // CAccountInfo::getKey of the account ("" for a null pointer), shared: the text is not
    // copied on the update path.
    KeyText keyOf(const boost::shared_ptr<CAccountInfo>& account);

private:
    bool sameParts(const CAccountInfo& account) const;

    std::mutex m_mutex;
    const CAccountInfo* m_account;
    int m_nBrokerType;
    int m_nPlatformId;
    int m_nAccountType;
    std::string m_strBrokerId;
    std::string m_strAccountId;
    std::string m_strSubAccountId;
    KeyText m_key;
};

}  // namespace zavodurez
