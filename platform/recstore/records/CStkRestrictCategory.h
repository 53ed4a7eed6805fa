#pragma once
// CStkRestrictCategory: the white- and black-list categories of the black and white list rule.
// Plain record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CStkRestrictCategory_FIELDS(F)      \
    F(std::vector<int>, m_vecWhiteCategoryIds) \
    F(std::vector<int>, m_vecBlackCategoryIds)

class CStkRestrictCategory : public IData {
    ZW_RECORD(CStkRestrictCategory, IData, 20060, -1, ZW_CStkRestrictCategory_FIELDS)
};
typedef boost::shared_ptr<CStkRestrictCategory> CStkRestrictCategoryPtr;

}  // namespace zavodurez
