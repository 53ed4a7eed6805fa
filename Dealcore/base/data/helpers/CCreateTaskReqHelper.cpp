#include "Dealcore/base/data/helpers/CCreateTaskReqHelper.h"

#include "Dealcore/base/data/helpers/COrderParamHelper.h"
#include "Dealcore/base/data/helpers/CZwOrderTagHelper.h"
#include "recstore/records/CCreateTaskReq.h"

namespace zavodurez {

std::string CCreateTaskReqHelper::getLogString(const CCreateTaskReqPtr& r) {
    if (!r) return std::string();
    std::string text = "[ ";
    if (r->m_orderTag) text += "orderTag = " + CZwOrderTagHelper::getLogString(r->m_orderTag) + ", ";
    text += "m_stockParams = " + COrderParamHelper::getLogString(r->m_stockParams) + ", ";
    return text + "]";
}

}  // namespace zavodurez
