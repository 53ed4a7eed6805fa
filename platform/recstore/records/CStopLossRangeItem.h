#pragma once
// CStopLossRangeItem: one range of a stop-loss rule and the categories it names. Plain record;
// callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CValueRange.h"

namespace zavodurez {

#define ZW_CStopLossRangeItem_FIELDS(F)   \
    F(CValueRangePtr, m_range)            \
    F(std::vector<int>, m_vecCategoryIds) \
    F(bool, m_bShowCategories)

class CStopLossRangeItem : public IData {
    ZW_RECORD(CStopLossRangeItem, IData, 20064, -1, ZW_CStopLossRangeItem_FIELDS)
};
typedef boost::shared_ptr<CStopLossRangeItem> CStopLossRangeItemPtr;

}  // namespace zavodurez
