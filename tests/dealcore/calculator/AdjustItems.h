#pragma once
// A requested move between a parent account and a child: long speculation of the long side.
#include <string>

#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/PositionAdjustItem.h"

namespace zavodurez {
namespace testkit {

inline PositionAdjustItem adjustItem(const std::string& market, const std::string& code, int volume, bool today) {
    PositionAdjustItem i;
    i.m_strExchangeID = market;
    i.m_strInstrumentID = code;
    i.m_nDirection = ENTRUST_BUY;
    i.m_nHedgeFlag = HEDGE_SPECULATION;
    i.m_bIsToday = today;
    i.m_nVolume = volume;
    i.m_eSideFlag = SIDE_LONG;
    return i;
}

}  // namespace testkit
}  // namespace zavodurez
