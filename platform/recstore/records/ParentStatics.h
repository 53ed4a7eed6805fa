#pragma once
// ParentStatics: what a parent account can still hand to its sub-accounts for one holding (today
// and earlier volumes). Value record, copied freely; no lock of its own.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_ParentStatics_FIELDS(F)    \
    F(std::string, m_strExchangeID)   \
    F(std::string, m_strInstrumentID) \
    F(int, m_nDirection)              \
    F(int, m_nHedgeFlag)              \
    F(int, m_nTodayAdjustable)        \
    F(int, m_nYesterdayAdjustable)    \
    F(int, m_eSideFlag)

class ParentStatics : public IData {
    ZW_RECORD(ParentStatics, IData, 20075, -1, ZW_ParentStatics_FIELDS)
};
typedef boost::shared_ptr<ParentStatics> ParentStaticsPtr;

}  // namespace zavodurez
