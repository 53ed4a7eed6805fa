// The basket price-triggered trade: one order cycle per logic on a self-re-arming one-shot
// timer, the basket's market-if-touched wait, per-instrument states and counts, a cancel-check
// chain per live order and re-orders of ended remainders.
// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include <cmath>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>
#include <boost/format.hpp>

#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/trade/CBatchAlgorithmTrade.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

const char* const kInit = "zavodurez::CBatchAlgorithmTrade::init";
const char* const kOnPriceData = "zavodurez::CBatchAlgorithmTrade::onPriceData";
const char* const kOnOrderInfo = "zavodurez::CBatchAlgorithmTrade::onOrderInfo";
const char* const kOnTimer = "zavodurez::CBatchAlgorithmTrade::onTimer";
const char* const kOnOrderCallBack = "zavodurez::CBatchAlgorithmTrade::onOrderCallBack";
const char* const kOnCancelTimer = "zavodurez::CBatchAlgorithmTrade::onCancelTimer";
const char* const kOnCancelCallback = "zavodurez::CBatchAlgorithmTrade::onCancelCallback";
// Quote wait of init's query, in milliseconds.
const int kInitQuoteWaitMs = 5;
// A cycle's spacing when no instrument gives one, in seconds.
const double kDefaultCycleSeconds = 1.0;
// Final text of a basket in which at least one instrument failed, even if the others were fully
// dealt.
const char* const kPartlyFailed = "任务结束, 部分委托异常";

// A quote of a pending instrument to subscribe and ask for outside the logic's lock.
struct QuoteAsk {
    int platform;
    std::string market;
    std::string code;
    // Key of m_prices, without the account.
    std::string key;
    // True only for the first request of this quote on this platform.
    bool subscribe;
};

}  // namespace

CBatchAlgorithmTrade::CBatchAlgorithmTrade()
    : CTrade(TRADE_KIND_BATCH, CCodeOrderParamList::TYPE_ID),
      m_mutex(kTradeLogicLockRank, "CBatchAlgorithmTrade::m_mutex"),
      m_bTriggered(false),
      m_nPendingCount(0),
      m_nTotalNum(0),
      m_bIsMIT(false),
      m_bSubscribed(false),
      m_bCycleArmed(false),
      m_cancelWatch(*this) {}

CBatchAlgorithmTrade::~CBatchAlgorithmTrade() {}

// Joins account, market and code, so the same instrument under two accounts makes two independent
// legs: accounts A1 and A2 with market M and code C give A1MC and A2MC. Without an account that
// part is empty.
std::string CBatchAlgorithmTrade::instrumentKey(const CAccountInfoPtr& account, const std::string& market,
                                                const std::string& code) {
    return (account ? account->m_strAccountId : std::string()) + market + code;
}

std::string CBatchAlgorithmTrade::instrumentKey(const CCodeOrderParam& param) {
    return instrumentKey(param.m_account, param.exchangeId(), param.instrumentId());
}

// Must build the same text as the overload for parameters: order records find their leg in
// m_codeParams by this key.
std::string CBatchAlgorithmTrade::instrumentKey(const COrderInfo& order) {
    return instrumentKey(order.m_accountInfo, order.m_strExchangeId, order.m_strInstrumentId);
}

// Leaves out the account, because legs of different accounts on one instrument read the same
// quote.
std::string CBatchAlgorithmTrade::quoteKey(const std::string& market, const std::string& code) {
    return market + code;
}

std::string CBatchAlgorithmTrade::paramTag(const CCodeOrderParam& param) { return paramLogTag(param); }

std::string CBatchAlgorithmTrade::orderTag(const COrderInfoPtr& order) {
    if (!order) return "[] []";
    return stockLogTag(order->m_accountInfo, order->m_strExchangeId, order->m_strInstrumentId);
}

bool CBatchAlgorithmTrade::isTriggered() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return m_bTriggered;
}

int CBatchAlgorithmTrade::pendingCount() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return m_nPendingCount;
}

// An unknown key gives a value one below BASKET_LEG_FAILED, which a caller can tell apart from a
// failed leg.
int CBatchAlgorithmTrade::legState(const std::string& key) const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    auto it = m_codeStatus.find(key);
    return it == m_codeStatus.end() ? BASKET_LEG_FAILED - 1 : it->second;
}

OrderMap CBatchAlgorithmTrade::orders(const std::string& key) const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    // Uses find, as the index operator would add an empty entry for an unknown key.
    auto it = m_orderInfos.find(key);
    return it == m_orderInfos.end() ? OrderMap() : it->second;
}

// Counts distinct instrument keys, so a list that names one instrument twice under the same
// account counts it once.
size_t CBatchAlgorithmTrade::instrumentCount() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return m_codeParams.size();
}

void CBatchAlgorithmTrade::logInfo(const char* function, const std::string& text) const {
    logLine(utils::LOG_LEVEL_INFO, function, (boost::format("%1% %2%") % taskLogTag() % text).str());
}

void CBatchAlgorithmTrade::logError(const char* function, const std::string& text) const {
    logLine(utils::LOG_LEVEL_ERROR, function, (boost::format("%1% %2%") % taskLogTag() % text).str());
}

// Binds a shared pointer to the trade, which stays alive while an answer is outstanding. It can be
// called only once a shared_ptr owns the trade.
TradeOrderCallback CBatchAlgorithmTrade::orderCallback() {
    return boost::bind(&CBatchAlgorithmTrade::onOrderCallBack, shared_from_this(), boost::placeholders::_1,
                       boost::placeholders::_2);
}

// Gives a null pointer both when no quote was ever held and when init's query came back empty. The
// caller holds m_mutex.
boost::shared_ptr<CPriceData> CBatchAlgorithmTrade::priceOf(const CCodeOrderParam& param) const {
    auto it = m_prices.find(quoteKey(param.exchangeId(), param.instrumentId()));
    return it == m_prices.end() ? boost::shared_ptr<CPriceData>() : it->second;
}

// The only way a leg leaves the pending state while the basket runs. A leg that has already left
// is not touched, so the count falls once per leg: with 3 pending, the first record that completes
// a leg makes it 2 and a second record of that leg leaves it at 2.
void CBatchAlgorithmTrade::leavePending(const std::string& key, int state) {
    int& current = m_codeStatus[key];
    if (current != BASKET_LEG_PENDING) return;
    current = state;
    --m_nPendingCount;
}

bool CBatchAlgorithmTrade::anyFailed() const {
    for (const auto& status : m_codeStatus)
        if (status.second == BASKET_LEG_FAILED) return true;
    return false;
}

// Works in stages: the legs are built under the lock, the quotes are fetched without it, the order
// records are subscribed once, and then the first cycle runs. It runs again on a resume, so each
// stage either rebuilds its values or skips what is already in place.
void CBatchAlgorithmTrade::init(IDataPtr param) {
    boost::shared_ptr<TaskImp> task = lockTask(kInit);
    if (!task) return;
    CCommonTradeFunc::initErrors();
    boost::shared_ptr<CBatchAlgorithmTrade> self = shared_from_this();
    std::vector<QuoteAsk> asks;
    {
        std::lock_guard<utils::RankedMutex> lock(m_mutex);
        m_paramListPtr = boost::dynamic_pointer_cast<CCodeOrderParamList>(param);
        if (!m_paramListPtr) {
            refuseParam(task, kInit);
            return;
        }
        // The whole list is checked before any state is built, since the code below reads the
        // platform through m_account without testing it.
        for (const CCodeOrderParamPtr& entry : m_paramListPtr->m_params) {
            if (entry && entry->m_account) continue;
            task->setCompleted(true, "运行参数出错, 账号为空");
            logError(kInit, "task param account is NULL");
            return;
        }
        // Restores orders only into an empty map; a resume keeps the records it has. An order
        // without an account or m_zwTag is passed over, as it could not be filed under a leg.
        if (m_orderInfos.empty()) {
            for (const COrderInfoPtr& order : task->getOrders())
                if (order && order->m_accountInfo && order->m_zwTag)
                    m_orderInfos[instrumentKey(*order)].insert(std::make_pair(order->getKey(), order));
            // The orders of an earlier run (a restart): a live one is watched as one placed in
            // this run; an ended one's remainder goes out with its instrument's next cycle.
            for (const auto& leg : m_orderInfos)
                for (const auto& entry : leg.second) m_cancelWatch.takeUp(task, entry.second, kInit);
        }
        for (const CCodeOrderParamPtr& entry : m_paramListPtr->m_params) {
            // insert keeps an entry that is already there, so the first of two parameters with the
            // same key counts, and a resume goes on with the parameters of the first init.
            m_codeParams.insert(std::make_pair(instrumentKey(*entry), *entry));
            // One instrument with a trigger is enough to make the whole basket wait.
            if (entry->m_eMITType != TRIGGER_NONE) m_bIsMIT = true;
        }
        m_nTotalNum = 0;
        for (const auto& leg : m_codeParams) m_nTotalNum += leg.second.m_nNum;
        // Counted afresh: a resume must not add its pending instruments to the last run's.
        m_nPendingCount = 0;
        for (const auto& leg : m_codeParams) {
            const CCodeOrderParam& p = leg.second;
            // The index operator also creates the leg's empty order map when there is none yet.
            if (sumBusinessNum(m_orderInfos[leg.first]) >= p.m_nNum) {
                m_codeStatus[leg.first] = BASKET_LEG_FINISHED;
                continue;
            }
            // Set without regard to the old state: on a resume, a leg that failed earlier becomes
            // pending again unless its target has been dealt.
            m_codeStatus[leg.first] = BASKET_LEG_PENDING;
            ++m_nPendingCount;
            QuoteAsk ask = {p.m_account->m_nPlatformId, p.exchangeId(), p.instrumentId(),
                            quoteKey(p.exchangeId(), p.instrumentId()), false};
            // insert reports whether the entry is new. Two accounts on one platform share a
            // subscription; the same instrument on two platforms gets two.
            ask.subscribe = m_subscribedQuotes.insert(std::to_string(ask.platform) + KEY_SPLITTER + ask.key).second;
            // The quote is asked for even when the subscription already exists, so a resume starts
            // from a fresh price where one is available.
            asks.push_back(ask);
        }
        if (m_nPendingCount <= 0) {
            // An empty or already dealt basket has nothing left to do: it ends its task.
            logInfo(kInit, "task already completed");
            task->setCompleted(false, "");
            return;
        }
    }
    // Each quote query may wait: the logic's lock is not held across the whole list.
    for (const QuoteAsk& ask : asks) {
        if (ask.subscribe)
            task->subscribePrice(ask.platform, ask.market, ask.code,
                                 boost::bind(&CBatchAlgorithmTrade::onPriceData, self, boost::placeholders::_1));
        boost::shared_ptr<CPriceData> price = task->getPrice(ask.platform, ask.market, ask.code, kInitQuoteWaitMs);
        std::lock_guard<utils::RankedMutex> lock(m_mutex);
        // An empty answer leaves the held quote alone, which may be one that onPriceData stored in
        // the meantime.
        boost::shared_ptr<CPriceData>& held = m_prices[ask.key];
        if (price) held = price;
    }
    {
        std::lock_guard<utils::RankedMutex> lock(m_mutex);
        // Kept apart from the quote subscriptions: order records are subscribed once for the
        // basket, not per instrument.
        if (!m_bSubscribed) {
            // Order information reaches the handler by a post, never inside the task's mutex.
            TaskStrandPtr strand = task->getStrand();
            task->subscribe(COrderInfo::TYPE_ID, [self, strand](const IDataPtr& data) {
                boost::asio::post(*strand, [self, data]() { self->onOrderInfo(data); });
            });
            m_bSubscribed = true;
        }
    }
    // The first cycle runs at once and arms the timer for the next one while legs are pending.
    // Unlike the single-instrument trade, no repeating timer is started here.
    onTimer();
    task->reportComposeRunningStatus();
}

// Stores the quote in every state. It runs a cycle only while the basket still waits for its
// trigger; after the first order the cycle timer alone sets the pace.
void CBatchAlgorithmTrade::onPriceData(boost::shared_ptr<CPriceData> price) {
    if (!price) return;
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    m_prices[quoteKey(price->m_strExchangeID, price->m_strInstrumentID)] = price;
    if (m_bTriggered || !m_bIsMIT) return;
    logInfo(kOnPriceData, "market-if-touched checking for the basket of stocks...");
    // onTimer takes m_mutex again under this lock, so the mutex has to allow re-entry by its
    // holder. Extra cycles from quotes do not multiply the timers, as armCycle refuses while one
    // is armed.
    onTimer();
}

void CBatchAlgorithmTrade::onCycleTimer() {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    // Cleared before the cycle: the shot that was armed has just fired, and with the flag still
    // set armCycle would refuse and the chain would end here.
    m_bCycleArmed = false;
    onTimer();
}

// Keeps at most one cycle timer outstanding, whichever path asks for it.
void CBatchAlgorithmTrade::armCycle(const boost::shared_ptr<TaskImp>& task, double intervalSeconds) {
    if (m_bCycleArmed) return;
    m_bCycleArmed = true;
    // Fractions of a second are dropped before the conversion: 1.9 becomes 1 and so 1000 ms,
    // unless the minimum in tradeTimerMs is higher.
    task->startTimer(tradeTimerMs(std::trunc(intervalSeconds)), true,
                     boost::bind(&CBatchAlgorithmTrade::onCycleTimer, shared_from_this()));
}

// True only when all pending legs hold at the same moment. With A and B at their triggers and C
// short of its own, nothing is ordered for any of them. The test stops at the first leg that
// fails, and the status names that one alone. Finished and failed legs are skipped.
bool CBatchAlgorithmTrade::triggerHolds(const boost::shared_ptr<TaskImp>& task) {
    for (const auto& leg : m_codeParams) {
        if (m_codeStatus[leg.first] != BASKET_LEG_PENDING) continue;
        const CCodeOrderParam& p = leg.second;
        const boost::shared_ptr<CPriceData> price = priceOf(p);
        const double last = price ? price->m_dLastPrice : INVALID_DOUBLE;
        // A price of zero counts as missing here. Legs without a trigger need a valid price as
        // well, because this test comes before triggerReached.
        if (last == INVALID_DOUBLE || isZero(last)) {
            logInfo(kOnTimer,
                    (boost::format("instrument %1%, last price %2% is invalid! 暂缓报单") % p.instrumentId() % last).str());
            task->reportRunningStatus((boost::format("篮子触价不满足 %1% 最新价非法, 暂缓报单!") % paramTag(p)).str());
            return false;
        }
        if (!triggerReached(p.m_eMITType, p.m_dMITPrice, last)) {
            logInfo(kOnTimer, (boost::format("instrument %1%, last price %2%, MIT price %3%, MIT type %4%, mit condition "
                                             "is not satisfied, 暂缓报单") %
                               p.instrumentId() % last % p.m_dMITPrice % p.m_eMITType)
                                  .str());
            task->reportRunningStatus((boost::format("篮子触价不满足 %1% 最新价%2$.4f, 触价未达到%3$.4f, 暂缓报单!") %
                                       paramTag(p) % last % p.m_dMITPrice)
                                          .str());
            return false;
        }
    }
    return true;
}

// Gives each pending leg one pass: remainders first, then at most one order from algorithmTrade.
// It returns whether a running status was published, so that onTimer knows if it still has to
// report. The interval is handed back through intervalSeconds.
bool CBatchAlgorithmTrade::orderStep(const boost::shared_ptr<TaskImp>& task, double& intervalSeconds) {
    std::string status;
    for (const auto& leg : m_codeParams) {
        const CCodeOrderParam& p = leg.second;
        // Set before the pending test, so finished legs count too and the last leg in key order
        // decides: with intervals of 2 and then 5 seconds, the next cycle comes after 5.
        intervalSeconds = p.m_dOrderInterval;
        if (m_codeStatus[leg.first] != BASKET_LEG_PENDING) continue;
        // The reference stays valid through the pass, as a std::map does not move its entries when
        // others are added.
        OrderMap& orders = m_orderInfos[leg.first];
        reorderDeferred(task, p, orders);
        int next = TRADE_NEXT_WAIT;
        COrderInfoPtr sent;
        const std::string message =
            CCommonTradeFunc::algorithmTrade(p, orders, priceOf(p), task, orderCallback(), next, sent);
        if (sent && sent->m_zwTag) {
            orders[sent->getKey()] = sent;
            // Ends the wait of the whole basket: from the first order of one leg on, triggerHolds
            // is not asked again for the others.
            m_bTriggered = true;
        }
        if (next == TRADE_NEXT_STOP) {
            // A stop takes only this leg out; the loop goes on with the remaining ones.
            leavePending(leg.first, BASKET_LEG_FAILED);
        } else if (!message.empty()) {
            // Filed under the instrument's own key, so messages of different legs stay separate.
            task->appendParamInfo(message, p.getKey());
            // The running status is used only by baskets with a trigger; in the others the text
            // stays with the instrument and the function returns false.
            if (m_bIsMIT) status = message;
        }
    }
    // One publication per cycle: the last instrument's message is the one the status keeps.
    if (status.empty()) return false;
    task->reportRunningStatus(status);
    return true;
}

// Called when no leg is pending any more. One failed leg decides the outcome for the basket,
// whatever the others reached.
void CBatchAlgorithmTrade::finish(const boost::shared_ptr<TaskImp>& task, const char* function,
                                  const std::string& why) {
    // An order record ends the basket with the reason it found; a cycle has none.
    const bool fromRecord = !why.empty();
    if (anyFailed()) {
        if (fromRecord) logInfo(function, "task exception, order error : " + why);
        task->setCompleted(true, kPartlyFailed);
        return;
    }
    logInfo(function, fromRecord ? "task completed : " + why : std::string("task completed"));
    task->setCompleted(false, "");
}

// One cycle, entered from init, from a quote or from the cycle timer. It either arms the next shot
// or finishes the task, and a basket that has finished arms nothing further.
void CBatchAlgorithmTrade::onTimer() {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    boost::shared_ptr<TaskImp> task = lockTask(kOnTimer);
    if (!task) return;
    // Stays in force when orderStep does not run, so a paused basket and one waiting for its
    // trigger are looked at again after one second.
    double interval = kDefaultCycleSeconds;
    // A paused task places nothing; its chain goes on, as a resume does not run init again.
    if (task->isPaused()) {
        armCycle(task, interval);
        return;
    }
    // Ends with the first order sent, not with the first time the trigger holds; if nothing was
    // sent, the trigger is tested again next time.
    const bool waiting = !m_bTriggered && m_bIsMIT;
    // The trigger test publishes its status when it fails; the cycle publishes once.
    bool published = true;
    if (!waiting || triggerHolds(task)) published = orderStep(task, interval);
    if (m_nPendingCount > 0) {
        // Messages appended per instrument, and changes without any message, still have to be
        // reported when no running status went out.
        if (!published) task->report();
        armCycle(task, interval);
        return;
    }
    // Reached when this cycle took the last pending leg out.
    finish(task, kOnTimer, std::string());
}

// Files the record under its leg and then decides in a fixed order: target dealt, fatal error, and
// only for a leg that goes on, cancel watch and re-order.
void CBatchAlgorithmTrade::onOrderInfo(const IDataPtr& data) {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    boost::shared_ptr<TaskImp> task = lockTask(kOnOrderInfo);
    if (!task) return;
    COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(data);
    if (!order || !order->m_accountInfo) {
        logError(kOnOrderInfo, "order is NULL");
        return;
    }
    const std::string key = order->getKey();
    const std::string legKey = instrumentKey(*order);
    auto leg = m_codeParams.find(legKey);
    // An order for an instrument outside the basket is logged and dropped, before the index
    // operator below could add a leg for it.
    if (leg == m_codeParams.end()) {
        logError(kOnOrderInfo, (boost::format("%1% [%2%] can't find orderInfo, key = %3%, param size = %4%") %
                                orderTag(order) % key % legKey % m_codeParams.size())
                                   .str());
        return;
    }
    const CCodeOrderParam& p = leg->second;
    OrderMap& orders = m_orderInfos[legKey];
    orders[key] = order;

    std::string why;
    bool ended = false;
    const int dealt = sumBusinessNum(orders);
    // Each instrument is finished by its own target, not by the basket's total.
    if (dealt >= p.m_nNum) {
        why = (boost::format("%1% [%2%] biz num %3% >= target num %4%") % orderTag(order) % key % dealt % p.m_nNum).str();
        leavePending(legKey, BASKET_LEG_FINISHED);
        ended = true;
    }
    const int error = m_cancelWatch.orderError(*order);
    if (error != ORDER_ERROR_NONE) {
        if (!order->m_strErrorMsg.empty()) task->appendParamInfo(order->m_strErrorMsg, p.getKey());
        logError(kOnOrderInfo, (boost::format("%1% [%2%] error_id = %3%, error_msg = %4%") % orderTag(order) % key %
                                error % order->m_strErrorMsg)
                                   .str());
        // A leg whose target is dealt cannot fail any more, whatever error its record carries. An
        // error that is not fatal falls through to the watch and the re-order below.
        if (!ended && CCommonTradeFunc::isFatalError(order->m_accountInfo->m_nPlatformId, error)) {
            why = (boost::format("%1% [%2%] order error : %3% - %4%") % orderTag(order) % key % error %
                   order->m_strErrorMsg)
                      .str();
            leavePending(legKey, BASKET_LEG_FAILED);
            ended = true;
        }
    }
    if (ended) {
        // Only the record that finds no leg pending ends the task; until then the other legs go on
        // with their cycles.
        if (m_nPendingCount <= 0) finish(task, kOnOrderInfo, why);
        return;
    }
    m_cancelWatch.watch(task, order, kOnOrderInfo);
    reorderEnded(task, p, orders, order);
}

// Needs m_mutex held. The orders passed in must be those of p's own leg, since the limit is
// counted over them and the new order is stored there.
void CBatchAlgorithmTrade::reorderEnded(const boost::shared_ptr<TaskImp>& task, const CCodeOrderParam& p,
                                        OrderMap& orders, const COrderInfoPtr& order) {
    // A finished or failed instrument is not ordered again.
    if (m_codeStatus[instrumentKey(p)] != BASKET_LEG_PENDING) return;
    if (p.m_eUnfilledPriceType == PRICE_TYPE_NONE || order->m_bUnfilledHandled ||
        order->m_nBusinessNum >= order->m_nOrderNum || !orderCompleted(*order))
        return;
    // Nothing is placed while the task is paused: the first cycle after it re-orders.
    if (task->isPaused()) return;
    // Marked after the pause test, so that reorderDeferred finds the remainder later, and before
    // the send, so that a second record of the order does not send it again. A remainder over the
    // limit is marked too and is thereby given up.
    markRemainderHandled(task, order);
    // The basket re-orders at a count equal to its limit.
    if (p.m_nMaxOrderTimes == INVALID_INT || countSentOrders(orders) <= p.m_nMaxOrderTimes) {
        int next = TRADE_NEXT_WAIT;
        COrderInfoPtr sent;
        reorderRemainder(p, order, priceOf(p), task, orderCallback(), next, sent);
        if (sent && sent->m_zwTag) orders[sent->getKey()] = sent;
    }
}

void CBatchAlgorithmTrade::reorderDeferred(const boost::shared_ptr<TaskImp>& task, const CCodeOrderParam& p,
                                           OrderMap& orders) {
    // Taken first: a re-order adds to the map.
    std::vector<COrderInfoPtr> ended;
    for (const auto& entry : orders)
        if (entry.second) ended.push_back(entry.second);
    // Live and fully dealt orders are in the list as well; reorderEnded passes them over.
    for (const COrderInfoPtr& order : ended) reorderEnded(task, p, orders, order);
}

void CBatchAlgorithmTrade::logCancelWatch(int level, const char* function, const COrderInfoPtr& order,
                                          const std::string& line) const {
    // The basket's lines name the order's instrument.
    const std::string text = order ? orderTag(order) + " " + line : line;
    if (level == utils::LOG_LEVEL_ERROR)
        logError(function, text);
    else
        logInfo(function, text);
}

void CBatchAlgorithmTrade::armCancelCheck(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order,
                                          int milliseconds) {
    // One shot per check, bound to the order it is for. onCancelTimer uses that order only to find
    // the newest record.
    task->startTimer(milliseconds, true,
                     boost::bind(&CBatchAlgorithmTrade::onCancelTimer, shared_from_this(), order));
}

void CBatchAlgorithmTrade::sendCancel(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order) {
    // The order comes first in the binding, followed by the two values of the answer, matching the
    // parameters of onCancelCallback.
    task->cancel_async(order, boost::bind(&CBatchAlgorithmTrade::onCancelCallback, shared_from_this(), order,
                                          boost::placeholders::_1, boost::placeholders::_2));
}

// Takes the answer to a sent order. It files the record and passes on an error text, but does not
// change the leg's state; onOrderInfo and the cycles do that.
void CBatchAlgorithmTrade::onOrderCallBack(const IDataPtr& data, utils::YVError error) {
    (void)error;
    COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(data);
    if (!order) {
        logError(kOnOrderCallBack, "order is NULL");
        return;
    }
    // Without an account the record cannot be assigned to a leg, and without m_zwTag it is not
    // kept, as everywhere in the basket.
    if (!order->m_zwTag || !order->m_accountInfo) return;
    const std::string legKey = instrumentKey(*order);
    {
        std::lock_guard<utils::RankedMutex> lock(m_mutex);
        // The test keeps an order of an unknown instrument from creating a leg in m_orderInfos.
        if (m_codeParams.count(legKey)) m_orderInfos[legKey][order->getKey()] = order;
    }
    if (order->m_nErrorID == ORDER_ERROR_NONE || order->m_strErrorMsg.empty()) return;
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    // Looked up under this second hold of the lock, as the first ended with the block above.
    auto leg = m_codeParams.find(legKey);
    boost::shared_ptr<TaskImp> task = lockTask(kOnOrderCallBack);
    if (task && leg != m_codeParams.end()) task->appendParamInfo(order->m_strErrorMsg, leg->second.getKey());
}

void CBatchAlgorithmTrade::onCancelTimer(const COrderInfoPtr& timerOrder) {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    boost::shared_ptr<TaskImp> task = lockTask(kOnCancelTimer);
    if (!task) return;
    if (!timerOrder || !timerOrder->m_zwTag) {
        logError(kOnCancelTimer, "order 1 is NULL");
        return;
    }
    // The leg is worked out afresh from the order, because the timer carries nothing else.
    const std::string legKey = instrumentKey(*timerOrder);
    auto leg = m_codeParams.find(legKey);
    if (leg == m_codeParams.end()) {
        logError(kOnCancelTimer, (boost::format("%1% [%2%] no parameter, key = %3%, param size = %4%") %
                                  orderTag(timerOrder) % timerOrder->getKey() % legKey % m_codeParams.size())
                                     .str());
        return;
    }
    OrderMap& orders = m_orderInfos[legKey];
    // The basket's newest record of the order is the one checked, cancelled and re-armed.
    auto stored = orders.find(timerOrder->getKey());
    if (stored == orders.end() || !stored->second || !stored->second->m_zwTag) {
        logError(kOnCancelTimer, "order 2 is NULL");
        return;
    }
    // The check gets the parameters, orders and quote of this one leg, so the limits of other
    // instruments play no part. All of them are read under the lock taken above.
    m_cancelWatch.check(task, stored->second, &leg->second, orders, priceOf(leg->second), kOnCancelTimer);
}

void CBatchAlgorithmTrade::onCancelCallback(const COrderInfoPtr& sentFor, const IDataPtr& data,
                                            const utils::YVError& error) {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    boost::shared_ptr<TaskImp> task = lockTask(kOnCancelCallback);
    if (!task) return;
    // The watch gets both the order the cancel was sent for and the answer, and continues from
    // there through armCancelCheck and sendCancel.
    m_cancelWatch.answered(task, sentFor, data, error, kOnCancelCallback);
}

}  // namespace zavodurez
