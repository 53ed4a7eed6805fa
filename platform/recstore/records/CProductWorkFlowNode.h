#pragma once
// CProductWorkFlowNode: one approval node of a work flow: the names that approve at it. Plain
// record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CProductWorkFlowNode_FIELDS(F)   \
    F(std::vector<std::string>, m_vecNames)

class CProductWorkFlowNode : public IData {
    ZW_RECORD(CProductWorkFlowNode, IData, 20053, -1, ZW_CProductWorkFlowNode_FIELDS)
};
typedef boost::shared_ptr<CProductWorkFlowNode> CProductWorkFlowNodePtr;

}  // namespace zavodurez
