/*
 * Turns a position statistics record into one line of log text, picking the layout by the
 * account's broker type. It only reads the record, and the account must be present because it
 * decides the layout.
 */
#include "Dealcore/base/data/helpers/positions/CPositionStaticsHelper.h"

#include "Dealcore/base/data/helpers/LogTextFormat.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CPositionStatics.h"

namespace zavodurez {

// The placeholders are filled by argument position, so labels and arguments have to be changed
// together in each of the two layouts. The futures layout carries product, direction and hedge
// flag; the other one carries yesterday's, usable and on-road volume instead.
std::string CPositionStaticsHelper::getLogString(const CPositionStaticsPtr& s) {
    if (!s || !s->m_accountInfo) return std::string();
    if (s->m_accountInfo->m_nBrokerType == BROKER_TYPE_FUTURE)
        return logtext::fill(
            "[ account: %1%, m_strExchangeID: %2%, m_strProductID: %3%, m_strInstrumentID: %4%, m_nDirection: %5%, "
            "m_nHedgeFlag: %6%, m_nPosition: %7%, m_dInstrumentValue: %8%, m_nFrozenVolume: %9%, m_bIsToday: %10% ]",
            accountDisplayID(s->m_accountInfo), s->m_strExchangeID, s->m_strProductID, s->m_strInstrumentID,
            s->m_nDirection, s->m_nHedgeFlag, s->m_nPosition, s->m_dInstrumentValue, s->m_nFrozenVolume,
            logtext::boolText(s->m_bIsToday));
    return logtext::fill(
        "[ account: %1%, m_strExchangeID: %2%, m_strInstrumentID: %3%, m_nPosition: %4%, m_nYesterdayVolume: %5%, "
        "m_nCanUseVolume: %6%, m_nOnRoadVolume: %7%, m_dInstrumentValue: %8%, m_nFrozenVolume: %9%, m_bIsToday: %10% ]",
        accountDisplayID(s->m_accountInfo), s->m_strExchangeID, s->m_strInstrumentID, s->m_nPosition,
        s->m_nYesterdayVolume, s->m_nCanUseVolume, s->m_nOnRoadVolume, s->m_dInstrumentValue, s->m_nFrozenVolume,
        logtext::boolText(s->m_bIsToday));
}

}  // namespace zavodurez
