#pragma once
// CProductWorkFlow: an approval work flow of a product: id, name, nodes and accounts. Plain
// record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CProductWorkFlowNode.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

#define ZW_CProductWorkFlow_FIELDS(F)                \
    F(int, m_nId)                                    \
    F(std::string, m_strFlowName)                    \
    F(std::vector<CProductWorkFlowNodePtr>, m_nodes) \
    F(std::vector<CAccountInfoPtr>, m_accounts)

class CProductWorkFlow : public IData {
    ZW_RECORD(CProductWorkFlow, IData, 20052, -1, ZW_CProductWorkFlow_FIELDS)
};
typedef boost::shared_ptr<CProductWorkFlow> CProductWorkFlowPtr;

}  // namespace zavodurez
