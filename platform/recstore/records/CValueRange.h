#pragma once
// CValueRange: a range of a risk-control figure, as up to two bounds, each with its comparison
// (EValueCompare; -1 no bound). Value kind 0 is a ratio, any other an absolute amount. Plain
// record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CValueRange_FIELDS(F) \
    F(int, m_nValueKind)         \
    F(double, m_dValue1)         \
    F(int, m_nCompare1, -1)      \
    F(double, m_dValue2)         \
    F(int, m_nCompare2, -1)

class CValueRange : public IData {
    ZW_RECORD(CValueRange, IData, 20071, -1, ZW_CValueRange_FIELDS)
};
typedef boost::shared_ptr<CValueRange> CValueRangePtr;

}  // namespace zavodurez
