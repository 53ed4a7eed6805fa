// The price-triggered trade of one instrument: order cycles on one repeating timer once the
// trigger is reached, a cancel-check chain per live order, and re-orders of ended remainders.
// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>
#include <boost/format.hpp>

#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "Dealcore/base/task/trade/CAlgorithmTrade.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Each handler passes its own name on to shared helpers such as checkParam and m_cancelWatch, so
// that their log lines can carry the handler that led to them.
const char* const kInit = "zavodurez::CAlgorithmTrade::init";
const char* const kOnPriceData = "zavodurez::CAlgorithmTrade::onPriceData";
const char* const kOnOrderInfo = "zavodurez::CAlgorithmTrade::onOrderInfo";
const char* const kOnTimer = "zavodurez::CAlgorithmTrade::onTimer";
const char* const kOnOrderCallback = "zavodurez::CAlgorithmTrade::onOrderCallback";
const char* const kOnCancelTimer = "zavodurez::CAlgorithmTrade::onCancelTimer";
const char* const kOnCancelCallback = "zavodurez::CAlgorithmTrade::onCancelCallback";
// Quote wait of init's query, in milliseconds.
const int kInitQuoteWaitMs = 5;
const int kMaxCancelRetrySeconds = 30;
const int kMsPerSecond = 1000;

}  // namespace

// Turns seconds into a timer period between kMinTradeTimerMs and INVALID_INT. The negated
// comparison also sends NaN to the minimum. The upper test must come before the cast, because
// converting a double outside the int range is undefined. 2.5 seconds gives 2500, unless the
// minimum is higher.
int tradeTimerMs(double seconds) {
    const double ms = seconds * kMsPerSecond;
    if (!(ms > kMinTradeTimerMs)) return kMinTradeTimerMs;
    if (ms > static_cast<double>(INVALID_INT)) return INVALID_INT;
    return static_cast<int>(ms);
}

int cancelRetrySeconds(double cancelInterval, int cancelCount) {
    const double product = cancelInterval * cancelCount;
    // Compared as a double: a huge product must not overflow the int.
    if (product >= kMaxCancelRetrySeconds) return kMaxCancelRetrySeconds;
    if (!(product >= 1.0)) return 1;
    return static_cast<int>(product);
}

// A last price counts as reached when it is at the trigger, beyond it, or short of it by no more
// than PRICE_TOLERANCE. Upwards with a trigger of 10, a last price of 10 or 11 holds. Every type
// other than up and down needs no trigger and gives true.
bool triggerReached(int type, double trigger, double last) {
    if (type == TRIGGER_UP) return !(trigger - last > PRICE_TOLERANCE);
    if (type == TRIGGER_DOWN) return !(last - trigger > PRICE_TOLERANCE);
    return true;
}

CAlgorithmTrade::CAlgorithmTrade()
    : CTrade(TRADE_KIND_ALGORITHM, CCodeOrderParam::TYPE_ID),
      m_mutex(kTradeLogicLockRank, "CAlgorithmTrade::m_mutex"),
      m_bTriggered(false),
      m_bStarted(false),
      m_cancelWatch(*this) {}

// The empty brackets stand in for the tag while there are no parameters, as in the lines logged
// when init refuses its input.
std::string CAlgorithmTrade::paramTag() const {
    if (!m_paramPtr) return "[] []";
    return paramLogTag(*m_paramPtr);
}

bool CAlgorithmTrade::isTriggered() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return m_bTriggered;
}

// Returns a copy of the map made under the lock; the order records it points to are still the
// shared ones.
OrderMap CAlgorithmTrade::orders() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return m_orderInfos;
}

void CAlgorithmTrade::logInfo(const char* function, const std::string& text) const {
    logLine(utils::LOG_LEVEL_INFO, function, (boost::format("%1% %2% %3%") % taskLogTag() % paramTag() % text).str());
}

void CAlgorithmTrade::logError(const char* function, const std::string& text) const {
    logLine(utils::LOG_LEVEL_ERROR, function, (boost::format("%1% %2% %3%") % taskLogTag() % paramTag() % text).str());
}

// The account is tested along with the parameters because init reads the platform id through it
// without a further check. On false the caller must return at once: refuseParam has already been
// called.
bool CAlgorithmTrade::checkParam(const boost::shared_ptr<TaskImp>& task, const char* function) {
    if (m_paramPtr && m_paramPtr->m_account) return true;
    refuseParam(task, function);
    return false;
}

// Runs at the start of a task and again on a resume. State that must survive a resume is guarded
// by m_orderInfos being non-empty and by m_bStarted. shared_from_this needs a shared_ptr that
// already owns the trade, which is why the handlers are bound here and not in the constructor.
void CAlgorithmTrade::init(IDataPtr param) {
    boost::shared_ptr<TaskImp> task = lockTask(kInit);
    if (!task) return;
    CCommonTradeFunc::initErrors();
    boost::shared_ptr<CAlgorithmTrade> self = shared_from_this();
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    m_paramPtr = boost::dynamic_pointer_cast<CCodeOrderParam>(param);
    if (!checkParam(task, kInit)) return;
    // The task's orders of an earlier run (a restart): taken up as they are, below.
    bool restoring = false;
    // A resume finds its own records in the map and keeps them; only an empty map is filled from
    // the task.
    if (m_orderInfos.empty()) {
        const COrderInfoVec restored = task->getOrders();
        for (const COrderInfoPtr& order : restored)
            if (order) m_orderInfos.insert(std::make_pair(order->getKey(), order));
        // Orders of an earlier run mean the trigger was passed then, so the trade does not wait
        // for it a second time.
        m_bTriggered = !restored.empty();
        restoring = m_bTriggered;
    }
    // Checked before anything is subscribed: with a target of 1000 and restored orders dealt 600
    // and 400, nothing is left to order.
    if (sumBusinessNum(m_orderInfos) >= m_paramPtr->m_nNum) {
        task->setCompleted(false, "");
        logInfo(kInit, "task already completed");
        return;
    }
    const int platform = m_paramPtr->m_account->m_nPlatformId;
    const std::string market = m_paramPtr->exchangeId();
    const std::string code = m_paramPtr->instrumentId();
    // A resume runs init again: the subscriptions and the repeating cycle are still in place.
    if (!m_bStarted) {
        // The bound self keeps the trade alive for as long as the subscription holds the handler.
        task->subscribePrice(platform, market, code,
                             boost::bind(&CAlgorithmTrade::onPriceData, self, boost::placeholders::_1));
    }
    boost::shared_ptr<CPriceData> price = task->getPrice(platform, market, code, kInitQuoteWaitMs);
    // An unanswered query leaves a quote from an earlier run in place.
    if (price) m_priceData = price;
    if (!m_bStarted) {
        // Order information reaches the handler by a post, never inside the task's mutex.
        TaskStrandPtr strand = task->getStrand();
        task->subscribe(COrderInfo::TYPE_ID, [self, strand](const IDataPtr& data) {
            boost::asio::post(*strand, [self, data]() { self->onOrderInfo(data); });
        });
    }
    // A live order is watched as one placed in this run; an ended one's remainder goes out
    // with the cycle below.
    if (restoring)
        for (const auto& entry : m_orderInfos)
            if (entry.second->m_zwTag) m_cancelWatch.takeUp(task, entry.second, kInit);
    // Runs the first cycle at once instead of one interval later. onTimer takes m_mutex again on
    // this thread, so the mutex must stay one that its holder can re-enter.
    onTimer();
    // The false asks for a repeating timer; the cancel checks pass true for a single shot.
    if (!m_bStarted) task->startTimer(tradeTimerMs(m_paramPtr->m_dOrderInterval), false,
                                      boost::bind(&CAlgorithmTrade::onTimer, self));
    m_bStarted = true;
}

// Stores the quote and, while the trigger is still awaited, runs a cycle right away, so a price
// that touches the trigger between two timer ticks is not missed. The lock is released before
// onTimer, which takes it for itself.
void CAlgorithmTrade::onPriceData(const boost::shared_ptr<CPriceData>& price) {
    boost::shared_ptr<TaskImp> task = lockTask(kOnPriceData);
    if (!task) return;
    bool cycle = false;
    {
        std::lock_guard<utils::RankedMutex> lock(m_mutex);
        if (!checkParam(task, kOnPriceData)) return;
        if (!price) {
            const std::string text = paramTag() + " 当前价格无效!";
            task->reportRunningStatus(text);
            logLine(utils::LOG_LEVEL_ERROR, kOnPriceData, (boost::format("%1% %2%") % taskLogTag() % text).str());
            return;
        }
        m_priceData = price;
        // Once an order has gone out the timer alone sets the pace; otherwise every quote would
        // start another order cycle.
        cycle = !m_bTriggered && m_paramPtr->m_eTriggerType != TRIGGER_NONE;
    }
    if (cycle) onTimer();
}

void CAlgorithmTrade::onTimer() {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    boost::shared_ptr<TaskImp> task = lockTask(kOnTimer);
    if (!task) return;
    if (!checkParam(task, kOnTimer)) return;
    // A paused task keeps its timer; its cycles place nothing until it runs again.
    if (task->isPaused()) return;
    // Comes before the price and trigger tests, so remainders left by a pause or a restart are
    // dealt with first, and the cycle below sees the re-orders in m_orderInfos.
    reorderDeferred(task);
    if (!m_priceData || m_priceData->m_dLastPrice == INVALID_DOUBLE) {
        const std::string text = paramTag() + " 当前价格无效!";
        task->reportRunningStatus(text);
        logLine(utils::LOG_LEVEL_ERROR, kOnTimer, (boost::format("%1% %2%") % taskLogTag() % text).str());
        return;
    }
    const int type = m_paramPtr->m_eTriggerType;
    const double trigger = m_paramPtr->m_dTriggerPrice;
    const double last = m_priceData->m_dLastPrice;
    // The trigger is tested only until the first order is sent. After that a price moving back
    // over it no longer holds up the cycles.
    if (!m_bTriggered && !triggerReached(type, trigger, last)) {
        task->reportRunningStatus((boost::format("%1% 最新价%2$.4f, %3%触价%4$.4f未达到, 暂缓报单!") % paramTag() % last %
                                   (type == TRIGGER_UP ? "向上" : "向下") % trigger)
                                      .str());
        logInfo(kOnTimer, (boost::format("trigger_type = %1%, trigger_price = %2%, last_price = %3%, not reached, return.") %
                           type % trigger % last)
                              .str());
        return;
    }
    if (type != TRIGGER_NONE)
        logInfo(kOnTimer, (boost::format("trigger_type = %1%, trigger_price = %2%, last_price = %3%, REACHED, order.") %
                           type % trigger % last)
                              .str());
    int next = TRADE_NEXT_WAIT;
    COrderInfoPtr sent;
    // algorithmTrade reports back in three ways: the returned text, next for whether to go on, and
    // sent for the order it placed, if there is one.
    const std::string message = CCommonTradeFunc::algorithmTrade(
        *m_paramPtr, m_orderInfos, m_priceData, task,
        boost::bind(&CAlgorithmTrade::onOrderCallback, shared_from_this(), boost::placeholders::_1,
                    boost::placeholders::_2),
        next, sent);
    if (sent) {
        // Only an order with an m_zwTag enters the map; the record handlers apply the same rule.
        if (sent->m_zwTag) m_orderInfos[sent->getKey()] = sent;
        m_bTriggered = true;
    }
    // A stop ends the task with the message; in the other case the message is just the running
    // status and the next cycle tries again.
    if (next == TRADE_NEXT_STOP)
        task->setCompleted(true, message);
    else if (!message.empty())
        task->reportRunningStatus(message);
}

void CAlgorithmTrade::onOrderInfo(const IDataPtr& data) {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    boost::shared_ptr<TaskImp> task = lockTask(kOnOrderInfo);
    if (!task) return;
    COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(data);
    if (!order || !order->m_zwTag) {
        logError(kOnOrderInfo, "order is NULL");
        return;
    }
    const std::string key = order->getKey();
    // Stored before the sum below, so the newest dealt quantity of this order replaces its old one
    // and is counted once.
    m_orderInfos[key] = order;
    // Init has already stopped a task without parameters.
    if (!m_paramPtr) return;
    // The target is compared with all orders together: 700 on one order and 300 on a re-order
    // complete a target of 1000.
    const int dealt = sumBusinessNum(m_orderInfos);
    if (dealt >= m_paramPtr->m_nNum) {
        logError(kOnOrderInfo,
                 (boost::format("[%1%] bizNum = %2%, total = %3%, return") % key % dealt % m_paramPtr->m_nNum).str());
        task->setCompleted(false, "");
        return;
    }
    const int error = m_cancelWatch.orderError(*order);
    if (error != ORDER_ERROR_NONE) {
        logError(kOnOrderInfo,
                 (boost::format("[%1%] error_id = %2%, error_msg = %3%") % key % error % order->m_strErrorMsg).str());
        // An order with an error never reaches the watch or the re-order below, whether or not it
        // brings a message; without one there is nothing to report.
        if (order->m_strErrorMsg.empty()) return;
        // Without the order's account the error cannot be fatal for a platform: it is reported.
        const bool fatal =
            order->m_accountInfo && CCommonTradeFunc::isFatalError(order->m_accountInfo->m_nPlatformId, error);
        if (fatal)
            task->setCompleted(false, order->m_strErrorMsg);
        else
            task->reportRunningStatus(order->m_strErrorMsg);
        return;
    }
    // The order goes to the cancel watch first, then its remainder is considered; reorderEnded
    // does nothing for an order that has not ended.
    m_cancelWatch.watch(task, order, kOnOrderInfo);
    reorderEnded(task, order);
}

// Needs m_mutex held and m_paramPtr set, as it reads the parameters without a check. It leaves
// quietly when re-ordering is switched off, when the remainder was already handled, when the order
// is fully dealt or when it has not ended.
void CAlgorithmTrade::reorderEnded(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order) {
    if (m_paramPtr->m_eUnfilledPriceType == PRICE_TYPE_NONE || order->m_bUnfilledHandled ||
        order->m_nBusinessNum >= order->m_nOrderNum || !orderCompleted(*order))
        return;
    // Nothing is placed while the task is paused: the first cycle after it re-orders.
    if (task->isPaused()) return;
    // Marked after the pause test, so a paused remainder stays open for reorderDeferred, and
    // before the send, so a repeated record of the same order cannot order the rest twice.
    markRemainderHandled(task, order);
    // INVALID_INT means no limit. With a limit of 3, a remainder is sent while 2 orders are
    // counted but not at 3; it is then marked as handled and not taken up again.
    if (m_paramPtr->m_nMaxOrderTimes == INVALID_INT || countSentOrders(m_orderInfos) < m_paramPtr->m_nMaxOrderTimes) {
        int next = TRADE_NEXT_WAIT;
        COrderInfoPtr sent;
        reorderRemainder(*m_paramPtr, order, m_priceData, task,
                         boost::bind(&CAlgorithmTrade::onOrderCallback, shared_from_this(), boost::placeholders::_1,
                                     boost::placeholders::_2),
                         next, sent);
        if (sent && sent->m_zwTag) m_orderInfos[sent->getKey()] = sent;
    }
}

// Collects every order without an error, live ones included, and leaves it to reorderEnded to pick
// those that have ended with a remainder.
void CAlgorithmTrade::reorderDeferred(const boost::shared_ptr<TaskImp>& task) {
    // Taken first: a re-order adds to the map.
    std::vector<COrderInfoPtr> ended;
    for (const auto& entry : m_orderInfos)
        if (entry.second && m_cancelWatch.orderError(*entry.second) == ORDER_ERROR_NONE) ended.push_back(entry.second);
    for (const COrderInfoPtr& order : ended) reorderEnded(task, order);
}

void CAlgorithmTrade::logCancelWatch(int level, const char* function, const COrderInfoPtr& order,
                                     const std::string& line) const {
    (void)order;  // the trade's own prefix names its one instrument
    if (level == utils::LOG_LEVEL_ERROR)
        logError(function, line);
    else
        logInfo(function, line);
}

// A single shot per check. The bound pointers keep both the trade and the order alive until the
// timer lets go of its handler.
void CAlgorithmTrade::armCancelCheck(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order,
                                     int milliseconds) {
    task->startTimer(milliseconds, true, boost::bind(&CAlgorithmTrade::onCancelTimer, shared_from_this(), order));
}

void CAlgorithmTrade::sendCancel(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order) {
    // The order is bound ahead of the two values of the answer, so onCancelCallback knows which
    // cancel it belongs to.
    task->cancel_async(order, boost::bind(&CAlgorithmTrade::onCancelCallback, shared_from_this(), order,
                                          boost::placeholders::_1, boost::placeholders::_2));
}

// Takes the direct answer to a sent order, while onOrderInfo takes the records that follow. A
// failed send is left without touching the map, since no order is taken from it.
void CAlgorithmTrade::onOrderCallback(const IDataPtr& data, const utils::YVError& error) {
    if (!error.isSuccess()) return;
    COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(data);
    if (!order) {
        logError(kOnOrderCallback, "order is NULL");
        return;
    }
    // The map is shared with the cycles and the order records: stored under the logic's mutex.
    {
        std::lock_guard<utils::RankedMutex> lock(m_mutex);
        if (order->m_zwTag) m_orderInfos[order->getKey()] = order;
    }
    if (order->m_nErrorID == ORDER_ERROR_NONE) return;
    logError(kOnOrderCallback, (boost::format("[%1%] error_id = %2%, error_msg = %3%") % order->getKey() %
                                order->m_nErrorID % order->m_strErrorMsg)
                                   .str());
    // The trade holds its task weakly, so the task may be gone when the answer arrives.
    boost::shared_ptr<TaskImp> task = m_taskImp.lock();
    if (task && !order->m_strErrorMsg.empty()) task->reportRunningStatus(order->m_strErrorMsg);
}

void CAlgorithmTrade::onCancelTimer(const COrderInfoPtr& order) {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    boost::shared_ptr<TaskImp> task = lockTask(kOnCancelTimer);
    if (!task) return;
    if (!order || !order->m_zwTag) {
        logError(kOnCancelTimer, "task param is NULL");
        return;
    }
    // get() gives null when init was handed no usable parameters, so the pointer is passed on as
    // it is and not dereferenced here.
    m_cancelWatch.check(task, order, m_paramPtr.get(), m_orderInfos, m_priceData, kOnCancelTimer);
}

void CAlgorithmTrade::onCancelCallback(const COrderInfoPtr& sentFor, const IDataPtr& data,
                                       const utils::YVError& error) {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    boost::shared_ptr<TaskImp> task = lockTask(kOnCancelCallback);
    if (!task) return;
    m_cancelWatch.answered(task, sentFor, data, error, kOnCancelCallback);
}

}  // namespace zavodurez
