#pragma once
// TaskImp: the task object. A BaseTask that owns its logic, its orders and its subscriptions,
// supplies the state machine's hooks, re-attaches itself from a persisted record (load) and
// follows its orders again once their account's store is ready (onAccountInited).
//
// Threads: the hooks, the record handlers and the posted work run on the strand; tryRun,
// isWaitingRun, setTaskLogic, getTaskLogic, save, saveOrder and onAccountInited may be called
// from host threads, order from a script's worker thread. The recursive task mutex guards the
// order map, the subscriptions, the quote waiters, the handlers, the logic and the pause gate.
// Lock order: the task mutex before an account store's CAccountData::Lock.
#include <map>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/data/store/SubTable.h"
#include "Dealcore/base/task/BaseTask.h"
#include "Dealcore/base/task/BaseTaskLogic.h"
#include "Dealcore/base/task/OrderWaiter.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/YVError.h"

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

    // --- orders, cancels, quotes, subscriptions ---
    int order(COrderInfoPtr order);
    void order_async(COrderInfoPtr order, const ResultCallback& callback);
    void cancel_async(COrderInfoPtr order, const ResultCallback& callback);
    void onMyStopCancelCallback(COrderInfoPtr order, IDataPtr result, const utils::YVError& error);
    // Files the order in the order map and subscribes to its account's orders, order errors,
    // cancel errors and deals, each once per account key.
    void subscribe(COrderInfoPtr order, int requestId);
    void subscribe(int typeId, const RecordHandler& handler);
    void pushData(IDataPtr data);
    void subscribePrice(int platformId, const std::string& market, const std::string& code);
    void doOrderSuccess(COrderInfoPtr order, int requestId);
    boost::shared_ptr<CPriceData> getPrice(int platformId, std::string market, std::string code, int milliseconds);
    void setWaiterComplete(int64_t requestId);

    // --- status ---
    // Ended (7, 8, 10, 11) and every order of the record finished with its deals counted.
    bool isCompleted();
    // The account of the first order in key order has the account's key.
    bool isSelfAccount(CAccountInfoPtr account);
    // The logic has finished: complete (empty text), stop or exception stop with the text.
    void setCompleted(bool exception, std::string text);
    void reportRunningStatus(std::string text);

    // Counts of live order subscriptions by kind for an account key (orders, order errors,
    // cancel errors, deals), for the host's views and the tests.
    size_t orderSubscriptionCount(const std::string& accountKey) const;
    size_t orderMapSize() const;
    OrderWaiterPtr pauseGate() const;

protected:
    void doDispatchTaskInfo(ETaskStatus status, std::string text) override;
    void resumeOrder(COrderInfoPtr order, COrderDetailPtr detail, boost::shared_ptr<CAccountData> store);

    void onOrder(const IDataPtr& data);
    void onOrderError(const IDataPtr& data);
    void onCancelError(const IDataPtr& data);
    void onDeal(const IDataPtr& data);

private:
    typedef std::map<std::string, SubRequestPtr> SubscriptionMap;

    void postToStrand(void (TaskImp::*handler)(const IDataPtr&), const IDataPtr& data);
    int businessNumOfOrders() const;

    BaseTaskLogicPtr m_taskLogicPtr;
    int m_nOrderCount;
    mutable boost::recursive_mutex m_taskMutex;
    std::map<int64_t, OrderWaiterPtr> m_priceWaiters;
    std::map<std::string, COrderInfoPtr> m_orderMap;
    SubscriptionMap m_orderSubs;
    SubscriptionMap m_orderErrorSubs;
    SubscriptionMap m_cancelErrorSubs;
    SubscriptionMap m_dealSubs;
    std::map<std::string, int64_t> m_priceSubs;
    OrderWaiterPtr m_pauseGate;
    std::map<int, std::vector<RecordHandler> > m_handlers;
    // Set by the tear-down, so that it runs (and signals) once.
    bool m_bTornDown;
};

typedef boost::shared_ptr<TaskImp> TaskImpPtr;

}  // namespace zavodurez
