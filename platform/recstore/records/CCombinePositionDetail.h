#pragma once
// CCombinePositionDetail: one leg of a combined (spread) futures position. Plain record.
// Key: account key ____ m_strExchangeID ____ m_strComTradeID ____ m_nLegId.
// Settled name: the leg code is m_strInstrumentID.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

#define ZW_CCombinePositionDetail_FIELDS(F)     \
    F(CAccountInfoPtr, m_accountInfo)           \
    F(std::string, m_strOpenDate)               \
    F(std::string, m_strExchangeID)             \
    F(std::string, m_strExchangeName)           \
    F(std::string, m_strProductID)              \
    F(std::string, m_strComTradeID)             \
    F(std::string, m_strTradeID)                \
    F(std::string, m_strInstrumentID)           \
    F(std::string, m_strInstrumentName)         \
    F(int, m_nHedgeFlag)                        \
    F(int, m_nDirection)                        \
    F(int, m_nVolume)                           \
    F(double, m_dMargin)                        \
    F(double, m_dExchMargin)                    \
    F(double, m_dMarginRateByMoney)             \
    F(double, m_dMarginRateByVolume)            \
    F(int, m_nLegId)                            \
    F(int, m_nVolumeMultiple)                   \
    F(std::string, m_strCombInstrumentID)       \
    F(std::string, m_strCombInstrumentName)     \
    F(double, m_dOpenPrice)                     \
    F(bool, m_bIsToday)

class CCombinePositionDetail : public IData {
    ZW_RECORD(CCombinePositionDetail, IData, 602, -1, ZW_CCombinePositionDetail_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                              const std::string& comTradeId, int legId);
};
typedef boost::shared_ptr<CCombinePositionDetail> CCombinePositionDetailPtr;

}  // namespace zavodurez
