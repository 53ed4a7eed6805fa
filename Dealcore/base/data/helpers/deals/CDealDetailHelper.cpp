#include "Dealcore/base/data/helpers/deals/CDealDetailHelper.h"

#include "Dealcore/base/data/helpers/LogTextFormat.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CDealDetail.h"

namespace zavodurez {

std::string CDealDetailHelper::getLogString(const CDealDetailPtr& d) {
    if (!d || !d->m_accountInfo) return std::string();
    return logtext::fill(
        "[ account: %1%, m_strExchangeID: %2%, m_strProductId: %3%, m_strInstrumentID: %4%, m_nDirection: %5%, "
        "m_nOffsetFlag: %6%, m_nHedgeFlag: %7%, m_nVolume: %8%, m_strDate: %9%, m_strOrderSysID: %10%, "
        "m_dPrice: %11%, m_nCommandID: %12% ]",
        accountDisplayID(d->m_accountInfo), d->m_strExchangeID, d->m_strProductId, d->m_strInstrumentID,
        d->m_nDirection, d->m_nOffsetFlag, d->m_nHedgeFlag, d->m_nVolume, logtext::tagDate(d->m_orderTag),
        d->m_strOrderSysID, d->m_dPrice, logtext::tagCommandId(d->m_orderTag));
}

}  // namespace zavodurez
