#pragma once
// CSysCategoryGroup: the member categories of a grouping category. Plain record; callers sharing
// one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CSysCategoryGroup_FIELDS(F)    \
    F(std::vector<int>, m_vecCategoryIds)

class CSysCategoryGroup : public IData {
    ZW_RECORD(CSysCategoryGroup, IData, 20065, -1, ZW_CSysCategoryGroup_FIELDS)
};
typedef boost::shared_ptr<CSysCategoryGroup> CSysCategoryGroupPtr;

}  // namespace zavodurez
