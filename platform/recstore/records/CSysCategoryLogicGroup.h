#pragma once
// CSysCategoryLogicGroup: the definition of a logic-grouping category: its expression as the list
// of tokens the expression handler reads (operands are category ids in decimal). Plain record;
// callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CSysCategoryLogicGroup_FIELDS(F)      \
    F(std::vector<std::string>, m_logicCategory)

class CSysCategoryLogicGroup : public IData {
    ZW_RECORD(CSysCategoryLogicGroup, IData, 20066, -1, ZW_CSysCategoryLogicGroup_FIELDS)
};
typedef boost::shared_ptr<CSysCategoryLogicGroup> CSysCategoryLogicGroupPtr;

}  // namespace zavodurez
