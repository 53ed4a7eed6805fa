#pragma once
// CAssetsThresholdItem: one threshold of an asset rule: a field range (field id > 0 names a
// registry item, else the unit net value) and the weight range. Plain record; callers sharing one
// hold IData::Lock.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CValueRange.h"

namespace zavodurez {

#define ZW_CAssetsThresholdItem_FIELDS(F) \
    F(int, m_nFieldId)                    \
    F(bool, m_bFieldConditionOn)          \
    F(CValueRangePtr, m_fieldRange)       \
    F(CValueRangePtr, m_weightRange)

class CAssetsThresholdItem : public IData {
    ZW_RECORD(CAssetsThresholdItem, IData, 20007, -1, ZW_CAssetsThresholdItem_FIELDS)
};
typedef boost::shared_ptr<CAssetsThresholdItem> CAssetsThresholdItemPtr;

}  // namespace zavodurez
