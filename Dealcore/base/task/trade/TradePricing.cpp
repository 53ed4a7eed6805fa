// Order prices, order-map sums, the exchange-state test, the enumeration values of an order
// and the preparation of a script-placed order. Stateless; the caller's thread.
// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include <cfloat>
#include <cmath>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/helpers/instruments/CPriceDataHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/scriptbridge/TaskScriptbridge.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CInstrumentDetail.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

namespace {

DataCenter::InstrumentPtr instrumentOf(const std::string& market, const std::string& code) {
    DataCenterPtr dc = coreDataCenter();
    return dc ? dc->getInstrument(market, code) : DataCenter::InstrumentPtr();
}

bool isSet(double value) { return value != INVALID_DOUBLE; }
bool isSet(int value) { return value != INVALID_INT; }

// A limit price of the quote that can clamp: set and above zero.
bool isClampingLimit(double limit) { return isSet(limit) && limit > 0; }

// A complete time of zero, within the tolerance, means the order has not finished.
// sumOrderedVolume relies on this to choose between the ordered and the filled volume.
bool isLive(const COrderInfo& order) { return std::fabs(order.m_dCompleteTime) <= PRICE_TOLERANCE; }

}  // namespace

std::string stockLogTag(const CAccountInfoPtr& account, const std::string& market, const std::string& code) {
    return "[" + accountDisplayID(account) + "] [" + utils::zwStockKey(market, code) + "]";
}

std::string paramLogTag(const CCodeOrderParam& param) {
    return stockLogTag(param.m_account, param.exchangeId(), param.instrumentId());
}

// The instrument's own tick wins; the per-exchange precision serves only when no instrument is
// found. The tick can still be zero or unset, which roundToPriceTick checks for.
double priceTickOf(const std::string& market, const std::string& code) {
    DataCenter::InstrumentPtr instrument = instrumentOf(market, code);
    if (instrument) return instrument->m_dPriceTick;
    return getPricePrecisionByExchange(market, code);
}

// Rounds to the nearest tick: at a tick of 0.05, 10.13 is 202.6 ticks, adding 0.5 and taking the
// floor leaves 203, and the price becomes 10.15. An unset price is returned as it came, so the
// marker survives.
double roundToPriceTick(const std::string& market, const std::string& code, double price) {
    if (price == INVALID_DOUBLE) return price;
    const double tick = priceTickOf(market, code);
    // A zero tick would divide by zero and an unset one would wreck the result, so the price then
    // stays unrounded.
    if (std::fabs(tick) <= PRICE_TOLERANCE || tick == INVALID_DOUBLE) return price;
    return std::floor(price / tick + 0.5) * tick;
}

// Fills two prices: basePrice is the plain fixed or quoted price, orderPrice the same moved by
// superPrice. adjustOrderPrice takes both and may fall back to the base one, so they are kept
// apart and rounded separately.
void calcBasePrice(const boost::shared_ptr<CPriceData>& price, int priceType, bool isBuy, double fixPrice,
                   double superPrice, double& orderPrice, double& basePrice) {
    basePrice = priceType == PRICE_TYPE_FIX
                    ? fixPrice
                    : CPriceDataHelper::getPrice(price, priceType, isBuy ? OPT_BUY : OPT_SELL);
    orderPrice = basePrice;
    // With a base of 10.00 and a superPrice of 0.05 a buy offers 10.05 and a sell 9.95. Fixed and
    // limit types are not moved, and if either value is unset the sum is skipped, since the marker
    // is no number to calculate with.
    if (priceType != PRICE_TYPE_FIX && priceType != PRICE_TYPE_LIMIT && superPrice != INVALID_DOUBLE && basePrice != INVALID_DOUBLE)
        orderPrice = isBuy ? basePrice + superPrice : basePrice - superPrice;
    const std::string market = price ? price->m_strExchangeID : std::string();
    const std::string code = price ? price->m_strInstrumentID : std::string();
    orderPrice = roundToPriceTick(market, code, orderPrice);
    basePrice = roundToPriceTick(market, code, basePrice);
}

// PRICE_TYPE_LIMIT ignores orderPrice and returns 0 for a market order or else the limit price of
// the order's side, which stays unset if neither quote nor instrument supplies it. Other types
// start from orderPrice and are clamped.
double adjustOrderPrice(const CCodeOrderParam& param, const boost::shared_ptr<CPriceData>& price,
                        const OrderMap& orders, bool isBuy, bool allowMarketOrder, double orderPrice,
                        double basePrice) {
    double result = orderPrice;
    // With m_nSuperPriceStart at 3, the first and second orders see 0 and 1 sent orders, both
    // below 2, and use basePrice; the third sees 2 and keeps orderPrice.
    if (isSet(param.m_nSuperPriceStart) && countSentOrders(orders) < param.m_nSuperPriceStart - 1) result = basePrice;
    if (param.m_ePriceType != PRICE_TYPE_LIMIT) {
        // The task's own range is applied first and the quote's limits after it, so a range
        // reaching past a limit still ends at the limit.
        if (isSet(param.m_dPriceRangeMax) && result > param.m_dPriceRangeMax)
            result = param.m_dPriceRangeMax;
        else if (isSet(param.m_dPriceRangeMin) && result < param.m_dPriceRangeMin)
            result = param.m_dPriceRangeMin;
        if (price && isExchangeUpToDate()) {
            if (isClampingLimit(price->m_dUpperLimitPrice) && price->m_dUpperLimitPrice < result)
                result = price->m_dUpperLimitPrice;
            else if (isClampingLimit(price->m_dLowerLimitPrice) && price->m_dLowerLimitPrice > result)
                result = price->m_dLowerLimitPrice;
        }
        return result;
    }
    if (price && allowMarketOrder && isMarketOrderSupported(price->m_strExchangeID, price->m_strInstrumentID)) return 0;
    result = !price ? INVALID_DOUBLE : isBuy ? price->m_dUpperLimitPrice : price->m_dLowerLimitPrice;
    if (result == INVALID_DOUBLE) {
        DataCenter::InstrumentPtr instrument = instrumentOf(param.exchangeId(), param.instrumentId());
        if (instrument) result = isBuy ? instrument->m_dUpStopPrice : instrument->m_dDownStopPrice;
    }
    return result;
}

// Both ends are inclusive within PRICE_TOLERANCE, and an unset bound leaves its side open.
bool isPriceInRange(double price, double low, double high) {
    if (isSet(low) && price - low < -PRICE_TOLERANCE) return false;
    if (isSet(high) && price - high > PRICE_TOLERANCE) return false;
    return true;
}

// DCE and CZCE take market orders for every code; CFFEX only for an instrument flagged
// m_bIsRecent, so an unknown instrument there counts as unsupported.
bool isMarketOrderSupported(const std::string& market, const std::string& code) {
    if (isDceMarket(market) || isCzceMarket(market)) return true;
    if (!isCffexMarket(market)) return false;
    DataCenter::InstrumentPtr instrument = instrumentOf(market, code);
    return instrument && instrument->m_bIsRecent;
}

int marketOrderPriceType(const std::string& market) {
    return isDceMarket(market) || isCzceMarket(market) || isCffexMarket(market) ? BROKER_PRICE_MARKET
                                                                               : BROKER_PRICE_LIMIT;
}

// The account type is tested first, because the same operation maps differently per account. A
// credit account never reaches the last line, while an option account falls through to it for
// operations not named in its branch.
int entrustTypeOf(int operation, int accountType) {
    if (accountType == BROKER_TYPE_CREDIT) {
        if (operation == OPT_FIN_BUY || operation == OPT_SELL_CASH_REPAY) return ENTRUST_FINANCING;
        if (operation == OPT_SLO_SELL || operation == OPT_BUY_SECU_REPAY) return ENTRUST_SLO;
        return ENTRUST_CREDIT_NORMAL;
    }
    if (accountType == BROKER_TYPE_STOCK_OPTION) {
        if (operation == OPT_OPTION_CALL_EXERCISE || operation == OPT_OPTION_PUT_EXERCISE) return ENTRUST_EXERCISE;
        if (operation == OPT_OPTION_SECU_LOCK) return ENTRUST_LOCK;
        if (operation == OPT_OPTION_SECU_UNLOCK) return ENTRUST_UNLOCK;
    }
    return ENTRUST_BUY_SELL;
}

// Returns -1 for operations without a single flag, such as the today-first and history-first
// combinations. legsOf breaks those into plain legs before splitCanOrderVolume asks for a flag.
int offsetFlagOf(int operation) {
    switch (operation) {
        case OPT_OPEN_LONG:
        case OPT_OPEN_SHORT:
        case OPT_BUY:
        case OPT_FIN_BUY:
        case OPT_BUY_SECU_REPAY:
        case OPT_FUND_SUBSCRIBE:
        case OPT_FUND_MERGE:
        case OPT_OPTION_BUY_OPEN:
        case OPT_OPTION_SELL_OPEN:
        case OPT_OPTION_COVERED_OPEN:
        case OPT_OPTION_CALL_EXERCISE: return OFFSET_OPEN;
        case OPT_CLOSE_LONG_HISTORY:
        case OPT_CLOSE_SHORT_HISTORY:
        case OPT_SELL:
        case OPT_SLO_SELL:
        case OPT_DIRECT_SECU_REPAY:
        case OPT_SELL_CASH_REPAY:
        case OPT_DIRECT_CASH_REPAY:
        case OPT_FUND_REDEMPTION:
        case OPT_FUND_SPLIT:
        case OPT_OPTION_SELL_CLOSE:
        case OPT_OPTION_BUY_CLOSE:
        case OPT_OPTION_COVERED_CLOSE:
        case OPT_OPTION_PUT_EXERCISE: return OFFSET_CLOSE;
        case OPT_CLOSE_LONG_TODAY:
        case OPT_CLOSE_SHORT_TODAY: return OFFSET_CLOSE_TODAY;
        default: return -1;
    }
}

int sumBusinessNum(const OrderMap& orders) {
    int sum = 0;
    for (const auto& entry : orders)
        if (entry.second && isSet(entry.second->m_nBusinessNum)) sum += entry.second->m_nBusinessNum;
    return sum;
}

int sumCancelCount(const OrderMap& orders) {
    int sum = 0;
    for (const auto& entry : orders)
        if (entry.second && isSet(entry.second->m_nCancelCount)) sum += entry.second->m_nCancelCount;
    return sum;
}

// Orders that ended with one of the listed errors do not count, so they do not bring
// adjustOrderPrice closer to m_nSuperPriceStart. Any other error id counts as sent.
int countSentOrders(const OrderMap& orders) {
    int count = 0;
    for (const auto& entry : orders) {
        if (!entry.second) continue;
        switch (entry.second->m_nErrorID) {
            case ORDER_ERROR_TASK_REFUSED:
            case ORDER_ERROR_NO_ACCOUNT_DATA:
            case ORDER_ERROR_ACCOUNT_NOT_READY:
            case ORDER_ERROR_GATEWAY_COMPLETE:
            case ORDER_ERROR_STATE_FORBIDS: break;
            default: ++count;
        }
    }
    return count;
}

// Gives the volume already spoken for: a live order counts in full, a finished one by its fills. A
// live 10 plus a finished 10 with 4 filled gives 14.
int sumOrderedVolume(const OrderMap& orders, const CCodeOrderParam& param) {
    int sum = 0;
    for (const auto& entry : orders) {
        const COrderInfoPtr& order = entry.second;
        if (!order) continue;
        // With an unfilled-price type set, a finished order without error whose remainder is not
        // yet handled still counts in full; otherwise that remainder would look free to be ordered
        // again.
        const bool remainderPending = param.m_eUnfilledPriceType != PRICE_TYPE_NONE &&
                                      order->m_nErrorID == ORDER_ERROR_NONE && !order->m_bUnfilledHandled;
        const int volume = isLive(*order) || remainderPending ? order->m_nOrderNum : order->m_nBusinessNum;
        if (isSet(volume)) sum += volume;
    }
    return sum;
}

// Answers true whenever the state cannot be told: check switched off, no account or no store. Only
// a store reporting a status other than EXCHANGE_CONTINUOUS gives false.
bool isContinuousTrading(const CAccountInfoPtr& account, const std::string& market, const std::string& code) {
    if (!isCheckExchange() || !account) return true;
    DataCenterPtr dc = coreDataCenter();
    CAccountDataPtr store = dc ? dc->getAccount(account->getKey()) : CAccountDataPtr();
    if (!store) return true;
    return store->getExchangeStatus(market, code) == EXCHANGE_CONTINUOUS;
}

// Changes the given order in place and returns the same pointer. A failure shows only in
// m_nErrorID and m_strErrorMsg, so the caller has to look there.
COrderInfoPtr prepareScriptOrder(const COrderInfoPtr& order) {
    if (!order) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "%s", " orderPtr is NULL ");
        return order;
    }
    if (order->m_eBrokerPriceType == BROKER_PRICE_MARKET) {
        if (isMarketOrderSupported(order->m_strExchangeId, order->m_strInstrumentId)) {
            order->m_dPrice = 0;
            order->m_eBrokerPriceType = marketOrderPriceType(order->m_strExchangeId);
        } else if (DataCenter::InstrumentPtr instrument =
                       instrumentOf(order->m_strExchangeId, order->m_strInstrumentId)) {
            order->m_dPrice = DataHelper::isBuy(static_cast<EOperationType>(order->m_eOperationType))
                                  ? instrument->m_dUpStopPrice
                                  : instrument->m_dDownStopPrice;
        } else {
            // Without the limit prices the order cannot be priced: it fails here, never goes
            // out as a market order the exchange does not take.
            order->m_strErrorMsg = "can not get instrument";
            order->m_nErrorID = ORDER_ERROR_GENERAL;
        }
    }
    // This runs last, so a fund operation overrides whatever price type was set above.
    if (order->m_eOperationType == OPT_FUND_SUBSCRIBE || order->m_eOperationType == OPT_FUND_REDEMPTION)
        order->m_eBrokerPriceType = BROKER_PRICE_FUND_SUBSCRIBE;
    else if (order->m_eOperationType == OPT_FUND_MERGE || order->m_eOperationType == OPT_FUND_SPLIT)
        order->m_eBrokerPriceType = BROKER_PRICE_FUND_MERGE_SPLIT;
    return order;
}

}  // namespace zavodurez
