#pragma once
// CDealDetail: one deal (fill) of an order. Plain record; the account store holds it under
// its lock. Key: account key ____ m_strExchangeID ____ m_strInstrumentID ____ m_strTradeID
// ____ m_strTradeSubID ____ m_strOrderSysID ____ m_nDirection (decimal; kept in a KeyMemo:
// the deal road reads it several times per deal).
// Settled names: the order tag is m_orderTag; the broker price type is m_eBrokerPriceType;
// the product is m_strProductId; the deal's date text is m_strTradeDate; the second identity
// text after the trade id is m_strTradeSubID.
#include <string>

#include "recstore/KeyMemo.h"
#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CZwOrderTag.h"

namespace zavodurez {

#define ZW_CDealDetail_FIELDS(F)             \
    F(CAccountInfoPtr, m_accountInfo)        \
    F(std::string, m_strExchangeID)          \
    F(std::string, m_strExchangeName)        \
    F(std::string, m_strProductId)           \
    F(std::string, m_strProductName)         \
    F(std::string, m_strInstrumentID)        \
    F(std::string, m_strInstrumentName)      \
    F(std::string, m_strTradeID)             \
    F(std::string, m_strTradeSubID)          \
    F(std::string, m_strOrderRef)            \
    F(std::string, m_strOrderSysID)          \
    F(int, m_nDirection)                     \
    F(int, m_nOffsetFlag)                    \
    F(int, m_nHedgeFlag)                     \
    F(double, m_dPrice)                      \
    F(int, m_nVolume)                        \
    F(int, m_nCloseTodayVolume)              \
    F(std::string, m_strTradeDate)           \
    F(std::string, m_strTradeTime)           \
    F(double, m_dTradeAmount)                \
    F(double, m_dComssion)                   \
    F(double, m_dExchangeRate)               \
    F(int, m_eBrokerPriceType)               \
    F(CZwOrderTagPtr, m_orderTag)            \
    F(int, m_eFutureTradeType)               \
    F(int, m_eCoveredFlag)                   \
    F(double, m_dExtraFee)                   \
    F(std::string, m_strBizNo)               \
    F(int, m_eEntrustType)                   \
    F(int, m_nStaticsFlag)                   \
    F(std::string, m_strEntrustNo)

class CDealDetail : public IData {
    ZW_RECORD(CDealDetail, IData, 544, -1, ZW_CDealDetail_FIELDS)
public:
    std::string getKey() const override;
    SharedKeyText keptKey() const override;
    static std::string genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                              const std::string& instrumentId, const std::string& tradeId,
                              const std::string& tradeSubId, const std::string& orderSysId, int direction);

private:
    KeyMemo<SharedKeyText, std::string, std::string, std::string, std::string, std::string, int> m_keyMemo;
};
typedef boost::shared_ptr<CDealDetail> CDealDetailPtr;

}  // namespace zavodurez
