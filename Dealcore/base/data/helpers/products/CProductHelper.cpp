/*
 * Builds the log text of a product by writing its fields into a string stream. Each work flow is
 * rendered by CProductWorkFlowHelper, which yields an empty text for an unset one, so a gap in the
 * list does no harm.
 */
#include "Dealcore/base/data/helpers/products/CProductHelper.h"

#include <sstream>

#include "Dealcore/base/data/helpers/products/CProductWorkFlowHelper.h"
#include "recstore/records/CProduct.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

namespace {

// An empty list writes nothing, not even its label. The closing text comes from the caller because
// the last list ends without a comma.
void writeNames(std::ostream& os, const char* label, const std::vector<std::string>& names, const char* close) {
    if (!names.empty()) os << "[" << label << ": " << utils::joinString(names, ", ") << close;
}

}  // namespace

std::string CProductHelper::getLogString(const CProductPtr& p) {
    if (!p) return std::string();
    std::ostringstream os;
    os << "[ m_nId: " << p->m_nId << ", m_strName: " << p->m_strName << ", [m_workFlows: ";
    for (size_t i = 0; i < p->m_workFlows.size(); ++i) os << CProductWorkFlowHelper::getLogString(p->m_workFlows[i]) << ", ";
    os << "], ";
    writeNames(os, "m_closers", p->m_closers, "], ");
    writeNames(os, "m_observors", p->m_observors, "], ");
    writeNames(os, "m_traders", p->m_traders, "] ");
    os << "]";
    return os.str();
}

}  // namespace zavodurez
