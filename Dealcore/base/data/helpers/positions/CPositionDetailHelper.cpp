/*
 * Builds log texts of position entries, a line of named fields for a single entry and a compact
 * bracketed list for a map, reading the entries without changing them.
 */
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"

#include <sstream>

#include "Dealcore/base/data/helpers/LogTextFormat.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CPositionDetail.h"
#include "toolbox/NumberFormat.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

std::string CPositionDetailHelper::getLogString(const CPositionDetailPtr& p) {
    // The account is checked too because its display id opens the line.
    if (!p || !p->m_accountInfo) return std::string();
    return logtext::fill(
        "[ account: %1%, m_strExchangeID: %2%, m_strProductID: %3%, m_strInstrumentID: %4%, m_nDirection: %5%, "
        "m_nHedgeFlag: %6%, m_nVolume: %7%, m_dInstrumentValue: %8%, m_bIsToday: %9%, m_strComTradeID: %10% ]",
        accountDisplayID(p->m_accountInfo), p->m_strExchangeID, p->m_strProductID, p->m_strInstrumentID,
        p->m_nDirection, p->m_nHedgeFlag, p->m_nVolume, p->m_dInstrumentValue, logtext::boolText(p->m_bIsToday),
        p->m_strComTradeID);
}

std::string CPositionDetailHelper::getLogString(const std::map<std::string, CPositionDetailPtr>& positions) {
    std::ostringstream os;
    bool first = true;
    for (const auto& entry : positions) {
        const CPositionDetailPtr& p = entry.second;
        if (!p) continue;
        // The flag is cleared only after an entry passes the check above, so unset entries at the
        // start of the map leave no leading blank.
        if (!first) os << " ";
        first = false;
        os << "[" << utils::zwStockKey(p->m_strExchangeID, p->m_strInstrumentID) << "|" << p->m_nVolume << "|";
        // Futures give [key|volume|direction|hedge flag|value], other markets [key|volume|usable
        // volume|value], so the number of fields depends on the market.
        if (isFutureMarket(p->m_strExchangeID))
            os << p->m_nDirection << "|" << p->m_nHedgeFlag << "|";
        else
            os << p->m_nCanUseVolume << "|";
        os << utils::formatDoubleNumber(p->m_dInstrumentValue, utils::FORMAT_NUMBER_COMPACT) << "]";
    }
    return os.str();
}

}  // namespace zavodurez
