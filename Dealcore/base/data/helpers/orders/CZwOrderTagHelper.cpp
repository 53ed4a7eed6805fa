/*
 * Renders an order tag as one log line by passing a numbered template and the tag's fields to
 * logtext::fill.
 */
#include "Dealcore/base/data/helpers/orders/CZwOrderTagHelper.h"

#include "Dealcore/base/data/helpers/LogTextFormat.h"
#include "recstore/records/CZwOrderTag.h"

namespace zavodurez {

std::string CZwOrderTagHelper::getLogString(const CZwOrderTagPtr& t) {
    if (!t) return std::string();
    // Placeholders and arguments pair up by position: %12% takes m_eTradePlatform, so a field
    // inserted in the middle shifts every number after it.
    return logtext::fill(
        "[ m_strUser: %1%, m_nCommandID: %2%, m_nGroupID: %3%, m_nTaskId: %4%, m_nFundProductID: %5%, "
        "m_strDate: %6%, m_eTraderType: %7%, m_eZwHedgeType: %8%, m_strSessionTag: %9%, m_eOrderType: %10%, "
        "m_eOperationType: %11%, m_eTradePlatform: %12% ]",
        t->m_strUser, t->m_nCommandID, t->m_nGroupID, t->m_nTaskId, t->m_nFundProductID, t->m_strDate,
        t->m_eTraderType, t->m_eZwHedgeType, t->m_strSessionTag, t->m_eOrderType, t->m_eOperationType,
        t->m_eTradePlatform);
}

}  // namespace zavodurez
