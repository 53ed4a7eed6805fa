#pragma once
// COrderSetting: an order setting of the user, copied into order parameters: order and price
// type, price band and offset (each by rate or amount), volume rules and counts. Plain record;
// callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_COrderSetting_FIELDS(F) \
    F(int, m_eOrderType)           \
    F(int, m_ePriceType)           \
    F(double, m_dSuperPriceRate)   \
    F(double, m_dSuperPriceValue)  \
    F(int, m_nMaxOrderCount)       \
    F(int, m_nPriceRangeMode)      \
    F(double, m_dPriceRangeValue)  \
    F(double, m_dPriceRangeRate)   \
    F(int, m_nPriceOffsetMode)     \
    F(double, m_dPriceOffsetValue) \
    F(double, m_dPriceOffsetRate)  \
    F(int, m_eVolumeType)          \
    F(double, m_dVolumeRate)       \
    F(int, m_nMinOrderVolume)      \
    F(int, m_nMaxOrderVolume)      \
    F(int, m_nOrderCountThreshold) \
    F(int, m_nFixedVolumeMode)     \
    F(int, m_nFixedVolumeValue)    \
    F(double, m_dFixedVolumeRate)

class COrderSetting : public IData {
    ZW_RECORD(COrderSetting, IData, 20040, -1, ZW_COrderSetting_FIELDS)
};
typedef boost::shared_ptr<COrderSetting> COrderSettingPtr;

}  // namespace zavodurez
