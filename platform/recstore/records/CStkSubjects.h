#pragma once
// CStkSubjects: the credit subject of one security in a credit account (financing, lending
// and collateral ratios, states and daily rates). Plain record.
// Key: m_nPlatformId ____ m_strBrokerId ____ m_strExchangeID ____ m_strInstrumentID ____
// m_strAccountId (the account's platform id, third key part and account id).
#include <string>

#include "recstore/Record.h"
#include "recstore/RecordFamily.h"

namespace zavodurez {

#define ZW_CStkSubjects_FIELDS(F)         \
    F(std::string, m_strExchangeID)       \
    F(std::string, m_strInstrumentID)     \
    F(double, m_dSloRatio)                \
    F(int, m_eSloStatus)                  \
    F(double, m_dFinRatio)                \
    F(int, m_eFinStatus)                  \
    F(double, m_dAssureRatio)             \
    F(int, m_eAssureStatus)               \
    F(double, m_dFinRate)                 \
    F(double, m_dSloRate)                 \
    F(int, m_nPlatformId)                 \
    F(std::string, m_strBrokerId)         \
    F(std::string, m_strAccountId)

class CStkSubjects : public IData {
    ZW_RECORD(CStkSubjects, IData, 13901, -1, ZW_CStkSubjects_FIELDS)
    ZW_CREDIT_RECORD
public:
    std::string getKey() const override;
    static std::string genKey(int platformId, const std::string& brokerId, const std::string& exchangeId,
                              const std::string& instrumentId, const std::string& accountId);
    // The same key written over `key`.
    static void genKeyInto(std::string& key, int platformId, const std::string& brokerId,
                           const std::string& exchangeId, const std::string& instrumentId,
                           const std::string& accountId);
};
typedef boost::shared_ptr<CStkSubjects> CStkSubjectsPtr;

}  // namespace zavodurez
