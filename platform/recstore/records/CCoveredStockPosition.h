#pragma once
// CCoveredStockPosition: lockable and locked underlying shares of a stock-option account for
// covered writing, per market and underlying code. Plain record.
// Key: account key ____ m_strExchangeID ____ m_strInstrumentID.
// Settled names: m_nCanLockVolume (the unlocked shares) and m_nCanUnlockVolume (the locked
// shares).
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

#define ZW_CCoveredStockPosition_FIELDS(F)    \
    F(CAccountInfoPtr, m_accountInfo)         \
    F(std::string, m_strExchangeID)           \
    F(std::string, m_strInstrumentID)         \
    F(int, m_nCanLockVolume)                  \
    F(int, m_nCanUnlockVolume)

class CCoveredStockPosition : public IData {
    ZW_RECORD(CCoveredStockPosition, IData, 632, -1, ZW_CCoveredStockPosition_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                              const std::string& instrumentId);
};
typedef boost::shared_ptr<CCoveredStockPosition> CCoveredStockPositionPtr;

}  // namespace zavodurez
