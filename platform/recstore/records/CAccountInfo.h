#pragma once
// CAccountInfo: identity of one trading account (broker type, platform, broker, account,
// optional sub-account) and its login state. A plain record: callers sharing one hold
// IData::Lock. Key: the account key, its parts joined by KEY_SPLITTER.
#include <string>
#include <vector>

#include "recstore/KeyMemo.h"
#include "recstore/Record.h"

namespace zavodurez {

typedef std::vector<std::string> StringVec;

#define ZW_CAccountInfo_FIELDS(F)              \
    F(int, m_nBrokerType)                      \
    F(int, m_nPlatformId)                      \
    F(std::string, m_strBrokerId)              \
    F(int, m_nAccountType)                     \
    F(std::string, m_strAccountId)             \
    F(std::string, m_strSubAccountId)          \
    F(StringVec, m_vecLoginParams)             \
    F(int, m_eLoginStatus)                     \
    F(std::string, m_strShSecuAccount)         \
    F(std::string, m_strSzSecuAccount)         \
    F(std::string, m_strNeeqSecuAccount)       \
    F(std::string, m_strHgtSecuAccount)        \
    F(std::string, m_strAccountName)           \
    F(std::string, m_strBrokerName)

class CAccountInfo : public IData {
    ZW_RECORD(CAccountInfo, IData, 501, -1, ZW_CAccountInfo_FIELDS)
public:
    // m_nBrokerType ____ m_nPlatformId ____ m_strBrokerId ____ m_nAccountType ____
    // m_strAccountId [____ m_strSubAccountId when not empty].
    std::string getKey() const override;
    // The same key, shared: the same pointer as long as the key's members stay the same (a
    // record whose key holds the account's compares this pointer).
    SharedKeyText keyText() const;
    SharedKeyText keptKey() const override { return keyText(); }
    static std::string genKey(int brokerType, int platformId, const std::string& brokerId, int accountType,
                              const std::string& accountId, const std::string& subAccountId);
    // The key: the same account always writes the same text, different accounts differ.
    void toStream(std::ostream& os) const override;

    // Order of accounts in sorted containers: by everything but the broker type.
    bool operator<(const CAccountInfo& other) const;
    // Same account: equal keys.
    bool operator==(const CAccountInfo& other) const { return getKey() == other.getKey(); }

private:
    // The key, built again only when one of its parts changed (every record key of the
    // account's records starts with it).
    KeyMemo<int, int, std::string, int, std::string, std::string> m_keyMemo;
};
typedef boost::shared_ptr<CAccountInfo> CAccountInfoPtr;

}  // namespace zavodurez
