#pragma once
// TaskImp: the task object. A BaseTask that owns its logic, its orders and its subscriptions,
// supplies the state machine's hooks, re-attaches itself from a persisted record (load) and
// follows its orders again once their account's store is ready (onAccountInited).
//
// Threads: the hooks, the record handlers, timers and the posted work run on the strand; tryRun,
// isWaitingRun, setTaskLogic, getTaskLogic, save, saveOrder, onAccountInited and cancelByKey
// may be called from host threads, order, cancel, getPrice and the asynchronous forms from a
// script's worker thread; gateway answers (order, cancel, order query, getPrice's quotes)
// arrive on the gateway's threads, where they only write the order under the task mutex or
// wake a waiter, and post the rest to the strand. Caller callbacks and the logic's handlers
// run on the strand and only while the task holds its logic. The recursive task mutex guards
// the order records, the order map, the subscriptions, the quote waiters and subscriptions,
// the handlers, the logic and the pause gate; the request counter is atomic.
// Lock order: the task mutex before an account store's CAccountData::Lock, then the task
// record's IData::Lock.
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/store/QuoteRequest.h"
#include "Dealcore/base/data/store/SubTable.h"
#include "Dealcore/base/task/BaseTask.h"
#include "Dealcore/base/task/BaseTaskLogic.h"
#include "Dealcore/base/task/OrderWaiter.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/YVError.h"

namespace boost {
namespace system {
class error_code;
}
}  // namespace boost

namespace zavodurez {

class CAccountData;

class DEALCORE_EXPORT TaskImp : public BaseTask {
public:
    typedef boost::function<void(IDataPtr, const utils::YVError&)> ResultCallback;
    typedef boost::function<void(const IDataPtr&)> RecordHandler;

    TaskImp(const TaskStrandPtr& strand, const CTaskDetailPtr& task);
    ~TaskImp() override;

    // Fired once with the record when complete tears the task down.
    boost::signals2::signal<void(CTaskDetailPtr)> sigComplete;

    // --- lifecycle ---
    void load() override;
    void save() override;
    void run() override;
    void stop() override;
    void resume() override;
    void complete() override;
    void report() override;
    // Runs a rebuilt task that was running with the server-run flag.
    void tryRun();
    // Running, but without a logic or with one that has stopped.
    bool isWaitingRun();
    void setTaskLogic(const BaseTaskLogicPtr& logic);
    BaseTaskLogicPtr getTaskLogic() const;

    // --- persistence and recovery ---
    void saveOrder(COrderInfoPtr order);
    void onAccountInited(CAccountInfoPtr account);

    // --- identity ---
    boost::shared_ptr<TaskImp> self();
    std::string getKey();

    // --- placing ---
    // Checks, stamps, registers and sends the order; the outcome reaches the callback on the
    // strand (never inside the call). A success that did not complete the broker's
    // identification for the first time brings no callback.
    void order_async(COrderInfoPtr order, ResultCallback callback);
    // Blocks while the task is paused (at most a day) and in the gateway's call: the new
    // request number on success, -1 on any failure.
    int order(COrderInfoPtr order);
    // The logic's answer; without a logic empty, with error -1 "m_taskLogicPtr is NULL".
    COrderInfoPtr wbrnOrder(const COrderInfoPtr& order, utils::YVError& error);

    // --- cancelling ---
    // Refuses orders the gateway cannot identify and, from the fourth cancel of an order, one
    // within its cancel interval: that one is postponed by a timer to the interval's end.
    void cancel_async(COrderInfoPtr order, ResultCallback callback);
    // The new request number on success, -1 on any failure; no throttle, no pause check.
    int cancel(COrderInfoPtr order);
    // Cancels the task's open order of that record key; error -1 "not find order" or
    // "order is over" otherwise (the error is left alone when a cancel started).
    void cancelByKey(const std::string& key, utils::YVError& error);

    // --- quotes, handlers, timers ---
    // The gateway's quote; with none (or no last price) it subscribes and waits up to
    // `milliseconds` for a first push, then asks again. May be empty.
    boost::shared_ptr<CPriceData> getPrice(int platformId, std::string market, std::string code, int milliseconds);
    // Every quote of the subscription goes to the handler on the strand, as long as the
    // gateway keeps the handler.
    void getPrice_async(int platformId, const std::string& market, const std::string& code,
                        const QuoteCallback& handler);
    // One standing subscription per (platform, market, code) until the task completes; a
    // second call for the same key changes nothing.
    void subscribePrice(int platformId, const std::string& market, const std::string& code,
                        const QuoteCallback& handler);
    // Handlers of records the task hands to its logic (its orders, type 539), in
    // registration order, on the strand.
    void subscribe(int typeId, const RecordHandler& handler);
    // A one-shot or repeating timer on the strand; it ends when the task drops its logic.
    void startTimer(int milliseconds, bool once, const boost::function<void()>& callback);

    // --- tracking ---
    // Hands the record to the logic's handlers of its type (nothing without a logic).
    void pushData(IDataPtr data);
    // Removes and wakes the waiter of that request number, if any.
    void setWaiterComplete(int64_t requestId);
    // One attempt of the order-status poll (nothing arms the first).
    void onQueryTimer(COrderInfoPtr order, int64_t requestId, int failures, const boost::system::error_code& ec);

    // --- status ---
    // Ended (7, 8, 10, 11) and every order of the record finished with its deals counted.
    bool isCompleted();
    // The account of the first order in key order has the account's key.
    bool isSelfAccount(CAccountInfoPtr account);
    // The logic has finished: complete (empty text), stop or exception stop with the text.
    void setCompleted(bool exception, std::string text);
    // While running: recount, set the message, publish the record.
    void reportRunningStatus(std::string text);
    // While running: recount and publish the record.
    void reportComposeRunningStatus();
    // Sets m_paramInfo[key] = text; goes out with the next publication.
    void appendParamInfo(std::string text, std::string key);
    void reportWaitingRun();
    COrderInfoVec getOrders() const;
    // Runs `read` on one of the task's orders under the task mutex: for readers on other threads
    // (the centre's flush) while the order road writes the order.
    void readOrder(const COrderInfoPtr& order, const std::function<void(const COrderInfoPtr&)>& read) const;
    bool isPaused() const;
    bool isCompleteOrCancel() const;
    bool isFinished() const;
    // Requests numbered so far (orders, synchronous cancels, quote waits).
    int requestCount() const { return m_nRequestCount.load(); }

    // Counts of live order subscriptions by kind for an account key (orders, order errors,
    // cancel errors, deals), for the host's views and the tests.
    size_t orderSubscriptionCount(const std::string& accountKey) const;
    size_t orderMapSize() const;
    size_t priceWaiterCount() const;
    OrderWaiterPtr pauseGate() const;

protected:
    void doDispatchTaskInfo(ETaskStatus status, std::string text) override;
    void resumeOrder(COrderInfoPtr order, COrderDetailPtr detail, boost::shared_ptr<CAccountData> store);

    // Placing (the gateway's answer, the hand-over on the strand) and the order's bookkeeping.
    void onOrderCallback(const utils::YVError& error, IDataPtr response, COrderInfoPtr order,
                         ResultCallback callback);
    void doOnOrderCallback(ResultCallback callback, IDataPtr data, const utils::YVError& error);
    // Files the order in the order map and subscribes to its account's orders, order errors,
    // cancel errors and deals, each once per account key.
    void subscribe(COrderInfoPtr order, int requestId);
    // Drops every push subscription once all orders are complete and fully dealt.
    void unsubscribe(COrderInfoPtr order);
    // Stamps the response time the first time the broker identification is complete.
    bool fillOrderResponseTime(COrderInfoPtr order);
    void doOrderSuccess(COrderInfoPtr order, int requestId);

    void onCancelTimer(COrderInfoPtr order, ResultCallback callback, int cancelCount);
    void onCancelCallback(const utils::YVError& error, IDataPtr response, COrderInfoPtr order,
                          ResultCallback callback);
    void doOnCancelCallback(ResultCallback callback, IDataPtr data, const utils::YVError& error);
    void onMyStopCancelCallback(COrderInfoPtr order, IDataPtr result, const utils::YVError& error);

    void onPriceData(boost::shared_ptr<CPriceData> quote, int64_t requestId);
    void onGetPriceData(boost::shared_ptr<CPriceData> quote, CQuoteRequestPtr request, QuoteCallback handler);
    void onSubPriceCallback(boost::shared_ptr<CPriceData> quote, QuoteCallback handler);
    void onTimerCallback(int milliseconds, bool once, boost::function<void()> callback,
                         const boost::system::error_code& ec);

    // The push handlers (records of the order's account) and the per-order updates.
    void onOrder(const IDataPtr& data);
    void onOrder(COrderInfoPtr order, int64_t requestId, const IDataPtr& data);
    void onOrderError(const IDataPtr& data);
    void onOrderError(COrderInfoPtr order, int64_t requestId, const IDataPtr& data);
    void onCancelError(const IDataPtr& data);
    void onCancelError(COrderInfoPtr order, int64_t requestId, const IDataPtr& data);
    void onDeal(const IDataPtr& data);
    void onQueryOrder(COrderInfoPtr order, int64_t requestId, int failures, IDataPtr answer,
                      const utils::YVError& error);

private:
    typedef std::map<std::string, SubRequestPtr> SubscriptionMap;

    void postToStrand(void (TaskImp::*handler)(const IDataPtr&), const IDataPtr& data);
    // Tears the task down on its strand after the running handler, once its lock is released.
    void postComplete();
    int businessNumOfOrders() const;
    // The order of the record's task tag, or empty (caller holds the task mutex).
    COrderInfoPtr orderOfTag(const CZwOrderTagPtr& tag) const;
    // A refusal of the order road: complete now, with the id and text.
    void refuseOrder(const COrderInfoPtr& order, int errorId, const std::string& text);
    // Task tag, broker tag and send time of an order about to be sent.
    void stampOrder(const COrderInfoPtr& order, bool freshBrokerTag);
    // Appends a stamped order to the record, queues it for persistence and subscribes it
    // (caller holds the task mutex).
    void registerOrder(const COrderInfoPtr& order);
    // Publishes the record itself to the store of the empty account key.
    void publishRecord();
    bool holdsLogic() const;
    // The gateway's current seconds (the toolbox clock without a gateway), full width.
    static double gatewaySeconds();

    BaseTaskLogicPtr m_taskLogicPtr;
    int m_nOrderCount;
    mutable boost::recursive_mutex m_taskMutex;
    std::map<int64_t, OrderWaiterPtr> m_priceWaiters;
    std::map<std::string, COrderInfoPtr> m_orderMap;
    SubscriptionMap m_orderSubs;
    SubscriptionMap m_orderErrorSubs;
    SubscriptionMap m_cancelErrorSubs;
    SubscriptionMap m_dealSubs;
    std::map<std::string, CQuoteRequestPtr> m_quoteRequests;
    std::atomic<int> m_nRequestCount;
    OrderWaiterPtr m_pauseGate;
    std::map<int, std::vector<RecordHandler> > m_handlers;
    // Set by the tear-down, so that it runs (and signals) once.
    bool m_bTornDown;
};

typedef boost::shared_ptr<TaskImp> TaskImpPtr;

}  // namespace zavodurez
