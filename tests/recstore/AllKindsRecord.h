#pragma once
// A test record with a member of every supported kind, and a derived one, so that the
// registry tests cover kinds that no production record uses yet.
#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

typedef std::vector<bool> TestBoolVec;
typedef std::vector<int> TestIntVec;
typedef std::vector<long long> TestLongVec;
typedef std::vector<double> TestDoubleVec;
typedef std::vector<CAccountInfoPtr> TestAccountVec;

#define ZW_CTestAllKinds_FIELDS(F)      \
    F(bool, m_bFlag)                    \
    F(bool, m_bOnByDefault, true)       \
    F(int, m_nCount)                    \
    F(int, m_eCode, '0')                \
    F(long long, m_lBig)                \
    F(double, m_dValue)                 \
    F(std::string, m_strText)           \
    F(TestBoolVec, m_vecFlags)          \
    F(TestIntVec, m_vecInts)            \
    F(TestLongVec, m_vecLongs)          \
    F(TestDoubleVec, m_vecDoubles)      \
    F(StringVec, m_vecTexts)            \
    F(CAccountInfoPtr, m_account)       \
    F(TestAccountVec, m_accounts)       \
    F(bson::BSONObj, m_doc)             \
    F(StringMap, m_texts)

class CTestAllKinds : public IData {
    ZW_RECORD(CTestAllKinds, IData, 990001, -1, ZW_CTestAllKinds_FIELDS)
public:
    std::string getKey() const override { return m_strText; }
};

#define ZW_CTestAllKindsChild_FIELDS(F) F(double, m_dChildValue)

class CTestAllKindsChild : public CTestAllKinds {
    ZW_RECORD(CTestAllKindsChild, CTestAllKinds, 990002, 990001, ZW_CTestAllKindsChild_FIELDS)
};

}  // namespace zavodurez
