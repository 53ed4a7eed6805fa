#pragma once
// CCostDetail: the position cost of one instrument (unit cost, total cost, volume). Plain record;
// callers sharing one hold IData::Lock.
// Key: m_strExchangeID ____ m_strInstrumentID.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CCostDetail_FIELDS(F)      \
    F(std::string, m_strExchangeID)   \
    F(std::string, m_strInstrumentID) \
    F(double, m_dSingleCost)          \
    F(double, m_dTotalCost)           \
    F(int, m_nVolume)

class CCostDetail : public IData {
    ZW_RECORD(CCostDetail, IData, 20014, -1, ZW_CCostDetail_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const std::string& exchangeId, const std::string& instrumentId);
};
typedef boost::shared_ptr<CCostDetail> CCostDetailPtr;

}  // namespace zavodurez
