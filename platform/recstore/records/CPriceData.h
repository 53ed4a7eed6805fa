#pragma once
// CPriceData: one quote of an instrument on a platform (last price, limits, five-level
// ladders, day figures). Plain record; a quote is replaced, not changed, once published.
// Key: m_nPlatformId ____ m_strExchangeID ____ m_strInstrumentID.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CPriceData_FIELDS(F)            \
    F(int, m_nPlatformId)                  \
    F(std::string, m_strTradingDay)        \
    F(std::string, m_strExchangeID)        \
    F(std::string, m_strInstrumentID)      \
    F(std::string, m_strExchangeInstID)    \
    F(std::string, m_strInstrumentName)    \
    F(double, m_dLastPrice)                \
    F(int, m_nVolume)                      \
    F(double, m_dPreClosePrice)            \
    F(double, m_dUpperLimitPrice)          \
    F(double, m_dLowerLimitPrice)          \
    F(std::string, m_strUpdateTime)        \
    F(int, m_nUpdateMillisec)              \
    F(double, m_dBidPrice1)                \
    F(double, m_dBidPrice2)                \
    F(double, m_dBidPrice3)                \
    F(double, m_dBidPrice4)                \
    F(double, m_dBidPrice5)                \
    F(double, m_dAskPrice1)                \
    F(double, m_dAskPrice2)                \
    F(double, m_dAskPrice3)                \
    F(double, m_dAskPrice4)                \
    F(double, m_dAskPrice5)                \
    F(int, m_nBidVolume1)                  \
    F(int, m_nBidVolume2)                  \
    F(int, m_nBidVolume3)                  \
    F(int, m_nBidVolume4)                  \
    F(int, m_nBidVolume5)                  \
    F(int, m_nAskVolume1)                  \
    F(int, m_nAskVolume2)                  \
    F(int, m_nAskVolume3)                  \
    F(int, m_nAskVolume4)                  \
    F(int, m_nAskVolume5)                  \
    F(double, m_dSettlementPrice)          \
    F(double, m_dPreSettlementPrice)       \
    F(double, m_dSecondaryPrice)           \
    F(double, m_dPriceChange)              \
    F(double, m_dChangeRatio)              \
    F(double, m_dAveragePrice)             \
    F(double, m_dTurnover)                 \
    F(double, m_dPreOpenInterest)          \
    F(double, m_dOpenInterest)             \
    F(double, m_dOpenPrice)                \
    F(double, m_dHighestPrice)             \
    F(double, m_dLowestPrice)              \
    F(double, m_dClosePrice)               \
    F(double, m_dPreDelta)                 \
    F(double, m_dCurrDelta)

class CPriceData : public IData {
    ZW_RECORD(CPriceData, IData, 548, -1, ZW_CPriceData_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(int platformId, const std::string& exchangeId, const std::string& instrumentId);
};
typedef boost::shared_ptr<CPriceData> CPriceDataPtr;

}  // namespace zavodurez
