#include "Dealcore/base/data/helpers/instruments/CInstrumentDetailHelper.h"

#include "Dealcore/base/data/helpers/LogTextFormat.h"
#include "recstore/records/CInstrumentDetail.h"
#include "toolbox/NumberFormat.h"

namespace zavodurez {

namespace {
std::string number(double v) { return utils::formatDoubleNumber(v, utils::FORMAT_NUMBER_COMPACT); }
}  // namespace

std::string CInstrumentDetailHelper::getLogString(const CInstrumentDetailPtr& i) {
    if (!i) return "[]";
    return logtext::fill(
        "[ ExchangeID=%1%, ProductID=%2%, InstrumentID=%3%, InstrumentName=%4%, VolumeMultiple=%5%, PriceTick=%6%, "
        "PreClose=%7%, UpStopPrice=%8%, DownStopPrice=%9%, IsRecent=%10%, FloatVolumn=%11%, TotalVolumn=%12%, "
        "ExpireDate=%13%, DayCountFromIPO=%14%, OpenDate=%15%, SuspendedType=%16%, MainContract=%17% ]",
        i->m_strExchangeID, i->m_strProductID, i->m_strInstrumentID, i->m_strInstrumentName, i->m_nVolumeMultiple,
        number(i->m_dPriceTick), number(i->m_dPreClose), number(i->m_dUpStopPrice), number(i->m_dDownStopPrice),
        logtext::boolText(i->m_bIsRecent), number(i->m_dFloatVolumn), number(i->m_dTotalVolumn), i->m_strExpireDate,
        i->m_nDayCountFromIPO, i->m_strOpenDate, i->m_nSuspendedType, i->m_nMainContract);
}

}  // namespace zavodurez
