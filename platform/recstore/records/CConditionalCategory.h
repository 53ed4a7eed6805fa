#pragma once
// CConditionalCategory: the definition of a conditional category: base category, condition kind
// (2001 float capital ... 2909 purchase start date), its range and an issuer text. Plain record;
// callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CValueRange.h"

namespace zavodurez {

#define ZW_CConditionalCategory_FIELDS(F) \
    F(int, m_nBaseCategoryId)             \
    F(int, m_nConditionKind)              \
    F(CValueRangePtr, m_valueRange)       \
    F(std::string, m_strIssuer)

class CConditionalCategory : public IData {
    ZW_RECORD(CConditionalCategory, IData, 20013, -1, ZW_CConditionalCategory_FIELDS)
};
typedef boost::shared_ptr<CConditionalCategory> CConditionalCategoryPtr;

}  // namespace zavodurez
