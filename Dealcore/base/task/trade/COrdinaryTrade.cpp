// The ordinary trade: waits for its trigger and for continuous trading, places the whole
// target in one round and completes the task once the deals reach it.
// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include <cfloat>
#include <cmath>

#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>
#include <boost/format.hpp>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "Dealcore/base/task/trade/CTrade.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

const char* const kInit = "zavodurez::COrdinaryTrade::init";
const char* const kOnPriceData = "zavodurez::COrdinaryTrade::onPriceData";
const char* const kOnOrderInfo = "zavodurez::COrdinaryTrade::onOrderInfo";
// Quote wait of the first decision, in milliseconds.
const int kFirstQuoteWaitMs = 5;

// Outcome of one decision, used for the log line in onPriceData. DECIDED means that ordinaryTrade
// was asked, not that an order was accepted: m_bOrdered tells that.
enum EOrderStatus { ORDER_STATUS_DECIDED = 0, ORDER_STATUS_NOT_TRIGGERED = 1, ORDER_STATUS_NOT_CONTINUOUS = 2 };

// Reaching the trigger price counts as a hit in both directions: with a trigger of 10.00, a last
// price of 10.00 fires an upward and a downward trigger alike, 10.01 only the upward one. A type
// other than TRIGGER_UP is read as downward, so the caller has to sort out untriggered trades
// first. An invalid last price is tested before the comparisons because it would otherwise be
// compared as a number.
bool isTriggered(int type, double trigger, double last) {
    if (last == INVALID_DOUBLE) return false;
    if (type == TRIGGER_UP) return !isGreaterThan(trigger, last);
    return !isGreaterThan(last, trigger);
}

}  // namespace

// m_bOrdered is the latch of the single round: while it is false each quote leads to a new
// decision, and once it is true quotes are ignored and only order feedback moves the trade on.
// m_bOrderedLogged merely keeps the ignored quotes from filling the log.
COrdinaryTrade::COrdinaryTrade()
    : CTrade(TRADE_KIND_ORDINARY, CCodeOrderParam::TYPE_ID),
      m_mutex(kTradeLogicLockRank, "COrdinaryTrade::m_mutex"),
      m_bOrdered(false),
      m_bOrderedLogged(false) {}

std::string COrdinaryTrade::stockLogTag() const {
    // Empty places until the parameters are known.
    if (!m_paramPtr) return "[] []";
    return paramLogTag(*m_paramPtr);
}

bool COrdinaryTrade::isOrdered() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return m_bOrdered;
}

OrderMap COrdinaryTrade::orders() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return m_mapOrders;
}

// Takes no lock: init and onOrderInfo call it with m_mutex held. The sum runs over the whole map,
// restored orders included.
int COrdinaryTrade::dealtVolume() const { return sumBusinessNum(m_mapOrders); }

// Works in two parts. Under the mutex it takes the parameters, restores earlier orders and tests
// the target; after releasing it, it subscribes and makes the first decision, since onPriceData
// takes the same mutex itself.
void COrdinaryTrade::init(IDataPtr param) {
    boost::shared_ptr<TaskImp> task = lockTask(kInit);
    if (!task) return;
    boost::shared_ptr<COrdinaryTrade> self = shared_from_this();
    bool ordered = false;
    {
        std::lock_guard<utils::RankedMutex> lock(m_mutex);
        m_paramPtr = boost::dynamic_pointer_cast<CCodeOrderParam>(param);
        if (!m_paramPtr || !m_paramPtr->m_account) {
            refuseParam(task, kInit);
            return;
        }
        // Only an empty map is filled from the task, so a repeated init does not put older entries
        // over those already followed.
        if (m_mapOrders.empty()) {
            const COrderInfoVec restored = task->getOrders();
            for (const COrderInfoPtr& order : restored)
                if (order) m_mapOrders.insert(std::make_pair(order->getKey(), order));
            // One restored order is enough to close the round: a reloaded task follows what it has
            // already placed and does not order the target a second time.
            m_bOrdered = !restored.empty();
        }
        // With a target of 1000 and restored deals of 600 and 400 the task ends here, before
        // anything is subscribed.
        if (dealtVolume() >= m_paramPtr->m_nNum) {
            task->setCompleted(false, "");
            logLine(utils::LOG_LEVEL_INFO, kInit,
                    (boost::format("%1% %2% %3%") % taskLogTag() % stockLogTag() % "task already completed").str());
            return;
        }
        // Copied while the lock is held, for the test further down that runs without it.
        ordered = m_bOrdered;
    }
    // Order information reaches the handler by a post, so that it never runs inside the
    // task's mutex: the logic's mutex is always taken first.
    TaskStrandPtr strand = task->getStrand();
    // Subscribed before the first decision, so that feedback on the orders placed by it finds a
    // handler. The captured self keeps the logic alive for as long as the handler or a posted call
    // exists.
    task->subscribe(COrderInfo::TYPE_ID, [self, strand](const IDataPtr& data) {
        boost::asio::post(*strand, [self, data]() { self->onOrderInfo(data); });
    });
    // A trade that has placed its round needs order feedback but no more quotes.
    if (ordered) return;
    const int platform = m_paramPtr->m_account->m_nPlatformId;
    const std::string market = m_paramPtr->exchangeId();
    const std::string code = m_paramPtr->instrumentId();
    task->subscribePrice(platform, market, code, boost::bind(&COrdinaryTrade::onPriceData, self, boost::placeholders::_1));
    // The first decision does not wait for a quote push. If no quote arrives within the short
    // wait, onPriceData reports the invalid price and the next push tries again.
    onPriceData(task->getPrice(platform, market, code, kFirstQuoteWaitMs));
}

void COrdinaryTrade::onPriceData(const boost::shared_ptr<CPriceData>& price) {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    boost::shared_ptr<TaskImp> task = lockTask(kOnPriceData);
    if (!task) return;
    if (!m_paramPtr || !m_paramPtr->m_account) {
        refuseParam(task, kOnPriceData);
        return;
    }
    const std::string tag = taskLogTag();
    if (!price) {
        const std::string message = (boost::format("%1% 当前价格无效!") % stockLogTag()).str();
        task->reportRunningStatus(message);
        logLine(utils::LOG_LEVEL_ERROR, kOnPriceData, (boost::format("%1% %2%") % tag % message).str());
        return;
    }
    const int triggerType = m_paramPtr->m_eTriggerType;
    // Tested before decide, under the same lock that decide sets it in, so two quotes cannot both
    // place the target.
    if (m_bOrdered) {
        if (!m_bOrderedLogged) {
            const std::string text =
                triggerType != TRIGGER_NONE
                    ? (boost::format("trigger_type = %1%, trigger_price = %2%, g_isOrdered = true") % triggerType %
                       m_paramPtr->m_dTriggerPrice)
                          .str()
                    : std::string("g_isOrdered = true");
            logLine(utils::LOG_LEVEL_INFO, kOnPriceData, (boost::format("%1% %2% %3%") % tag % stockLogTag() % text).str());
        }
        m_bOrderedLogged = true;
        return;
    }
    const int orderStatus = decide(task, price);
    const std::string text =
        triggerType != TRIGGER_NONE
            ? (boost::format("trigger_type = %1%, trigger_price = %2%, last_price = %3%, orderStatus = %4%") %
               triggerType % m_paramPtr->m_dTriggerPrice % price->m_dLastPrice % orderStatus)
                  .str()
            : (boost::format("last_price = %1%, orderStatus = %2%") % price->m_dLastPrice % orderStatus).str();
    logLine(utils::LOG_LEVEL_INFO, kOnPriceData, (boost::format("%1% %2% %3%") % tag % stockLogTag() % text).str());
}

// Runs with m_mutex held by onPriceData. A return before ordinaryTrade leaves m_bOrdered false,
// which is what makes the next quote decide again.
int COrdinaryTrade::decide(const boost::shared_ptr<TaskImp>& task, const boost::shared_ptr<CPriceData>& price) {
    const int triggerType = m_paramPtr->m_eTriggerType;
    // Both waiting conditions, price and continuous trading, belong to trades with an up or down
    // trigger; other trades go straight to ordinaryTrade.
    if (triggerType == TRIGGER_UP || triggerType == TRIGGER_DOWN) {
        const char* const word = triggerType == TRIGGER_UP ? "向上" : "向下";
        const double last = price->m_dLastPrice;
        if (!isTriggered(triggerType, m_paramPtr->m_dTriggerPrice, last)) {
            task->reportRunningStatus(
                last == INVALID_DOUBLE
                    ? (boost::format("%1% 最新价非法, %2%触价%3$.4f未达到, 暂缓报单!") % stockLogTag() % word %
                       m_paramPtr->m_dTriggerPrice)
                          .str()
                    : (boost::format("%1% 最新价%2$.4f, %3%触价%4$.4f未达到, 暂缓报单!") % stockLogTag() % last % word %
                       m_paramPtr->m_dTriggerPrice)
                          .str());
            return ORDER_STATUS_NOT_TRIGGERED;
        }
        // Asked only after the trigger is hit. The hit is not remembered: if the exchange is not
        // in continuous trading, the next quote has to meet the trigger again.
        if (!isContinuousTrading(m_paramPtr->m_account, m_paramPtr->exchangeId(), m_paramPtr->instrumentId())) {
            task->reportRunningStatus(stockLogTag() + " 交易所状态不是连续交易, 暂缓报单!");
            return ORDER_STATUS_NOT_CONTINUOUS;
        }
    }
    OrderMap placed;
    const std::string message = CCommonTradeFunc::ordinaryTrade(
        *m_paramPtr, price, task,
        boost::bind(&COrdinaryTrade::onOrderCallback, shared_from_this(), boost::placeholders::_1,
                    boost::placeholders::_2),
        placed);
    // The latch closes only when at least one order came back. With an empty result the message is
    // reported and the following quote starts a new attempt.
    for (const auto& entry : placed) {
        m_mapOrders[entry.first] = entry.second;
        m_bOrdered = true;
    }
    if (!message.empty()) task->reportRunningStatus(message);
    return ORDER_STATUS_DECIDED;
}

void COrdinaryTrade::onOrderInfo(const IDataPtr& data) {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    boost::shared_ptr<TaskImp> task = lockTask(kOnOrderInfo);
    if (!task) return;
    COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(data);
    if (!order || !order->m_zwTag) {
        logLine(utils::LOG_LEVEL_ERROR, kOnOrderInfo,
                (boost::format("%1% %2% %3%") % taskLogTag() % stockLogTag() % "order is NULL").str());
        return;
    }
    // Stored by key, so a later push replaces the earlier state of the same order and its deals
    // are not summed twice.
    m_mapOrders[order->getKey()] = order;
    // Without parameters there is no target to reach; init has stopped the task already.
    if (!m_paramPtr) return;
    const int dealt = dealtVolume();
    if (dealt >= m_paramPtr->m_nNum) {
        logLine(utils::LOG_LEVEL_ERROR, kOnOrderInfo,
                (boost::format("%1% %2% %3%") % taskLogTag() % stockLogTag() %
                 (boost::format("[%1%] bizNum = %2%, total = %3%, return") % order->getKey() % dealt % m_paramPtr->m_nNum))
                    .str());
        task->setCompleted(false, "");
        return;
    }
    const std::string message = order->m_strErrorMsg;
    // A completion time of zero marks an order that is still live. One such order is enough to
    // leave the status open and wait for further pushes.
    for (const auto& entry : m_mapOrders) {
        if (entry.second && std::fabs(entry.second->m_dCompleteTime) <= PRICE_TOLERANCE) {
            if (!message.empty()) task->reportRunningStatus(message);
            return;
        }
    }
    // Every order ended below the target: said, not ended, and nothing is ordered again.
    task->reportRunningStatus("所报委托已全部终止");
    // Holds the latch closed after the last order has ended. If 300 of 1000 were dealt and the
    // rest cancelled, the missing 700 stay unordered.
    m_bOrdered = true;
}

// A successful send takes the same path as a push; storing by key makes it harmless when both
// report the same order.
void COrdinaryTrade::onOrderCallback(const IDataPtr& data, const utils::YVError& error) {
    if (error.isSuccess()) onOrderInfo(data);
}

}  // namespace zavodurez
