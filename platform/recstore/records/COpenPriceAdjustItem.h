#pragma once
// COpenPriceAdjustItem: a requested change of a holding's cost or open price (market, code,
// direction, hedge flag, side, unit cost and volume, whether today's deals are covered). Value
// record, copied freely; no lock of its own.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_COpenPriceAdjustItem_FIELDS(F) \
    F(std::string, m_strExchangeID)       \
    F(std::string, m_strInstrumentID)     \
    F(double, m_dSingleCost)              \
    F(int, m_nVolume)                     \
    F(int, m_nDirection)                  \
    F(int, m_nHedgeFlag)                  \
    F(bool, m_bIsToday)                   \
    F(double, m_dOpenPrice)               \
    F(int, m_eSideFlag)

class COpenPriceAdjustItem : public IData {
    ZW_RECORD(COpenPriceAdjustItem, IData, 20036, -1, ZW_COpenPriceAdjustItem_FIELDS)
};
typedef boost::shared_ptr<COpenPriceAdjustItem> COpenPriceAdjustItemPtr;

}  // namespace zavodurez
