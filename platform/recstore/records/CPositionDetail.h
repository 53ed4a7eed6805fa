#pragma once
// CPositionDetail: one position entry (holding) of an account. Plain record; the account
// store holds it under its lock. Key: account key ____ m_strExchangeID ____ m_strInstrumentID
// ____ m_nHedgeFlag ____ m_nDirection ____ m_strOpenDate ____ m_strTradeID ____ m_strSubKey
// ____ m_eSideFlag (codes in decimal; kept in a KeyMemo: the deal road reads it many times
// per deal); ascending keys give the closing order.
// Settled names: the order tag is m_orderTag; the previous settlement price is
// m_dPreSettlementPrice; the key's free text is m_strSubKey.
#include <string>

#include "recstore/KeyMemo.h"
#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CZwOrderTag.h"

namespace zavodurez {

// Every field in field order (ids, BSON, log text); A marks what every account kind's funds
// re-read takes of a holding, B what the futures walks and the quote tick add. The members are
// declared A, then B, then the rest, so a walk over many holdings reads few cache lines of each.
#define ZW_CPositionDetail_TABLE(F, A, B)   \
    A(CAccountInfoPtr, m_accountInfo)   \
    A(std::string, m_strExchangeID)     \
    F(std::string, m_strExchangeName)   \
    B(std::string, m_strProductID)      \
    F(std::string, m_strProductName)    \
    A(std::string, m_strInstrumentID)   \
    F(std::string, m_strInstrumentName) \
    A(int, m_nHedgeFlag)                \
    A(int, m_nDirection)                \
    F(std::string, m_strOpenDate)       \
    F(std::string, m_strTradeID)        \
    F(std::string, m_strSubKey)         \
    A(int, m_nVolume)                   \
    F(int, m_nYesterdayVolume)          \
    A(double, m_dOpenPrice)             \
    F(std::string, m_strTradingDay)     \
    A(double, m_dMargin)                \
    F(double, m_dOpenCost)              \
    B(double, m_dSettlementPrice)       \
    F(int, m_nCloseVolume)              \
    F(double, m_dCloseAmount)           \
    A(double, m_dFloatProfit)           \
    A(double, m_dCloseProfit)           \
    B(double, m_dMarketValue)           \
    A(double, m_dPositionCost)          \
    A(double, m_dPositionProfit)        \
    B(double, m_dPreSettlementPrice)    \
    A(double, m_dInstrumentValue)       \
    B(bool, m_bIsToday)                 \
    F(int, m_nCanUseVolume)             \
    F(int, m_nOnRoadVolume)             \
    B(double, m_dLastPrice)             \
    F(double, m_dProfitRate)            \
    B(int, m_eFutureTradeType)          \
    B(std::string, m_strComTradeID)     \
    B(int, m_nLegId)                    \
    F(int, m_eSideFlag)                 \
    F(double, m_dExchangeRate)          \
    F(double, m_dTotalCost)             \
    F(double, m_dSingleCost)            \
    F(std::string, m_strSecuAccount)    \
    B(CZwOrderTagPtr, m_orderTag)       \
    F(std::string, m_strExpireDate)     \
    F(double, m_dCostPrice)             \
    F(double, m_dCommission)            \
    F(int, m_nOpenVolume)               \
    F(double, m_dExtraAmount)           \
    F(int, m_nExtraVolume)              \
    F(std::string, m_strExtraText)      \
    F(int, m_ePositionType)             \
    F(int, m_nFrozenVolume)             \
    F(int, m_nStructFundVolume)         \
    F(int, m_nStructFundFrozenVolume)   \
    F(int, m_nStructFundVolume2)        \
    F(double, m_dMarginRateByMoney)     \
    F(double, m_dMarginRateByVolume)    \
    F(int, m_nCoveredVolume)            \
    F(int, m_nCanUseVolume2)            \
    F(double, m_dContractUnit)          \
    F(double, m_dSideMargin)            \
    F(double, m_dCommissionPerContract)

#define ZW_CPositionDetail_FIELDS(F) ZW_CPositionDetail_TABLE(F, F, F)
#define ZW_CPositionDetail_LAYOUT(F)                                      \
    ZW_CPositionDetail_TABLE(ZW_NO_FIELD_, F, ZW_NO_FIELD_)               \
    ZW_CPositionDetail_TABLE(ZW_NO_FIELD_, ZW_NO_FIELD_, F)               \
    ZW_CPositionDetail_TABLE(F, ZW_NO_FIELD_, ZW_NO_FIELD_)

class CPositionDetail : public IData {
    ZW_RECORD_LAID_OUT(CPositionDetail, IData, 545, -1, ZW_CPositionDetail_FIELDS, ZW_CPositionDetail_LAYOUT)
public:
    std::string getKey() const override;
    SharedKeyText keptKey() const override;
    static std::string genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                              const std::string& instrumentId, int hedgeFlag, int direction,
                              const std::string& openDate, const std::string& tradeId, const std::string& subKey,
                              int sideFlag);

private:
    KeyMemo<SharedKeyText, std::string, std::string, int, int, std::string, std::string, std::string, int> m_keyMemo;
};
typedef boost::shared_ptr<CPositionDetail> CPositionDetailPtr;

}  // namespace zavodurez
