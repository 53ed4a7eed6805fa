#pragma once
// CPositionStatics: statistics of an account's positions in one instrument, direction,
// hedge flag and day (sums over the entries, open-order figures). Plain record in the
// account store. Key: account key ____ market ____ code ____ m_nDirection ____ m_nHedgeFlag
// ____ m_bIsToday (1/0) ____ m_strExpireDate ____ m_eSideFlag (codes in decimal).
// The five accumulated fields a reset clears are m_dFrozenMargin, m_dFrozenCommission,
// m_nOpenTimes, m_nOpenVolume and m_nCancelTimes.
#include <string>

#include "recstore/KeyMemo.h"
#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

#define ZW_CPositionStatics_FIELDS(F)          \
    F(CAccountInfoPtr, m_accountInfo)          \
    F(std::string, m_strExchangeID)            \
    F(std::string, m_strExchangeName)          \
    F(std::string, m_strProductID)             \
    F(std::string, m_strInstrumentID)          \
    F(std::string, m_strInstrumentName)        \
    F(int, m_nDirection)                       \
    F(int, m_nHedgeFlag)                       \
    F(bool, m_bIsToday)                        \
    F(std::string, m_strExpireDate)            \
    F(int, m_eSideFlag)                        \
    F(int, m_nPosition)                        \
    F(double, m_dPositionCost)                 \
    F(double, m_dOpenPrice)                    \
    F(double, m_dPositionProfit)               \
    F(double, m_dFloatProfit)                  \
    F(double, m_dProfitRate)                   \
    F(double, m_dUsedMargin)                   \
    F(double, m_dUsedCommission)               \
    F(double, m_dInstrumentValue)              \
    F(double, m_dSettlementPrice)              \
    F(double, m_dLastPrice)                    \
    F(double, m_dExchangeRate)                 \
    F(int, m_nFrozenVolume)                    \
    F(int, m_nYesterdayVolume)                 \
    F(int, m_nCanUseVolume)                    \
    F(int, m_nOnRoadVolume)                    \
    F(std::string, m_strSecuAccount)           \
    F(int, m_nCanCloseVolume)                  \
    F(double, m_dPositionPrice)                \
    F(double, m_dOpenCost)                     \
    F(double, m_dTotalCost)                    \
    F(double, m_dSingleCost)                   \
    F(int, m_nCoveredVolume)                   \
    F(int, m_nStructFundVolume)                \
    F(int, m_nStructFundVolume2)               \
    F(double, m_dFrozenMargin)                 \
    F(double, m_dFrozenCommission)             \
    F(int, m_nOpenTimes)                       \
    F(int, m_nOpenVolume)                      \
    F(int, m_nCancelTimes)                     \
    F(int, m_eZwHedgeType)

class CPositionStatics : public IData {
    ZW_RECORD(CPositionStatics, IData, 547, -1, ZW_CPositionStatics_FIELDS)
public:
    std::string getKey() const override;
    SharedKeyText keptKey() const override;
    static std::string genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                              const std::string& instrumentId, int direction, int hedgeFlag, bool isToday,
                              const std::string& expireDate, int sideFlag);
    // Takes `key`, which must be genKey of the record's members as they stand, as its key
    // (a record made under a key its maker has built already; checked in debug builds).
    void keepKey(const std::string& key);
    void keepKey(const SharedKeyText& key);

private:
    // The key, built again only when a part of it changed: the deal road files the record per deal.
    KeyMemo<SharedKeyText, std::string, std::string, int, int, bool, std::string, int> m_keyMemo;
};
typedef boost::shared_ptr<CPositionStatics> CPositionStaticsPtr;

}  // namespace zavodurez
