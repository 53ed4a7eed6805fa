#pragma once
// COrderDetail: one order as the broker reports it (identity, prices, volumes, status, the
// task's tag). Plain record; the account store holds it under its lock.
// Key: account key ____ m_nFrontID ____ m_nSessionID ____ m_strOrderRef (kept in a KeyMemo:
// the update path reads it many times per order).
// Settled names: the entered volume is m_nVolumeTotalOriginal; m_nVolumeTotal is the volume
// still working as the broker reports it (the untraded remainder); the order tag is
// m_orderTag; the broker price type is m_eBrokerPriceType. m_dPledgeRate: the standard bonds
// per unit a pledge-out order froze at, so that its deals and its cancel release as many.
#include <string>

#include "recstore/KeyMemo.h"
#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CZwOrderTag.h"

namespace zavodurez {

#define ZW_COrderDetail_FIELDS(F)                \
    F(CAccountInfoPtr, m_accountInfo)            \
    F(std::string, m_strExchangeID)              \
    F(std::string, m_strProductId)               \
    F(std::string, m_strInstrumentID)            \
    F(std::string, m_strProductName)             \
    F(std::string, m_strInstrumentName)          \
    F(int, m_nDirection)                         \
    F(int, m_nOffsetFlag)                        \
    F(int, m_nHedgeFlag)                         \
    F(double, m_dLimitPrice)                     \
    F(int, m_nVolumeTotalOriginal)               \
    F(int, m_nVolumeTraded)                      \
    F(int, m_nVolumeTotal)                       \
    F(int, m_nFreezeSideFlag)                    \
    F(double, m_dFrozenMargin)                   \
    F(double, m_dFrozenCommission)               \
    F(int, m_nOrderStatus)                       \
    F(int, m_nSecondaryStatus)                   \
    F(std::string, m_strOrderSysID)              \
    F(std::string, m_strOrderRef)                \
    F(int, m_nFrontID)                           \
    F(int, m_nSessionID)                         \
    F(CZwOrderTagPtr, m_orderTag)                \
    F(int, m_eBrokerPriceType)                   \
    F(std::string, m_strOrderTime)               \
    F(std::string, m_strInsertDate)              \
    F(std::string, m_strInsertTime)              \
    F(int, m_eEntrustType)                       \
    F(int, m_eCoveredFlag)                       \
    F(double, m_dTradeAmount)                    \
    F(double, m_dCancelVolume)                   \
    F(double, m_dExchangeRate)                   \
    F(std::string, m_strCombInstrumentID)        \
    F(std::string, m_strCombInstrumentName)      \
    F(int, m_nLegId)                             \
    F(int, m_nUnRevDealVolume)                   \
    F(bool, m_bCompleted)                        \
    F(std::string, m_strStatusMsg)               \
    F(double, m_dPledgeRate)

class COrderDetail : public IData {
    ZW_RECORD(COrderDetail, IData, 542, -1, ZW_COrderDetail_FIELDS)
public:
    std::string getKey() const override;
    SharedKeyText keptKey() const override;
    static std::string genKey(const CAccountInfoPtr& account, int frontId, int sessionId,
                              const std::string& orderRef);

private:
    // The key, built again only when the account key, front, session or reference changed.
    KeyMemo<SharedKeyText, int, int, std::string> m_keyMemo;
};
typedef boost::shared_ptr<COrderDetail> COrderDetailPtr;

}  // namespace zavodurez
