// The basket ordinary trade: set-up, the placing cycles with the basket trigger, and the order
// feedback that finishes instruments and ends the basket.
// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include <cfloat>
#include <set>

#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>
#include <boost/format.hpp>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/trade/CBatchOrdinaryTrade.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

const char* const kInit = "zavodurez::CBatchOrdinaryTrade::init";
const char* const kOnOrderInfo = "zavodurez::CBatchOrdinaryTrade::onOrderInfo";
const char* const kOnOrderCallBack = "zavodurez::CBatchOrdinaryTrade::onOrderCallBack";
const char* const kDoOrder = "zavodurez::CBatchOrdinaryTrade::doOrder";
const char* const kDoOneOrder = "zavodurez::CBatchOrdinaryTrade::doOneOrder";
// Quote wait of init's query of each instrument, in milliseconds.
const int kInitQuoteWaitMs = 5;
const char* const kPartlyFailed = "任务结束, 部分委托异常";

// What a run of doOneOrder reached, for its closing line.
enum EOneOrderStatus { ONE_ORDER_DECIDED = 0, ONE_ORDER_NOT_TRIGGERED = 1, ONE_ORDER_NOT_CONTINUOUS = 2 };

std::string quoteKeyOf(const std::string& market, const std::string& code) { return market + code; }

std::string quoteKeyOf(const CCodeOrderParam& param) { return quoteKeyOf(param.exchangeId(), param.instrumentId()); }

// An unset error id is no error.
bool hasError(const COrderInfo& order) {
    return order.m_nErrorID != ORDER_ERROR_NONE && order.m_nErrorID != INVALID_INT;
}

std::string orderTag(const COrderInfo& order) {
    return stockLogTag(order.m_accountInfo, order.m_strExchangeId, order.m_strInstrumentId);
}

const char* directionWord(int type) { return type == TRIGGER_UP ? "向上" : "向下"; }

// Ends the cycle's marker however the cycle is left.
class CycleScope {
public:
    CycleScope(bool& inCycle, std::string& status) : m_inCycle(inCycle), m_status(status) {
        m_inCycle = true;
        m_status.clear();
    }
    ~CycleScope() {
        m_inCycle = false;
        m_status.clear();
    }

private:
    bool& m_inCycle;
    std::string& m_status;
};

}  // namespace

CBatchOrdinaryTrade::CBatchOrdinaryTrade()
    : CTrade(TRADE_KIND_BATCH, CCodeOrderParamList::TYPE_ID),
      m_mutex(kTradeLogicLockRank, "CBatchOrdinaryTrade::m_mutex"),
      m_nUnfinishedCount(0),
      m_bIsMIT(false),
      m_bOrdered(false),
      m_bStarted(false),
      m_bInCycle(false) {}

std::string CBatchOrdinaryTrade::instrumentKey(const CAccountInfoPtr& account, const std::string& market,
                                               const std::string& code) {
    return (account ? account->m_strAccountId : std::string()) + market + code;
}

std::map<std::string, int> CBatchOrdinaryTrade::orderStatus() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return m_mapOrderStatus;
}

int CBatchOrdinaryTrade::unfinishedCount() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return m_nUnfinishedCount;
}

bool CBatchOrdinaryTrade::isOrdered() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return m_bOrdered;
}

std::map<std::string, OrderMap> CBatchOrdinaryTrade::orders() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return m_mapOrders;
}

void CBatchOrdinaryTrade::logInfo(const char* function, const std::string& text) const {
    logLine(utils::LOG_LEVEL_INFO, function, taskLogTag() + " " + text);
}

void CBatchOrdinaryTrade::logError(const char* function, const std::string& text) const {
    logLine(utils::LOG_LEVEL_ERROR, function, taskLogTag() + " " + text);
}

void CBatchOrdinaryTrade::init(IDataPtr param) {
    boost::shared_ptr<TaskImp> task = lockTask(kInit);
    if (!task) return;
    CCommonTradeFunc::initErrors();
    boost::shared_ptr<CBatchOrdinaryTrade> self = shared_from_this();
    struct Pending {
        int platform;
        std::string market;
        std::string code;
    };
    std::vector<Pending> pending;
    std::set<std::string> asked;
    bool subscribeOrders = false;
    {
        std::lock_guard<utils::RankedMutex> lock(m_mutex);
        m_paramListPtr = boost::dynamic_pointer_cast<CCodeOrderParamList>(param);
        if (!m_paramListPtr) {
            refuseParam(task, kInit);
            return;
        }
        for (const CCodeOrderParamPtr& entry : m_paramListPtr->m_params) {
            if (!entry || !entry->m_account) {
                task->setCompleted(true, "运行参数出错, 账号为空");
                logError(kInit, "task param account is NULL");
                return;
            }
        }
        if (m_mapOrders.empty()) {
            for (const COrderInfoPtr& order : task->getOrders()) {
                if (!order || !order->m_accountInfo || !order->m_zwTag) continue;
                const std::string key =
                    instrumentKey(order->m_accountInfo, order->m_strExchangeId, order->m_strInstrumentId);
                m_mapOrders[key].insert(std::make_pair(order->getKey(), order));
                // A basket that has placed orders is past its basket trigger.
                m_bOrdered = true;
            }
        }
        m_mapParams.clear();
        m_quoteEntries.clear();
        for (const CCodeOrderParamPtr& entry : m_paramListPtr->m_params) {
            if (entry->m_eMITType != TRIGGER_NONE) m_bIsMIT = true;
            const std::string key = instrumentKey(entry->m_account, entry->exchangeId(), entry->instrumentId());
            if (m_mapParams.insert(std::make_pair(key, *entry)).second)
                m_quoteEntries[quoteKeyOf(*entry)].push_back(key);
        }
        // Counted afresh: a further init (a resume) must not count an instrument twice.
        m_nUnfinishedCount = 0;
        for (const auto& entry : m_mapParams) {
            const std::string& key = entry.first;
            const CCodeOrderParam& p = entry.second;
            const OrderMap& orders = m_mapOrders[key];
            auto known = m_mapOrderStatus.find(key);
            if (sumBusinessNum(orders) >= p.m_nNum) {
                m_mapOrderStatus[key] = STATUS_DEALT;
            } else if (known != m_mapOrderStatus.end() && known->second == STATUS_FAILED) {
                // Failed on a fatal error before: finished, and not placed again.
            } else {
                m_mapOrderStatus[key] = orders.empty() ? STATUS_WAITING : STATUS_ORDERED;
                ++m_nUnfinishedCount;
                // One quote of an instrument held under several accounts.
                const int platform = p.m_account->m_nPlatformId;
                if (asked.insert(std::to_string(platform) + KEY_SPLITTER + quoteKeyOf(p)).second)
                    pending.push_back(Pending{platform, p.exchangeId(), p.instrumentId()});
            }
            m_mapOrderedLogged[key] = false;
        }
        if (pending.empty()) {
            // Nothing left to place or follow: the basket ends rather than waiting for nothing.
            logInfo(kInit, "task already completed");
            const bool failed = anyFailed();
            task->setCompleted(failed, failed ? kPartlyFailed : "");
            return;
        }
        subscribeOrders = !m_bStarted;
        m_bStarted = true;
    }
    if (subscribeOrders) {
        // Order information reaches the handler by a post, never inside the task's mutex.
        TaskStrandPtr strand = task->getStrand();
        task->subscribe(COrderInfo::TYPE_ID, [self, strand](const IDataPtr& data) {
            boost::asio::post(*strand, [self, data]() { self->onOrderInfo(data); });
        });
    }
    // Each quote is asked without the logic's lock: the quote wait must not hold a basket's
    // handlers for the whole list. The task keeps one subscription per instrument.
    for (const Pending& p : pending) {
        task->subscribePrice(p.platform, p.market, p.code,
                             boost::bind(&CBatchOrdinaryTrade::onPriceData, self, boost::placeholders::_1));
        boost::shared_ptr<CPriceData> price = task->getPrice(p.platform, p.market, p.code, kInitQuoteWaitMs);
        std::lock_guard<utils::RankedMutex> lock(m_mutex);
        boost::shared_ptr<CPriceData>& stored = m_mapPrices[quoteKeyOf(p.market, p.code)];
        // No answer does not erase a quote pushed meanwhile.
        if (price || !stored) stored = price;
    }
    doOrder(boost::shared_ptr<CPriceData>());
    task->reportComposeRunningStatus();
}

void CBatchOrdinaryTrade::onPriceData(const boost::shared_ptr<CPriceData>& price) {
    if (!price) return;
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    m_mapPrices[quoteKeyOf(price->m_strExchangeID, price->m_strInstrumentID)] = price;
    doOrder(price);
}

bool CBatchOrdinaryTrade::basketTriggerMet() {
    for (const auto& entry : m_mapParams) {
        // A finished instrument is never placed: it holds nothing back.
        const int status = m_mapOrderStatus[entry.first];
        if (status == STATUS_DEALT || status == STATUS_FAILED) continue;
        const CCodeOrderParam& p = entry.second;
        auto stored = m_mapPrices.find(quoteKeyOf(p));
        const boost::shared_ptr<CPriceData> price = stored == m_mapPrices.end() ? boost::shared_ptr<CPriceData>()
                                                                               : stored->second;
        const double last = price ? price->m_dLastPrice : INVALID_DOUBLE;
        if (!price || last == INVALID_DOUBLE || isZero(last)) {
            logInfo(kDoOrder, (boost::format("instrument %1%, last price %2% is invalid! 暂缓报单") % p.instrumentId() %
                               (price ? (boost::format("%1%") % last).str() : std::string("none")))
                                  .str());
            cycleStatus(m_taskImp.lock(), (boost::format("篮子触价不满足 %1% 最新价非法, 暂缓报单!") % paramLogTag(p)).str());
            return false;
        }
        const int type = p.m_eMITType;
        if ((type == TRIGGER_UP || type == TRIGGER_DOWN) && !triggerReached(type, p.m_dMITPrice, last)) {
            logInfo(kDoOrder, (boost::format("instrument %1%, last price %2%, MIT price %3%, MIT type %4%, mit "
                                             "condition is not satisfied, 暂缓报单") %
                               p.instrumentId() % last % p.m_dMITPrice % type)
                                  .str());
            cycleStatus(m_taskImp.lock(), (boost::format("篮子触价不满足 %1% 最新价%2$.4f, 触价未达到%3$.4f, 暂缓报单!") %
                                           paramLogTag(p) % last % p.m_dMITPrice)
                                              .str());
            return false;
        }
    }
    return true;
}

void CBatchOrdinaryTrade::doOrder(const boost::shared_ptr<CPriceData>& price) {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    boost::shared_ptr<TaskImp> task = lockTask(kDoOrder);
    if (!task) return;
    // A paused task places nothing; the quotes are kept for the cycles after the resume.
    if (task->isPaused()) return;
    CycleScope cycle(m_bInCycle, m_cycleStatus);
    const bool canOrder = !m_bIsMIT || m_bOrdered || basketTriggerMet();
    if (canOrder) {
        logInfo(kDoOrder, (boost::format("can order now.... m_bIsMIT: %1%, canOrder: %2%") % m_bIsMIT % canOrder).str());
        if (!m_bIsMIT && price) {
            auto entries = m_quoteEntries.find(quoteKeyOf(price->m_strExchangeID, price->m_strInstrumentID));
            if (entries != m_quoteEntries.end()) {
                for (const std::string& key : entries->second)
                    doOneOrder(task, m_mapParams[key], price, m_mapOrderStatus[key], m_mapOrderedLogged[key],
                               m_mapOrders[key]);
            }
        } else {
            for (const auto& entry : m_mapParams) {
                const std::string& key = entry.first;
                auto stored = m_mapPrices.find(quoteKeyOf(entry.second));
                doOneOrder(task, entry.second,
                           stored == m_mapPrices.end() ? boost::shared_ptr<CPriceData>() : stored->second,
                           m_mapOrderStatus[key], m_mapOrderedLogged[key], m_mapOrders[key]);
            }
        }
    }
    endCycle(task);
}

void CBatchOrdinaryTrade::doOneOrder(const boost::shared_ptr<TaskImp>& task, const CCodeOrderParam& param,
                                     const boost::shared_ptr<CPriceData>& price, int& status, bool& logged,
                                     OrderMap& orders) {
    if (!param.m_account) {
        task->setCompleted(true, "运行参数为空");
        logError(kDoOneOrder, "task param is NULL");
        return;
    }
    const std::string tag = paramLogTag(param);
    if (!price && param.m_ePriceType != PRICE_TYPE_FIX) {
        const std::string message = tag + " 当前价格无效!";
        cycleStatus(task, message);
        logError(kDoOneOrder, message);
        return;
    }
    const int triggerType = param.m_eTriggerType;
    if (status != STATUS_WAITING) {
        if (!logged)
            logInfo(kDoOneOrder,
                    tag + " " +
                        (triggerType != TRIGGER_NONE
                             ? (boost::format("trigger_type = %1%, trigger_price = %2%, g_isOrdered = true") %
                                triggerType % param.m_dTriggerPrice)
                                   .str()
                             : std::string("g_isOrdered = true")));
        logged = true;
        return;
    }
    int orderStatus = ONE_ORDER_DECIDED;
    if ((triggerType == TRIGGER_UP || triggerType == TRIGGER_DOWN) && price) {
        const double last = price->m_dLastPrice;
        // A last price of 0 is a price here; only an unset one is not.
        if (last == INVALID_DOUBLE || !triggerReached(triggerType, param.m_dTriggerPrice, last)) {
            orderStatus = ONE_ORDER_NOT_TRIGGERED;
            cycleStatus(task, last == INVALID_DOUBLE
                                  ? (boost::format("%1% 最新价非法, %2%触价%3$.4f未达到, 暂缓报单!") % tag %
                                     directionWord(triggerType) % param.m_dTriggerPrice)
                                        .str()
                                  : (boost::format("%1% 最新价%2$.4f, %3%触价%4$.4f未达到, 暂缓报单!") % tag % last %
                                     directionWord(triggerType) % param.m_dTriggerPrice)
                                        .str());
        } else if (!isContinuousTrading(param.m_account, param.exchangeId(), param.instrumentId())) {
            orderStatus = ONE_ORDER_NOT_CONTINUOUS;
            cycleStatus(task, tag + " 交易所状态不是连续交易, 暂缓报单!");
        }
    }
    if (orderStatus == ONE_ORDER_DECIDED) {
        OrderMap placed;
        const std::string message = CCommonTradeFunc::ordinaryTrade(
            param, price, task,
            boost::bind(&CBatchOrdinaryTrade::onOrderCallBack, shared_from_this(), boost::placeholders::_1,
                        boost::placeholders::_2),
            placed);
        for (const auto& order : placed) {
            orders[order.first] = order.second;
            status = STATUS_ORDERED;
            m_bOrdered = true;
        }
        if (!message.empty()) cycleStatus(task, message);
    }
    const bool fixedWithoutQuote = param.m_ePriceType == PRICE_TYPE_FIX && !price;
    std::string text;
    if (triggerType != TRIGGER_NONE)
        text = fixedWithoutQuote
                   ? (boost::format("trigger_type = %1%, trigger_price = %2%, fix price = %3%, orderStatus = %4%") %
                      triggerType % param.m_dTriggerPrice % param.m_dFixPrice % orderStatus)
                         .str()
                   : (boost::format("trigger_type = %1%, trigger_price = %2%, last_price = %3%, orderStatus = %4%") %
                      triggerType % param.m_dTriggerPrice % price->m_dLastPrice % orderStatus)
                         .str();
    else
        text = fixedWithoutQuote
                   ? (boost::format("fix price = %1%, orderStatus = %2%") % param.m_dFixPrice % orderStatus).str()
                   : (boost::format("last_price = %1%, orderStatus = %2%") % price->m_dLastPrice % orderStatus).str();
    logInfo(kDoOneOrder, tag + " " + text);
}

void CBatchOrdinaryTrade::cycleStatus(const boost::shared_ptr<TaskImp>& task, const std::string& text) {
    if (m_bInCycle)
        m_cycleStatus = text;
    else if (task)
        task->reportRunningStatus(text);
}

void CBatchOrdinaryTrade::endCycle(const boost::shared_ptr<TaskImp>& task) {
    const std::string status = m_cycleStatus;
    m_cycleStatus.clear();
    if (m_nUnfinishedCount > 0) {
        // One publication for the cycle, carrying its last running status.
        if (status.empty())
            task->report();
        else
            task->reportRunningStatus(status);
        return;
    }
    if (!status.empty()) task->reportRunningStatus(status);
    if (anyFailed()) {
        task->setCompleted(true, kPartlyFailed);
        return;
    }
    logInfo(kDoOrder, "task completed");
    task->setCompleted(false, "");
}

bool CBatchOrdinaryTrade::anyFailed() const {
    for (const auto& entry : m_mapOrderStatus)
        if (entry.second == STATUS_FAILED) return true;
    return false;
}

void CBatchOrdinaryTrade::finishInstrument(const std::string& key, int status) {
    int& current = m_mapOrderStatus[key];
    if (current == STATUS_WAITING || current == STATUS_ORDERED) --m_nUnfinishedCount;
    current = status;
}

void CBatchOrdinaryTrade::onOrderInfo(const IDataPtr& data) {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    boost::shared_ptr<TaskImp> task = lockTask(kOnOrderInfo);
    if (!task) return;
    COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(data);
    if (!order || !order->m_accountInfo) {
        logError(kOnOrderInfo, "order is NULL");
        return;
    }
    const std::string key = instrumentKey(order->m_accountInfo, order->m_strExchangeId, order->m_strInstrumentId);
    auto param = m_mapParams.find(key);
    if (param == m_mapParams.end()) {
        logError(kOnOrderInfo, (boost::format("%1% [%2%] can't find orderInfo, key = %3%, param size = %4%") %
                                orderTag(*order) % order->getKey() % key % m_mapParams.size())
                                   .str());
        return;
    }
    OrderMap& orders = m_mapOrders[key];
    orders[order->getKey()] = order;
    std::string text;
    const int dealt = sumBusinessNum(orders);
    const bool reached = dealt >= param->second.m_nNum;
    if (reached) {
        text = (boost::format("%1% [%2%] biz num %3% >= target num %4%") % orderTag(*order) % order->getKey() % dealt %
                param->second.m_nNum)
                   .str();
        finishInstrument(key, STATUS_DEALT);
    }
    if (hasError(*order)) {
        if (!order->m_strErrorMsg.empty()) task->appendParamInfo(order->m_strErrorMsg, param->second.getKey());
        logError(kOnOrderInfo, (boost::format("%1% [%2%] error_id = %3%, error_msg = %4%") % orderTag(*order) %
                                order->getKey() % order->m_nErrorID % order->m_strErrorMsg)
                                   .str());
    }
    if (!reached) {
        if (!hasError(*order) || !CCommonTradeFunc::isFatalError(order->m_accountInfo->m_nPlatformId, order->m_nErrorID))
            return;
        text = (boost::format("%1% [%2%] order error : %3% - %4%") % orderTag(*order) % order->getKey() %
                order->m_nErrorID % order->m_strErrorMsg)
                   .str();
        finishInstrument(key, STATUS_FAILED);
    }
    if (m_nUnfinishedCount > 0) return;
    if (anyFailed()) {
        logInfo(kOnOrderInfo, "task exception, order error : " + text);
        task->setCompleted(true, kPartlyFailed);
        return;
    }
    logInfo(kOnOrderInfo, "task completed : " + text);
    task->setCompleted(false, "");
}

void CBatchOrdinaryTrade::onOrderCallBack(const IDataPtr& data, const utils::YVError& error) {
    (void)error;  // the order's own error fields carry the answer
    COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(data);
    if (!order || !order->m_accountInfo) return;
    const std::string key = instrumentKey(order->m_accountInfo, order->m_strExchangeId, order->m_strInstrumentId);
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    if (order->m_zwTag) m_mapOrders[key][order->getKey()] = order;
    if (!hasError(*order) || order->m_strErrorMsg.empty()) return;
    auto param = m_mapParams.find(key);
    boost::shared_ptr<TaskImp> task = lockTask(kOnOrderCallBack);
    if (task && param != m_mapParams.end()) task->appendParamInfo(order->m_strErrorMsg, param->second.getKey());
}

}  // namespace zavodurez
