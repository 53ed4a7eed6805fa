#pragma once
// CInstrumentDetail: reference data of one instrument (codes, names, units, price limits,
// listing facts). Plain record, shared read-mostly by the data centre.
// Key: utils::zwStockKey(m_strExchangeID, m_strInstrumentID).
// Settled names: the accrued interest is m_dAccruedInterest; the price limits are
// m_dUpStopPrice / m_dDownStopPrice (also read as the upper / lower limit price).
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CInstrumentDetail_FIELDS(F)        \
    F(std::string, m_strExchangeID)           \
    F(std::string, m_strProductID)            \
    F(std::string, m_strInstrumentID)         \
    F(std::string, m_strInstrumentName)       \
    F(std::string, m_strProductName)          \
    F(int, m_nVolumeMultiple)                 \
    F(double, m_dPriceTick)                   \
    F(double, m_dPreClose)                    \
    F(double, m_dUpStopPrice)                 \
    F(double, m_dDownStopPrice)               \
    F(double, m_dLastSettlementPrice)         \
    F(double, m_dAccruedInterest)             \
    F(double, m_dExchLongMarginRatio)         \
    F(double, m_dExchShortMarginRatio)        \
    F(int, m_nDayCountFromIPO)                \
    F(bool, m_bIsRecent)                      \
    F(double, m_dFloatVolumn)                 \
    F(double, m_dTotalVolumn)                 \
    F(std::string, m_strExpireDate)           \
    F(std::string, m_strOpenDate)             \
    F(int, m_nSuspendedType)                  \
    F(int, m_nMainContract)                   \
    F(std::string, m_strExchangeCode)         \
    F(int, m_nExtInt1)                        \
    F(int, m_nExtInt2)                        \
    F(int, m_nExtInt3)                        \
    F(int, m_nExtInt4)                        \
    F(int, m_nExtInt5)                        \
    F(int, m_nExtInt6)                        \
    F(int, m_nExtInt7)                        \
    F(std::string, m_strExtText1)             \
    F(std::string, m_strExtText2)             \
    F(std::string, m_strExtText3)             \
    F(int, m_nExtInt8)                        \
    F(bool, m_bIsTrading)                     \
    F(int, m_nExtInt9)                        \
    F(int, m_nExtInt10)                       \
    F(double, m_dExtDouble1)                  \
    F(double, m_dExtDouble2)                  \
    F(double, m_dReferencePrice)              \
    F(double, m_dVolumeMultiple)              \
    F(double, m_dExtDouble3)                  \
    F(std::string, m_strProductPart1)         \
    F(std::string, m_strProductPart2)         \
    F(std::string, m_strOptionExchange)       \
    F(int, m_nOptionInt)                      \
    F(double, m_dOptionDouble)                \
    F(int, m_nNeeqInt)                        \
    F(int, m_eBigSideMargin)                  \
    F(std::string, m_strUnderlyingMarket)     \
    F(std::string, m_strUnderlyingCode)       \
    F(double, m_dOptionMargin)                \
    F(double, m_dContractUnit)                \
    F(int, m_nMaxOrderVolume)                 \
    F(int, m_nMinOrderVolume)                 \
    F(int, m_nStockType, -1)

class CInstrumentDetail : public IData {
    ZW_RECORD(CInstrumentDetail, IData, 503, -1, ZW_CInstrumentDetail_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const std::string& exchangeId, const std::string& instrumentId);
};
typedef boost::shared_ptr<CInstrumentDetail> CInstrumentDetailPtr;

}  // namespace zavodurez
