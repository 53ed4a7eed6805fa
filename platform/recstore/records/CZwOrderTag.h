#pragma once
// CZwOrderTag: the task's tag that travels with an order to the broker and back in every
// pushed order, deal and error record. Plain record; callers sharing one hold IData::Lock.
// Key: m_strDate ____ m_strSessionTag ____ m_nRequestID (one order of one session and day).
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CZwOrderTag_FIELDS(F)          \
    F(std::string, m_strUser)             \
    F(int, m_nCommandID)                  \
    F(int, m_nGroupID)                    \
    F(int, m_nTaskId)                     \
    F(int, m_nFundProductID)              \
    F(std::string, m_strDate)             \
    F(int, m_eTraderType)                 \
    F(int, m_eZwHedgeType)                \
    F(std::string, m_strSessionTag)       \
    F(int, m_nHedgePoolId)                \
    F(int, m_eOrderType)                  \
    F(int, m_eOperationType)              \
    F(int, m_eTradePlatform)              \
    F(std::string, m_strLocalInfo)        \
    F(int, m_nRequestID)                  \
    F(long long, m_lOrderTime)            \
    F(int, m_nPortfolioId)                \
    F(std::string, m_strPortfolioDate)    \
    F(std::string, m_strOrderExtra)       \
    F(double, m_dStopProfit)              \
    F(double, m_dStopLoss)                \
    F(std::string, m_strOrderSysID)

class CZwOrderTag : public IData {
    ZW_RECORD(CZwOrderTag, IData, 502, -1, ZW_CZwOrderTag_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const std::string& date, const std::string& sessionTag, int requestId);
};
typedef boost::shared_ptr<CZwOrderTag> CZwOrderTagPtr;

}  // namespace zavodurez
