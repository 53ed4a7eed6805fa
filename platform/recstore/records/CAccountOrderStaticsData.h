#pragma once
// CAccountOrderStaticsData: an account's order counters (orders, cancels, rejections, ordered and
// traded volume). The counters start at 0 so that they can be added to. Plain record; callers
// sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CAccountOrderStaticsData_FIELDS(F) \
    F(int, m_nOrderCount, 0)                  \
    F(int, m_nCancelCount, 0)                 \
    F(int, m_nRejectCount, 0)                 \
    F(int, m_nOrderVolume, 0)                 \
    F(int, m_nTradedVolume, 0)

class CAccountOrderStaticsData : public IData {
    ZW_RECORD(CAccountOrderStaticsData, IData, 20005, -1, ZW_CAccountOrderStaticsData_FIELDS)
};
typedef boost::shared_ptr<CAccountOrderStaticsData> CAccountOrderStaticsDataPtr;

}  // namespace zavodurez
