// The order decisions: the ordinary one-shot order, one algorithmic step, the cancel
// decision and the re-order of an unfilled remainder. Stateless; the caller's thread.
// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include <cfloat>
#include <cmath>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/scriptbridge/TaskScriptbridge.h"
#include "Dealcore/base/task/BaseTask.h"
#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"
#include "toolbox/LogCenter.h"
#include "Dealcore/base/data/helpers/instruments/TradingUnits.h"

namespace zavodurez {

namespace {

// Orders of the trade logics stay cancellable for a day unless the parameter says otherwise.
const double kOrdinaryCancelInterval = 86400.0;
// The re-order's band: every price passes.
const double kRemainderBandMax = 9999999.0;

// The function name is passed in so that lines written from the lambdas and helpers carry the name
// of the decision they belong to. A null task leaves the tag empty.
void decisionLine(int level, const char* function, const boost::shared_ptr<TaskImp>& task, const std::string& text) {
    YV_LOG(utils::LOGGER_STD, level,
           boost::format("[%1%] %2% %3%") % function % (task ? task->logTag() : std::string()) % text);
}

bool isBuyOperation(int operation) { return DataHelper::isBuy(static_cast<EOperationType>(operation)); }

// A complete time of zero, within the tolerance, marks an order that has not ended.
bool isLive(const COrderInfo& order) { return std::fabs(order.m_dCompleteTime) <= PRICE_TOLERANCE; }

// Fund operations replace the price type chosen from the quote; every other operation keeps it.
int brokerPriceOfOperation(int operation, int brokerPrice) {
    if (operation == OPT_FUND_SUBSCRIBE || operation == OPT_FUND_REDEMPTION) return BROKER_PRICE_FUND_SUBSCRIBE;
    if (operation == OPT_FUND_MERGE || operation == OPT_FUND_SPLIT) return BROKER_PRICE_FUND_MERGE_SPLIT;
    return brokerPrice;
}

int coveredFlagOf(int operation) {
    return operation == OPT_OPTION_COVERED_OPEN || operation == OPT_OPTION_COVERED_CLOSE ? COVERED_YES : COVERED_NO;
}

// A new order of the parameter's instrument and account with what the parameter carries.
COrderInfoPtr newOrder(const CCodeOrderParam& param, int direction, int offset, int volume, double price,
                       int brokerPrice, double cancelInterval) {
    // Fields not set below keep the defaults of COrderInfo. The order is only built here; sending
    // it is the caller's step.
    COrderInfoPtr order = boost::make_shared<COrderInfo>();
    order->m_accountInfo = param.m_account;
    order->m_strExchangeId = param.exchangeId();
    order->m_strInstrumentId = param.instrumentId();
    order->m_strProductId = param.m_strProduct;
    order->m_eOperationType = param.m_eOperationType;
    order->m_nHedgeFlag = param.m_nHedgeFlag;
    order->m_nDirection = direction;
    order->m_nOffsetFlag = offset;
    order->m_nOrderNum = volume;
    order->m_dPrice = price;
    order->m_eBrokerPriceType = brokerPrice;
    order->m_dCancelInterval = cancelInterval;
    // A parameter without an account is accepted: account type 0 then goes into the choice of the
    // entrust type.
    order->m_eEntrustType = entrustTypeOf(param.m_eOperationType, param.m_account ? param.m_account->m_nAccountType : 0);
    order->m_eCoveredFlag = coveredFlagOf(param.m_eOperationType);
    order->m_strOrderText1 = param.m_strOrderText1;
    order->m_strOrderText2 = param.m_strOrderText2;
    order->m_strOrderText3 = param.m_strOrderText3;
    order->m_nOrderValue1 = param.m_nOrderValue1;
    order->m_nOrderValue2 = param.m_nOrderValue2;
    order->m_nOrderValue3 = param.m_nOrderValue3;
    order->m_nOrderValue4 = param.m_nOrderValue4;
    order->m_nOrderValue5 = param.m_nOrderValue5;
    return order;
}

// An unset bound of the time window prints as dashes, not as a converted INVALID_INT.
std::string windowText(int seconds) { return seconds == INVALID_INT ? std::string("--:--:--") : secondToString(seconds); }

}  // namespace

// Prices the whole parameter once, splits it into volume items and sends one order per item, with
// no later step. The returned text is the reason nothing was sent or, with several items, the
// message of the last one.
std::string CCommonTradeFunc::ordinaryTrade(const CCodeOrderParam& param, const boost::shared_ptr<CPriceData>& price,
                                            const boost::shared_ptr<TaskImp>& task, TradeOrderCallback callback,
                                            OrderMap& orders) {
    const char* const function = "zavodurez::CCommonTradeFunc::ordinaryTrade";
    const std::string tag = paramLogTag(param);
    if (!price) {
        const std::string message = (boost::format("%1% 当前价格无效!") % tag).str();
        decisionLine(utils::LOG_LEVEL_INFO, function, task, message);
        return message;
    }
    const bool isBuy = isBuyOperation(param.m_eOperationType);
    double orderPrice = INVALID_DOUBLE, basePrice = INVALID_DOUBLE;
    calcBasePrice(price, param.m_ePriceType, isBuy, param.m_dFixPrice, param.m_dSuperPrice, orderPrice, basePrice);
    int brokerPrice = BROKER_PRICE_LIMIT;
    if (orderPrice != INVALID_DOUBLE && param.m_ePriceType == PRICE_TYPE_LIMIT) {
        if (isMarketOrderSupported(price->m_strExchangeID, price->m_strInstrumentID)) {
            // A market order goes out with price 0 and the exchange's own price type. The validity
            // test further down compares with INVALID_DOUBLE only, so the 0 passes it.
            orderPrice = 0;
            brokerPrice = marketOrderPriceType(param.exchangeId());
        } else {
            // The limit price of the side; an unset one would go out as INVALID_DOUBLE: the
            // instrument's limit price instead, and no order when that is unknown too.
            CCodeOrderParam limitOnly;
            // Only the price type and the instrument are filled in, and no orders are passed, so
            // neither the parameter's other price settings nor earlier orders reach the
            // adjustment.
            limitOnly.m_ePriceType = PRICE_TYPE_LIMIT;
            limitOnly.m_stock = param.m_stock;
            orderPrice = adjustOrderPrice(limitOnly, price, OrderMap(), isBuy, false, orderPrice, basePrice);
        }
    }
    // Catches both a base price that could not be calculated and a limit price that stayed
    // unknown, before any volume is worked out.
    if (orderPrice == INVALID_DOUBLE) {
        const std::string message = (boost::format("%1% 当前委托价格不是有效价格!") % tag).str();
        decisionLine(utils::LOG_LEVEL_INFO, function, task, message);
        return message;
    }
    OrderVolumeItems items;
    std::string message = calcOrderVolumes(param, orderPrice, items);
    // With no items, the message from calcOrderVolumes is the answer handed to the caller.
    if (items.empty()) return message;
    // Must follow the market order choice above, since a fund operation overrides it.
    brokerPrice = brokerPriceOfOperation(param.m_eOperationType, brokerPrice);
    for (const COrderVolumeItem& item : items) {
        COrderInfoPtr order = newOrder(param, item.m_eDirection, item.m_eOffsetFlag, doubleToInt(item.m_dVolume),
                                       orderPrice, brokerPrice, kOrdinaryCancelInterval);
        if (task) task->order_async(order, callback);
        // The tag is looked at only after order_async has run; an order still without one is not
        // filed, because the map is keyed by getKey().
        if (order->m_zwTag) orders[order->getKey()] = order;
        message = logAndDealWithPriceTime(
            param, price, order, task, (boost::format("%1% 目标量已按价格%2$.4f全部委托!") % tag % orderPrice).str());
    }
    return message;
}

// One step of the algorithm: at most one order goes out per call. The checks run from limits that
// end the task, through conditions that may pass, to pricing and sizing. On a refusal `next` says
// whether to stop or wait and `sentOrder` is left untouched, so the caller must look at `next`
// before using it.
std::string CCommonTradeFunc::algorithmTrade(const CCodeOrderParam& param, const OrderMap& orders,
                                             const boost::shared_ptr<CPriceData>& price,
                                             const boost::shared_ptr<TaskImp>& task, TradeOrderCallback callback,
                                             int& next, COrderInfoPtr& sentOrder) {
    const char* const function = "zavodurez::CCommonTradeFunc::algorithmTrade";
    const std::string tag = paramLogTag(param);
    // Every refusal goes through here, so the code, the log line and the returned text cannot
    // drift apart.
    auto refuse = [&](int code, const std::string& message) {
        next = code;
        decisionLine(utils::LOG_LEVEL_INFO, function, task, message);
        return message;
    };
    const std::string market = param.exchangeId();
    const std::string code = param.instrumentId();
    // INVALID_INT means no limit. The test is >=, so with a limit of 3 the third cancel already
    // stops the trade. The order limit below works the same way.
    if (param.m_nMaxCancelTimes != INVALID_INT && sumCancelCount(orders) >= param.m_nMaxCancelTimes)
        return refuse(TRADE_NEXT_STOP, (boost::format("%1% 超过最大撤单次数限制%2%!") % tag % param.m_nMaxCancelTimes).str());
    if (param.m_nMaxOrderTimes != INVALID_INT && countSentOrders(orders) >= param.m_nMaxOrderTimes)
        return refuse(TRADE_NEXT_STOP, (boost::format("%1% 超过最大委托次数限制%2%!") % tag % param.m_nMaxOrderTimes).str());

    const int now = taskNowSeconds();
    // Both ends of the window are inclusive. With a window of 34200 to 41400, 34199 waits, 41400
    // still trades and 41401 stops. Past the end is final, so it answers stop, while before the
    // start only waits.
    if (param.m_nValidTimeEnd != INVALID_INT && now > param.m_nValidTimeEnd)
        return refuse(TRADE_NEXT_STOP, (boost::format("%1% 当前时间%2%超出有效时间范围[%3%-%4%]!") % tag %
                                        secondToString(now) % windowText(param.m_nValidTimeStart) %
                                        windowText(param.m_nValidTimeEnd))
                                           .str());
    if (param.m_nValidTimeStart != INVALID_INT && now < param.m_nValidTimeStart)
        return refuse(TRADE_NEXT_WAIT, (boost::format("%1% 当前时间%2%不在有效时间范围[%3%-%4%]!") % tag %
                                        secondToString(now) % windowText(param.m_nValidTimeStart) %
                                        windowText(param.m_nValidTimeEnd))
                                           .str());
    if (isCheckExchange()) {
        const int status = getAccountMarketTradeStatus(param.m_account, market, code);
        // The status is a set of flags and only the one for placing orders counts here;
        // shouldCancelOrder tests the cancel flag, so a market may accept one and not the other.
        if (!(status & MARKET_TRADE_STATUS_FLAG_ORDER))
            return refuse(TRADE_NEXT_WAIT, (boost::format("%1% 交易所%2%当前状态(%3%)不接受委托申报, 暂缓报单!") % tag %
                                            market % getAccountMarketTradeStatusString(param.m_account, market, code))
                                               .str());
    }

    // Remembered for the minimum unit test below, where a small sell is let through only when no
    // order is live.
    const bool allComplete = logLiveOrderScan(function, param, orders, task);

    // With a target of 1000 and 700 counted as ordered, 300 remain. A used-up target answers wait,
    // not stop; this function does not decide that the task is done.
    const int remaining = param.m_nNum - sumOrderedVolume(orders, param);
    if (remaining <= 0) return refuse(TRADE_NEXT_WAIT, (boost::format("%1% 目标量%2%已全部委托!") % tag % param.m_nNum).str());
    // Must come before the pricing below, which works from the quote.
    if (!price) return refuse(TRADE_NEXT_WAIT, (boost::format("%1% 当前价格无效!") % tag).str());

    const bool isBuy = isBuyOperation(param.m_eOperationType);
    double orderPrice = INVALID_DOUBLE, basePrice = INVALID_DOUBLE;
    calcBasePrice(price, param.m_ePriceType, isBuy, param.m_dFixPrice, param.m_dSuperPrice, orderPrice, basePrice);
    if (orderPrice == INVALID_DOUBLE || basePrice == INVALID_DOUBLE)
        return refuse(TRADE_NEXT_WAIT, (boost::format("%1% 当前基准价不是有效价格!") % tag).str());
    // The band is held against the base price, not the final order price: a base of 10.2 waits
    // under a band of 9.5 to 10.0. The limit price type is exempt from the band.
    if (param.m_ePriceType != PRICE_TYPE_LIMIT &&
        !isPriceInRange(basePrice, param.m_dPriceRangeMin, param.m_dPriceRangeMax))
        return refuse(TRADE_NEXT_WAIT, (boost::format("%1% 当前基准价%2$.4f不在波动区间(%3$.4f~%4$.4f)!") % tag % basePrice %
                                        param.m_dPriceRangeMin % param.m_dPriceRangeMax)
                                           .str());
    // The adjusted price replaces the calculated one for both sizing and sending. The existing
    // orders are passed in as well, so the result can differ from a first order's.
    orderPrice = adjustOrderPrice(param, price, orders, isBuy, true, orderPrice, basePrice);
    // Limit price of the side unknown everywhere: nothing can be priced, nothing goes out.
    if (orderPrice == INVALID_DOUBLE) return refuse(TRADE_NEXT_WAIT, (boost::format("%1% 当前委托价格不是有效价格!") % tag).str());

    int direction = ENTRUST_BUY, offset = ENTRUST_BUY, volume = 0;
    // Sets the direction, offset and volume together from the remaining amount; the values above
    // are only starting values.
    calcSingleOrderVolume(direction, offset, param, price, remaining, orderPrice, volume);
    const int minUnit = getTradeMinUnit(market, code);
    if (volume < minUnit) {
        // A sell below the minimum unit is let through when nothing is live, so that an odd rest
        // can be sold. With a unit of 100 and a volume of 30, a sell with no live order goes out
        // as 30; a buy, or a sell beside a live order, waits. A volume of 0 is refused in either
        // case.
        const bool loneSell = allComplete && param.m_eOperationType == OPT_SELL && volume != 0;
        if (!loneSell) {
            // The two texts differ, but both cases answer TRADE_NEXT_WAIT.
            const char* const text = allComplete ? "%1% 可委托量为%2%, 小于最小委托单位%3%, 停止下单!"
                                                 : "%1% 可委托量为%2%, 小于最小委托单位%3%, 暂缓下单!";
            return refuse(TRADE_NEXT_WAIT, (boost::format(text) % tag % volume % minUnit).str());
        }
    }

    // Only the price type changes for a market order here: the order keeps its calculated price,
    // unlike in ordinaryTrade, which sends 0.
    const bool marketOrder = param.m_ePriceType == PRICE_TYPE_LIMIT && isMarketOrderSupported(market, code);
    COrderInfoPtr order = newOrder(param, direction, offset, volume, orderPrice,
                                   marketOrder ? marketOrderPriceType(market) : BROKER_PRICE_LIMIT,
                                   param.m_dCancelInterval);
    if (task) task->order_async(order, callback);
    // Set only once the order has been handed over. The order map is const here, so the caller
    // files the order from `sentOrder`.
    next = TRADE_NEXT_SENT;
    sentOrder = order;
    const std::string unit = isStockCode(market, code) ? "" : "手";
    return logAndDealWithPriceTime(
        param, price, order, task,
        (boost::format("%1% 价格%2$.4f委托%3%%4%!") % tag % orderPrice % volume % unit).str());
}

// Works out the price the order would get if it were placed now and asks for a cancel only when
// that price has moved past the order's own. Each path logs its reason. The order must not be
// null: its key is read first.
bool CCommonTradeFunc::shouldCancelOrder(const COrderInfoPtr& order, const CCodeOrderParam& param,
                                         const OrderMap& orders, const boost::shared_ptr<CPriceData>& price,
                                         const boost::shared_ptr<TaskImp>& task) {
    const char* const function = "zavodurez::CCommonTradeFunc::shouldCancelOrder";
    const std::string key = order->getKey();
    auto answer = [&](bool cancel, const std::string& text) {
        decisionLine(utils::LOG_LEVEL_INFO, function, task, text);
        return cancel;
    };
    const std::string market = param.exchangeId();
    const std::string code = param.instrumentId();
    // With the order limit reached, algorithmTrade would refuse a replacement under the same
    // limit, so the standing order is left in the market.
    if (param.m_nMaxOrderTimes != INVALID_INT) {
        const int count = countSentOrders(orders);
        if (count >= param.m_nMaxOrderTimes)
            return answer(false, (boost::format("[%1%] order_count = %2%, max_order_count = %3%, reached, false") % key %
                                  count % param.m_nMaxOrderTimes)
                                     .str());
    }
    if (isCheckExchange()) {
        const int status = getAccountMarketTradeStatus(param.m_account, market, code);
        if (!(status & MARKET_TRADE_STATUS_FLAG_CANCEL))
            return answer(false,
                          (boost::format("[%1%] trade_status = %2%, can not cancel, false") % key % status).str());
    }
    CCodeOrderParam copy(param);
    const int minUnit = getTradeMinUnit(market, code);
    // When enough is unfilled for a new order, the comparison uses the remainder's parameter, and
    // with it the unfilled price type. With 1000 ordered, 950 filled and a unit of 100, the 50
    // left are too few and the order's own parameter is used.
    if (param.m_eUnfilledPriceType != PRICE_TYPE_NONE && param.m_eOrderType == ORDER_TYPE_ALGORITHM &&
        order->m_nOrderNum - order->m_nBusinessNum >= minUnit)
        makeRemainderParam(param, order, copy);
    const bool isBuy = isBuyOperation(copy.m_eOperationType);
    double orderPrice = INVALID_DOUBLE, basePrice = INVALID_DOUBLE;
    calcBasePrice(price, copy.m_ePriceType, isBuy, copy.m_dFixPrice, copy.m_dSuperPrice, orderPrice, basePrice);
    const double newPrice = adjustOrderPrice(copy, price, orders, isBuy, false, orderPrice, basePrice);
    // Without a comparable price the order stays, since a cancel could not be followed by a better
    // priced one.
    if (newPrice == INVALID_DOUBLE)
        return answer(false, (boost::format("[%1%] finished : order_price = %2$.4f, new_price = invalid, false") % key %
                              order->m_dPrice)
                                 .str());
    // A buy at 10.00 is cancelled when the new price is 10.02 and kept at 9.98; a sell is the
    // reverse. An equal price keeps the order.
    const bool cancel = isBuy ? isGreaterThan(newPrice, order->m_dPrice) : isLessThan(newPrice, order->m_dPrice);
    const char* const text = cancel
                                 ? "[%1%] finished : order_price = %2$.4f, new_price = %3$.4f, isBuy = %4%, true"
                                 : "[%1%] finished : order_price = %2$.4f, new_price = %3$.4f, isBuy = %4%, false";
    return answer(cancel,
                  (boost::format(text) % key % order->m_dPrice % newPrice % (isBuy ? "true" : "false")).str());
}

// Sends the unfilled part of an ended order as a new algorithmic order. The returned text is the
// reason for a refusal or the message of algorithmTrade.
std::string reorderRemainder(const CCodeOrderParam& param, const COrderInfoPtr& order,
                             const boost::shared_ptr<CPriceData>& price, const boost::shared_ptr<TaskImp>& task,
                             TradeOrderCallback callback, int& next, COrderInfoPtr& sentOrder) {
    // Preset so that every early return below means stop; algorithmTrade then overwrites it with
    // its own answer.
    next = TRADE_NEXT_STOP;
    if (param.m_eOrderType == ORDER_TYPE_ORDINARY) return "普通交易不支持未成委托处理";
    if (param.m_eUnfilledPriceType == PRICE_TYPE_NONE) return "未成委托处理方式非法";
    if (!order || !order->m_accountInfo) return "账号数据为空";
    // The fields are read only after the null test above. An exact minimum unit is still enough:
    // with a unit of 100, 100 left passes and 99 does not.
    if (order->m_nOrderNum - order->m_nBusinessNum < getTradeMinUnit(param.exchangeId(), param.instrumentId()))
        return "委托剩余量小于单笔委托最小量";
    CCodeOrderParam remainder;
    makeRemainderParam(param, order, remainder);
    // The empty map keeps the earlier orders out of the step: the order and cancel limits and the
    // ordered volume are counted afresh, against a target that is already only the remainder.
    return CCommonTradeFunc::algorithmTrade(remainder, OrderMap(), price, task, callback, next, sentOrder);
}

// The flag is set before saving so that the stored record carries it. The order must not be null,
// while a null task only skips the saving.
void markRemainderHandled(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order) {
    order->m_bUnfilledHandled = true;
    if (task) task->saveOrder(order);
}

// Builds the parameter that prices and sizes an unfilled remainder. It is used both for the real
// re-order and for the trial price in shouldCancelOrder, so a change here moves both decisions.
void makeRemainderParam(const CCodeOrderParam& source, const COrderInfoPtr& order, CCodeOrderParam& target) {
    // Clears the target before anything is copied, so `source` and `target` must be two different
    // objects. Fields not listed below stay at their defaults.
    target = CCodeOrderParam();
    target.m_account = source.m_account;
    target.m_nHedgeFlag = source.m_nHedgeFlag;
    target.m_eOperationType = source.m_eOperationType;
    target.m_eOrderType = source.m_eOrderType;
    target.m_nOrderSubType = source.m_nOrderSubType;
    target.m_stock = source.m_stock;
    // The price type for unfilled orders takes the place of the normal one, so calcBasePrice
    // prices the remainder by it.
    target.m_ePriceType = source.m_eUnfilledPriceType;
    target.m_dFixPrice = source.m_dFixPrice;
    target.m_dOrderInterval = source.m_dOrderInterval;
    target.m_dCancelInterval = source.m_dCancelInterval;
    target.m_nMaxOrderTimes = source.m_nMaxOrderTimes;
    target.m_nMaxCancelTimes = source.m_nMaxCancelTimes;
    // With 1000 ordered and 400 traded, the target is 600. A null order gives 0, which
    // algorithmTrade refuses as fully ordered.
    target.m_nNum = order ? order->m_nOrderNum - order->m_nBusinessNum : 0;
    target.m_dPriceRangeBase = 0.0;
    target.m_dPriceRangeMin = 0.0;
    // Together with the minimum of 0 this opens the band, so the source's own price range does not
    // hold the remainder back.
    target.m_dPriceRangeMax = kRemainderBandMax;
    target.m_dSuperPrice = 0.0;
    // A target volume at rate 1.0 replaces the source's volume type and rate, which were meant for
    // the full order. The single order limits below are still taken over.
    target.m_eVolumeType = VOLUME_TYPE_TARGET;
    target.m_dVolumeRate = 1.0;
    target.m_nMinSingleNum = source.m_nMinSingleNum;
    target.m_nMaxSingleNum = source.m_nMaxSingleNum;
    target.m_nValidTimeStart = source.m_nValidTimeStart;
    target.m_nValidTimeEnd = source.m_nValidTimeEnd;
    target.m_nSuperPriceStart = source.m_nSuperPriceStart;
    target.m_nTailMinNum = source.m_nTailMinNum;
    target.m_strTailText = source.m_strTailText;
    target.m_nTailValue = source.m_nTailValue;
    // Kept so that the new parameter still names a way to handle an unfilled rest.
    target.m_eUnfilledPriceType = source.m_eUnfilledPriceType;
    target.m_strOrderText1 = source.m_strOrderText1;
}

// Gives code outside this file access to the local newOrder, so orders built elsewhere are filled
// in the same way. Nothing is sent.
COrderInfoPtr newTradeOrder(const CCodeOrderParam& param, int direction, int offset, int volume, double price,
                            int brokerPrice, double cancelInterval) {
    return newOrder(param, direction, offset, volume, price, brokerPrice, cancelInterval);
}

// Reports whether no order in the map is live. An empty map counts as all complete, and so does an
// entry without an order, though it is included in the logged number.
bool logLiveOrderScan(const char* function, const CCodeOrderParam& param, const OrderMap& orders,
                      const boost::shared_ptr<TaskImp>& task) {
    const std::string tag = paramLogTag(param);
    bool allComplete = true;
    int counted = 0;
    for (const auto& entry : orders) {
        ++counted;
        // The loop does not stop at the first live order, so the log names each one that holds the
        // result at false.
        if (entry.second && isLive(*entry.second)) {
            allComplete = false;
            decisionLine(utils::LOG_LEVEL_DEBUG, function, task,
                         (boost::format("%1% all complete = false, complete time zero order : %2%") % tag %
                          entry.second->getKey())
                             .str());
        }
    }
    if (allComplete)
        decisionLine(utils::LOG_LEVEL_DEBUG, function, task,
                     (boost::format("%1% all complete = true, order num = %2%") % tag % counted).str());
    return allComplete;
}

}  // namespace zavodurez
