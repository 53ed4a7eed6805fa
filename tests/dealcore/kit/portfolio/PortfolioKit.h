#pragma once
// Records of the portfolio tests: a futures deal carrying an order tag, and an instruction of
// one portfolio with one order parameter per (operation, volume), all on CFFEX IF2601.
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/CStockInfo.h"
#include "recstore/records/CZwOrderTag.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace testkit {

// A speculation deal of `volume` at 100 (multiple 300) on `day`; its tag's operation opens a
// long or closes today's.
inline CDealDetailPtr portfolioDeal(const CAccountInfoPtr& account, const std::string& tradeId, int direction,
                                    int offset, int volume, const std::string& day) {
    CDealDetailPtr d = makeDeal(account, tradeId, "S" + tradeId, volume, "CFFEX", "IF2601");
    d->m_nDirection = direction;
    d->m_nOffsetFlag = offset;
    d->m_nHedgeFlag = HEDGE_SPECULATION;
    d->m_eBrokerPriceType = BROKER_PRICE_LIMIT;
    d->m_eFutureTradeType = FUTURE_TRADE_COMMON;
    d->m_strTradeDate = day;
    d->m_strTradeTime = "09:30:00";
    d->m_dPrice = 100.0;
    d->m_dTradeAmount = 100.0 * 300 * volume;
    d->m_dComssion = 0.0;
    d->m_orderTag = boost::make_shared<CZwOrderTag>();
    d->m_orderTag->m_eOperationType = offset == OFFSET_OPEN ? OPT_OPEN_LONG : OPT_CLOSE_LONG_TODAY;
    return d;
}

inline boost::shared_ptr<COrderCommand> portfolioCommand(const CAccountInfoPtr& account, int id, int status,
                                                         const std::vector<std::pair<int, int> >& params,
                                                         int workflow, int portfolioId, const std::string& date) {
    auto c = boost::make_shared<COrderCommand>();
    c->m_nID = id;
    c->m_eStatus = status;
    c->m_nWorkFlowID = workflow;
    c->m_nPortfolioId = portfolioId;
    c->m_strPortfolioDate = date;
    for (const auto& p : params) {
        auto param = boost::make_shared<CCodeOrderParam>();
        param->m_account = account;
        param->m_stock = boost::make_shared<CStockInfo>();
        param->m_stock->m_strExchangeID = "CFFEX";
        param->m_stock->m_strInstrumentID = "IF2601";
        param->m_eOperationType = p.first;
        param->m_nNum = p.second;
        c->m_stockParams.push_back(param);
    }
    return c;
}

}  // namespace testkit
}  // namespace zavodurez
