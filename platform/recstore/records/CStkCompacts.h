#pragma once
// CStkCompacts: one credit contract (margin financing or securities lending) of a credit
// account. Plain record. Key: account key ____ m_strExchangeID ____ m_strInstrumentID ____
// m_nOpenDate ____ m_strEntrustNo.
// Settled names: the opening order's tag is m_zwOrderTag; the contract volume is
// m_nCompactVol, the volume carried at the day change m_nCarriedVol.
#include <string>

#include "recstore/Record.h"
#include "recstore/RecordFamily.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CZwOrderTag.h"

namespace zavodurez {

#define ZW_CStkCompacts_FIELDS(F)             \
    F(CAccountInfoPtr, m_accountInfo)         \
    F(std::string, m_strExchangeID)           \
    F(std::string, m_strExchangeName)         \
    F(std::string, m_strInstrumentID)         \
    F(std::string, m_strInstrumentName)       \
    F(std::string, m_strDateClear)            \
    F(int, m_eCompactStatus)                  \
    F(int, m_eCompactType)                    \
    F(double, m_dBailRatio)                   \
    F(double, m_dEntrustPrice)                \
    F(int, m_nEntrustVol)                     \
    F(int, m_nBusinessVol)                    \
    F(int, m_nCancelVol)                      \
    F(double, m_dBusinessBalance)             \
    F(double, m_dRealCompactBalance)          \
    F(int, m_nRealCompactVol)                 \
    F(double, m_dLastPrice)                   \
    F(int, m_eBrokerPriceType)                \
    F(int, m_nOffsetFlag)                     \
    F(double, m_dUsedBailBalance)             \
    F(int, m_nOpenDate)                       \
    F(std::string, m_strCompactId)            \
    F(std::string, m_strEntrustNo)            \
    F(double, m_dBusinessFare)                \
    F(double, m_dRealCompactFare)             \
    F(double, m_dRealCompactInterest)         \
    F(double, m_dRepaidInterest)              \
    F(int, m_nRepaidVol)                      \
    F(double, m_dRepaidBalance)               \
    F(double, m_dCompactInterest)             \
    F(double, m_dYearRate)                    \
    F(int, m_nEndDate)                        \
    F(CZwOrderTagPtr, m_zwOrderTag)           \
    F(int, m_nOpenTime)                       \
    F(int, m_nCompactVol)                     \
    F(int, m_nCarriedVol)

class CStkCompacts : public IData {
    ZW_RECORD(CStkCompacts, IData, 13902, -1, ZW_CStkCompacts_FIELDS)
    ZW_CREDIT_RECORD
public:
    std::string getKey() const override;
    static std::string genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                              const std::string& instrumentId, int openDate, const std::string& entrustNo);
};
typedef boost::shared_ptr<CStkCompacts> CStkCompactsPtr;

}  // namespace zavodurez
