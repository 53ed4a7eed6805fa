#pragma once
// CPositionDelta: the expected change of one instrument's position that an instruction would make
// (account, instrument, hedge flag, volume, price, operation). Plain record; callers sharing one
// hold IData::Lock.
// Key: zwStockKey(m_strExchangeID, m_strInstrumentID), as the delta maps file it.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

#define ZW_CPositionDelta_FIELDS(F)     \
    F(CAccountInfoPtr, m_accountInfo)   \
    F(std::string, m_strExchangeID)     \
    F(std::string, m_strProductID)      \
    F(std::string, m_strInstrumentID)   \
    F(std::string, m_strInstrumentName) \
    F(int, m_nHedgeFlag)                \
    F(int, m_nVolume)                   \
    F(double, m_dPrice)                 \
    F(int, m_eOperationType)

class CPositionDelta : public IData {
    ZW_RECORD(CPositionDelta, IData, 20046, -1, ZW_CPositionDelta_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const std::string& exchangeId, const std::string& instrumentId);
};
typedef boost::shared_ptr<CPositionDelta> CPositionDeltaPtr;

}  // namespace zavodurez
