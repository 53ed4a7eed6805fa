#pragma once
// CDealStatics: the day's deals of an account folded per instrument, direction, offset and
// hedge flag (volume, average price, amounts, counts). Plain record.
// Key: account key ____ m_strExchangeID ____ m_strInstrumentID ____ m_nDirection ____
// m_nOffsetFlag ____ m_nHedgeFlag (codes in decimal).
// Settled names: the dealt volume is m_nVolume; the accumulated amount is m_dTradeAmount.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

#define ZW_CDealStatics_FIELDS(F)            \
    F(CAccountInfoPtr, m_accountInfo)        \
    F(std::string, m_strExchangeID)          \
    F(std::string, m_strExchangeName)        \
    F(std::string, m_strInstrumentID)        \
    F(std::string, m_strInstrumentName)      \
    F(int, m_nDirection)                     \
    F(int, m_nOffsetFlag)                    \
    F(int, m_nHedgeFlag)                     \
    F(double, m_dAveragePrice)               \
    F(int, m_nVolume)                        \
    F(double, m_dTradeAmount)                \
    F(double, m_dCommission)                 \
    F(int, m_nDealCount)                     \
    F(int, m_nCloseVolume)

class CDealStatics : public IData {
    ZW_RECORD(CDealStatics, IData, 546, -1, ZW_CDealStatics_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                              const std::string& instrumentId, int direction, int offsetFlag, int hedgeFlag);
};
typedef boost::shared_ptr<CDealStatics> CDealStaticsPtr;

}  // namespace zavodurez
