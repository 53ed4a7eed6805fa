#include "Dealcore/base/data/helpers/instruments/CPriceDataHelper.h"

#include "Dealcore/base/data/helpers/LogTextFormat.h"
#include "recstore/records/CPriceData.h"

namespace zavodurez {

std::string CPriceDataHelper::getLogString(const CPriceDataPtr& p) {
    if (!p) return std::string();
    return logtext::fill(
        "[ m_nPlatformId: %1%, m_strExchangeID: %2%, m_strInstrumentID: %3%, m_strUpdateTime: %4%, "
        "m_strTradingDay: %5%, m_dLastPrice: %6%, m_dPreClosePrice: %7% ]",
        p->m_nPlatformId, p->m_strExchangeID, p->m_strInstrumentID, p->m_strUpdateTime, p->m_strTradingDay,
        p->m_dLastPrice, p->m_dPreClosePrice);
}

}  // namespace zavodurez
