/*
 * Joins the texts from the tag and order-parameter helpers into one bracketed text, with no size
 * limit of its own.
 */
#include "Dealcore/base/data/helpers/tasks/CCreateTaskReqHelper.h"

#include "Dealcore/base/data/helpers/orders/COrderParamHelper.h"
#include "Dealcore/base/data/helpers/orders/CZwOrderTagHelper.h"
#include "recstore/records/CCreateTaskReq.h"

namespace zavodurez {

std::string CCreateTaskReqHelper::getLogString(const CCreateTaskReqPtr& r) {
    if (!r) return std::string();
    std::string text = "[ ";
    if (r->m_orderTag) text += "orderTag = " + CZwOrderTagHelper::getLogString(r->m_orderTag) + ", ";
    // The separator stays before the bracket: without a tag the result is "[ m_stockParams = ...,
    // ]".
    text += "m_stockParams = " + COrderParamHelper::getLogString(r->m_stockParams) + ", ";
    return text + "]";
}

}  // namespace zavodurez
