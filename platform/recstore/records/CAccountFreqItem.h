#pragma once
// CAccountFreqItem: one market's order-frequency limit (window in milliseconds, most orders in
// the window, whether cancels count). Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CAccountFreqItem_FIELDS(F) \
    F(std::string, m_strMarket)       \
    F(bool, m_bOn)                    \
    F(int, m_nWindow)                 \
    F(int, m_nMaxOrders)              \
    F(bool, m_bCountCancels)

class CAccountFreqItem : public IData {
    ZW_RECORD(CAccountFreqItem, IData, 20003, -1, ZW_CAccountFreqItem_FIELDS)
};
typedef boost::shared_ptr<CAccountFreqItem> CAccountFreqItemPtr;

}  // namespace zavodurez
