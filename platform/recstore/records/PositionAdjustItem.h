#pragma once
// PositionAdjustItem: a volume moved between a parent account and a sub-account (> 0 parent to
// child, < 0 child to parent). Value record, copied freely; no lock of its own.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_PositionAdjustItem_FIELDS(F) \
    F(std::string, m_strExchangeID)     \
    F(std::string, m_strInstrumentID)   \
    F(int, m_nDirection)                \
    F(int, m_nHedgeFlag)                \
    F(bool, m_bIsToday)                 \
    F(int, m_nVolume)                   \
    F(int, m_eSideFlag)

class PositionAdjustItem : public IData {
    ZW_RECORD(PositionAdjustItem, IData, 20076, -1, ZW_PositionAdjustItem_FIELDS)
};
typedef boost::shared_ptr<PositionAdjustItem> PositionAdjustItemPtr;

}  // namespace zavodurez
