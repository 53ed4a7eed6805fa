#pragma once
// Futures deals for the tests of the position engine's deal road: a common speculation limit
// deal of the day at 100.0, its amount at the contract's multiple, no commission.
#include <string>

#include "recstore/RecordCodes.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace testkit {

inline CDealDetailPtr futuresDeal(const CAccountInfoPtr& account, const std::string& market, const std::string& code,
                                  const std::string& tradeId, int direction, int offset, int volume, int multiple) {
    CDealDetailPtr d = makeDeal(account, tradeId, "S" + tradeId, volume, market, code);
    d->m_nDirection = direction;
    d->m_nOffsetFlag = offset;
    d->m_nHedgeFlag = HEDGE_SPECULATION;
    d->m_eBrokerPriceType = BROKER_PRICE_LIMIT;
    d->m_eFutureTradeType = FUTURE_TRADE_COMMON;
    d->m_strTradeDate = "20260105";
    d->m_strTradeTime = "09:30:00";
    d->m_dPrice = 100.0;
    d->m_dTradeAmount = 100.0 * multiple * volume;
    d->m_dComssion = 0.0;
    return d;
}

}  // namespace testkit
}  // namespace zavodurez
