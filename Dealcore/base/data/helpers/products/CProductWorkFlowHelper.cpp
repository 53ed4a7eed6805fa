/*
 * Builds the log text of a work flow from its id, name, nodes and accounts. The names inside a
 * node are joined with commas, and an account appears as its display id rather than its full
 * record. CProductHelper embeds the result in the text of a product.
 */
#include "Dealcore/base/data/helpers/products/CProductWorkFlowHelper.h"

#include <sstream>

#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CProductWorkFlow.h"
#include "recstore/records/CProductWorkFlowNode.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

std::string CProductWorkFlowHelper::getLogString(const CProductWorkFlowPtr& f) {
    if (!f) return std::string();
    std::ostringstream os;
    os << "[ m_nId: " << f->m_nId << ", m_strFlowName: " << f->m_strFlowName << ", m_nodes: ";
    // An unset node prints as an empty bracket.
    for (size_t i = 0; i < f->m_nodes.size(); ++i)
        os << "(" << (f->m_nodes[i] ? utils::joinString(f->m_nodes[i]->m_vecNames, ", ") : std::string()) << ") ";
    os << ", " << ", m_accounts: ";
    for (size_t i = 0; i < f->m_accounts.size(); ++i) os << accountDisplayID(f->m_accounts[i]) << " ";
    os << "]";
    return os.str();
}

}  // namespace zavodurez
