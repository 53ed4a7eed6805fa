#pragma once
// CExchangeStatus: trading status of a market, optionally limited to a product or an
// instrument, with the exchange's time difference. Plain record in each account store.
// Key: m_strExchangeID ____ m_strProductID ____ m_strInstrumentID.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CExchangeStatus_FIELDS(F)      \
    F(std::string, m_strExchangeID)       \
    F(std::string, m_strProductID)        \
    F(std::string, m_strInstrumentID)     \
    F(int, m_eExchangeStatus)             \
    F(int, m_nTimeDelta)

class CExchangeStatus : public IData {
    ZW_RECORD(CExchangeStatus, IData, 570, -1, ZW_CExchangeStatus_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const std::string& exchangeId, const std::string& productId,
                              const std::string& instrumentId);
};
typedef boost::shared_ptr<CExchangeStatus> CExchangeStatusPtr;

}  // namespace zavodurez
