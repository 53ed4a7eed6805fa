#include "recstore/records/CProductWorkFlowNode.h"

namespace zavodurez {

ZW_RECORD_IMPL(CProductWorkFlowNode, ZW_CProductWorkFlowNode_FIELDS)

}  // namespace zavodurez
