#pragma once
// CExchangeDetail: one exchange as the data centre knows it (id, display name, trading day).
// Plain record. Key: m_strExchangeID ____ "" ____ "" (genKey of three texts; the one-text
// form fills the other two with "").
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CExchangeDetail_FIELDS(F)      \
    F(std::string, m_strExchangeID)       \
    F(std::string, m_strExchangeName)     \
    F(std::string, m_strTradingDay)       \
    F(int, m_nExtInt)

class CExchangeDetail : public IData {
    ZW_RECORD(CExchangeDetail, IData, 504, -1, ZW_CExchangeDetail_FIELDS)
public:
    std::string getKey() const override { return genKey(m_strExchangeID); }
    static std::string genKey(const std::string& exchangeId, const std::string& productId,
                              const std::string& instrumentId);
    static std::string genKey(const std::string& exchangeId) { return genKey(exchangeId, "", ""); }
};
typedef boost::shared_ptr<CExchangeDetail> CExchangeDetailPtr;

}  // namespace zavodurez
