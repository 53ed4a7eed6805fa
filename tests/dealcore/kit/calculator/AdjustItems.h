#pragma once
// Requests of the host for a child: a move between a parent account and the child, and a new
// open price of a holding; long speculation of the long side.
#include <string>

#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/COpenPriceAdjustItem.h"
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

// A new open price that already covers today's deals, with no single cost.
inline COpenPriceAdjustItem openPriceItem(const std::string& market, const std::string& code, double openPrice) {
    COpenPriceAdjustItem i;
    i.m_strExchangeID = market;
    i.m_strInstrumentID = code;
    i.m_nDirection = ENTRUST_BUY;
    i.m_nHedgeFlag = HEDGE_SPECULATION;
    i.m_eSideFlag = SIDE_LONG;
    i.m_bIsToday = true;
    i.m_dOpenPrice = openPrice;
    i.m_dSingleCost = INVALID_DOUBLE;
    i.m_nVolume = INVALID_INT;
    return i;
}

}  // namespace testkit
}  // namespace zavodurez
