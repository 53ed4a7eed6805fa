#pragma once
// PositionStatics: the broker's position statistics of an instrument (direction '2' long, '3'
// short; yesterday and total volume). Distinct from CPositionStatics. Plain record; callers
// sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_PositionStatics_FIELDS(F)  \
    F(std::string, m_strInstrumentID) \
    F(int, m_nDirection)              \
    F(int, m_nHedgeFlag)              \
    F(int, m_nYdPosition)             \
    F(double, m_dPosition)

class PositionStatics : public IData {
    ZW_RECORD(PositionStatics, IData, 8233, -1, ZW_PositionStatics_FIELDS)
};
typedef boost::shared_ptr<PositionStatics> PositionStaticsPtr;

}  // namespace zavodurez
