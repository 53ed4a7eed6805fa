#pragma once
// CCodeOrderParam: order parameters of one instrument in a task or instruction (operation,
// volume, price rules, limits, triggers, timings). Plain record; the task holds it under its
// lock. Key: account key ____ market ____ code ____ m_eOperationType ____ m_nHedgeFlag.
// Settled names: the instrument is m_stock (exchangeId()/instrumentId()/instrumentName() read
// it); m_dSuperPrice, m_nMinSingleNum, m_nMaxSingleNum, m_nMaxOrderTimes, m_nMaxCancelTimes;
// the amount of amount-based operations (also the direct-repayment amount) is m_dAmount.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CStockInfo.h"

namespace zavodurez {

// Texts and values a parameter carries unchanged into every order it makes.
#define ZW_ORDER_CARRIED_FIELDS(F)      \
    F(std::string, m_strOrderText1)     \
    F(std::string, m_strOrderText2)     \
    F(std::string, m_strOrderText3)     \
    F(int, m_nOrderValue1)              \
    F(int, m_nOrderValue2)              \
    F(int, m_nOrderValue3)              \
    F(int, m_nOrderValue4)              \
    F(int, m_nOrderValue5)

#define ZW_CCodeOrderParam_FIELDS(F)            \
    F(CAccountInfoPtr, m_account)               \
    F(CStockInfoPtr, m_stock)                   \
    F(std::string, m_strProduct)                \
    F(int, m_nHedgeFlag)                        \
    F(int, m_eOperationType)                    \
    F(int, m_eOrderType)                        \
    F(int, m_nOrderSubType)                     \
    F(int, m_ePriceType)                        \
    F(double, m_dFixPrice)                      \
    F(double, m_dExtAmount1)                    \
    F(double, m_dExtAmount2)                    \
    F(int, m_nMaxOrderTimes)                    \
    F(int, m_nMaxCancelTimes)                   \
    F(int, m_nNum)                              \
    F(double, m_dFrozenNum)                     \
    F(double, m_dPriceRangeBase)                \
    F(double, m_dPriceRangeMin)                 \
    F(double, m_dPriceRangeMax)                 \
    F(double, m_dSuperPrice)                    \
    F(int, m_eVolumeType)                       \
    F(double, m_dVolumeRate)                    \
    F(int, m_nMinSingleNum)                     \
    F(int, m_nMaxSingleNum)                     \
    F(int, m_nValidTimeStart)                   \
    F(int, m_nValidTimeEnd)                     \
    F(int, m_nOrderCountThreshold)              \
    F(int, m_nFixedVolume)                      \
    F(int, m_eTriggerType)                      \
    F(double, m_dTriggerPrice)                  \
    F(int, m_nDealNum)                          \
    F(int, m_eMITType)                          \
    F(double, m_dMITPrice)                      \
    F(double, m_dOrderInterval)                 \
    F(double, m_dCancelInterval)                \
    F(int, m_eUnfilledPriceType)                \
    F(std::string, m_strRefTradeID)             \
    ZW_ORDER_CARRIED_FIELDS(F)                  \
    F(int, m_nSuperPriceStart)                  \
    F(int, m_nTailMinNum)                       \
    F(std::string, m_strTailText)               \
    F(int, m_nTailValue)                        \
    F(std::string, m_strAlgoParam)              \
    F(double, m_dAmount)                        \
    F(std::string, m_strSource)                 \
    F(double, m_dTotalTime)                     \
    F(double, m_dOrderInterval2)                \
    F(int, m_eInitPriceType)                    \
    F(int, m_eUnfilledPriceType2)               \
    F(double, m_dFluctuationRange)              \
    F(double, m_dStopProfitPrice)               \
    F(double, m_dStopLossPrice)

class CCodeOrderParam : public IData {
    ZW_RECORD(CCodeOrderParam, IData, 532, -1, ZW_CCodeOrderParam_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                              const std::string& instrumentId, int operationType, int hedgeFlag);
    // The instrument's texts; "" without m_stock.
    std::string exchangeId() const { return m_stock ? m_stock->m_strExchangeID : std::string(); }
    std::string instrumentId() const { return m_stock ? m_stock->m_strInstrumentID : std::string(); }
    std::string instrumentName() const { return m_stock ? m_stock->m_strInstrumentName : std::string(); }
};
typedef boost::shared_ptr<CCodeOrderParam> CCodeOrderParamPtr;
typedef std::vector<CCodeOrderParamPtr> CCodeOrderParamVec;

}  // namespace zavodurez
