#pragma once
// CStockInfo: an instrument as order parameters name it: market, product, code and name. Value
// record, copied freely; no lock of its own.
// Key: m_strExchangeID ____ m_strInstrumentID.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CStockInfo_FIELDS(F)         \
    F(std::string, m_strExchangeID)     \
    F(std::string, m_strProductID)      \
    F(std::string, m_strInstrumentID)   \
    F(std::string, m_strInstrumentName)

class CStockInfo : public IData {
    ZW_RECORD(CStockInfo, IData, 20062, -1, ZW_CStockInfo_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const std::string& exchangeId, const std::string& instrumentId);
};
typedef boost::shared_ptr<CStockInfo> CStockInfoPtr;

}  // namespace zavodurez
