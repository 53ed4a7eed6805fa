// The order step of a time-sliced trade: the caller has decided the slice and its volume, so
// this sends it at the last price without checks. Stateless; the caller's thread.
// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include <boost/format.hpp>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "toolbox/Clock.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

std::string CCommonTradeFunc::plvtAlgorithmTrade(int volume, const CCodeOrderParam& param, const OrderMap& orders,
                                                 const boost::shared_ptr<CPriceData>& price,
                                                 const boost::shared_ptr<TaskImp>& task, TradeOrderCallback callback,
                                                 int& next, COrderInfoPtr& sentOrder) {
    const char* const function = "zavodurez::CCommonTradeFunc::plvtAlgorithmTrade";
    const std::string tag = paramLogTag(param);
    logLiveOrderScan(function, param, orders, task);

    const bool isBuy = DataHelper::isBuy(static_cast<EOperationType>(param.m_eOperationType));
    const double last = price->m_dLastPrice;
    COrderInfoPtr order = newTradeOrder(param, isBuy ? ENTRUST_BUY : ENTRUST_SELL, offsetFlagOf(param.m_eOperationType),
                                        volume, last, BROKER_PRICE_LIMIT, param.m_dCancelInterval);
    if (task) task->order_async(order, callback);

    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    const int64_t now = gateway ? gateway->getCurrentTime() : utils::currentSeconds();
    YV_LOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO,
           boost::format("[%1%] %2% %3%") % function % (task ? task->logTag() : std::string()) %
               (boost::format("%1%, [order time : %2%]") % tag % now).str());
    next = TRADE_NEXT_SENT;
    sentOrder = order;

    const std::string unit = isStockCode(param.exchangeId(), param.instrumentId()) ? "" : "手";
    return logAndDealWithPriceTime(param, price, order, task,
                                   (boost::format("%1% 价格%2$.4f委托%3%%4%!") % tag % last % volume % unit).str());
}

}  // namespace zavodurez
