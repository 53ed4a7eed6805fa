// Task framework: one createTask beside 1,000 and 10,000 tasks, one flush of 1,000 and 10,000
// queued orders, onAccountInited of 100 tasks over 1,000 and 10,000 store orders, and
// getTaskById (by id, by group and id) beside 100 and 10,000 tasks, and a pushed order reaching
// its task beside 10 and 1,000 tasks and 1,000 and 10,000 deals.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "Dealcore/base/task/TaskImp.h"
#include "keepsake/PersistService.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "wirelay/RPCEngine.h"

namespace {

using namespace zavodurez;

// The using-declaration makes onTaskWaitOrder public, so that BM_FlushOrders can run a flush
// directly and time it without waiting for a timer.
class FlushingCenter : public TaskCenter {
public:
    using TaskCenter::onTaskWaitOrder;
};

// The service is a single instance shared by the benchmarks of the process, so it is opened only
// if none has done so yet. The database lives in memory and the figures hold no disk time.
void openPersistence() {
    persist::CPersistService* service = persist::CPersistService::instance();
    if (!service->isOpen()) service->init(":memory:");
}

// Within this program, tags differ only by task id and request id unless the caller changes them
// afterwards; those two numbers therefore tell one order from another.
CZwOrderTagPtr benchTag(int taskId, int requestId) {
    CZwOrderTagPtr tag = boost::make_shared<CZwOrderTag>();
    tag->m_nTaskId = taskId;
    tag->m_strDate = "20260302";
    tag->m_strSessionTag = "S";
    tag->m_nRequestID = requestId;
    tag->m_eTraderType = TRADER_TYPE_STOCK;
    tag->m_eTradePlatform = TRADE_PLATFORM_BUILTIN;
    tag->m_eOrderType = ORDER_TYPE_ORDINARY;
    return tag;
}

CAccountInfoPtr benchAccount(const std::string& id) {
    CAccountInfoPtr info = boost::make_shared<CAccountInfo>();
    info->m_nBrokerType = BROKER_TYPE_STOCK;
    info->m_nPlatformId = 10001;
    info->m_strBrokerId = "8888";
    info->m_nAccountType = 0;
    info->m_strAccountId = id;
    return info;
}

// The order starts with no business, no deals and no completion time, so it counts as unfinished
// when a task takes it up.
COrderInfoPtr benchOrder(int taskId, int requestId, const CAccountInfoPtr& account) {
    COrderInfoPtr order = boost::make_shared<COrderInfo>();
    order->m_zwTag = benchTag(taskId, requestId);
    order->m_accountInfo = account;
    order->m_nBusinessNum = 0;
    order->m_nDealNum = 0;
    order->m_dCompleteTime = 0.0;
    return order;
}

// Ends the logic's hold on its task so that the tasks go with their centre.
void unlink(const std::vector<TaskImpPtr>& tasks) {
    for (const TaskImpPtr& task : tasks) {
        BaseTaskLogicPtr logic = task->getTaskLogic();
        // A task may have no logic, and then there are no slots to cut.
        if (!logic) continue;
        logic->sigOrder.disconnect_all_slots();
        logic->sigLogicComplete.disconnect_all_slots();
    }
}

void BM_CreateTaskBeside(benchmark::State& state) {
    openPersistence();
    TaskCenterPtr center = boost::make_shared<TaskCenter>();
    for (int64_t i = 0; i < state.range(0); ++i)
        center->createTask("task/run.lua", benchTag(0, 0), bson::BSONObj(), false, SCRIPT_RUN_CALLBACK);
    // Keeps every created task alive during the run. The centre keeps its tasks too, so their
    // number grows by one an iteration above the starting size.
    std::vector<TaskImpPtr> made;
    for (auto _ : state) made.push_back(center->createTask("task/run.lua", benchTag(0, 0), bson::BSONObj(), false,
                                                          SCRIPT_RUN_CALLBACK));
    // Covers the tasks of the setup as well as the measured ones, since getTasks() is asked of the
    // centre and not of the vector.
    unlink(center->getTasks());
    persist::CPersistService::instance()->flush();
}
BENCHMARK(BM_CreateTaskBeside)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FlushOrders(benchmark::State& state) {
    openPersistence();
    boost::shared_ptr<FlushingCenter> center = boost::make_shared<FlushingCenter>();
    TaskImpPtr task = center->createTask("task/run.lua", benchTag(0, 0), bson::BSONObj(), false, SCRIPT_RUN_CALLBACK);
    const CAccountInfoPtr account = benchAccount("B1");
    std::vector<COrderInfoPtr> orders;
    for (int i = 0; i < state.range(0); ++i) orders.push_back(benchOrder(1, i, account));
    for (auto _ : state) {
        // Queuing the orders is kept out of the figure. The same order objects are queued again in
        // every round, so each flush has the full number to handle.
        state.PauseTiming();
        for (const COrderInfoPtr& order : orders) center->saveTaskOrder(task, order);
        state.ResumeTiming();
        // A default error_code means success, which is what a timer passes when it expires rather
        // than when it is cancelled.
        center->onTaskWaitOrder(boost::system::error_code());
        center->stopFlushing();
    }
    // Counts orders rather than flushes: 20 iterations over 1,000 orders give 20,000 items, so the
    // rates of both sizes compare directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    unlink({task});
    persist::CPersistService::instance()->flush();
}
BENCHMARK(BM_FlushOrders)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AccountInitedOf100Tasks(benchmark::State& state) {
    DataCenterPtr dc = Dealcore::instance()->getDataCenter();
    CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    store->setAccountInfo(benchAccount("B2"));
    const CAccountInfoPtr account = store->getAccountInfo();
    const std::string key = genAccountKey(account);
    dc->addAccount(key, store);
    for (int i = 0; i < state.range(0); ++i) {
        COrderDetailPtr detail = boost::make_shared<COrderDetail>();
        detail->m_accountInfo = account;
        detail->m_nFrontID = 1;
        detail->m_nSessionID = 1;
        detail->m_strOrderRef = std::to_string(i);
        // Spreads the orders over tasks 1 to 100 and uses i as request id: i = 250 goes to task 51
        // with request 250. With 1,000 orders each task has 10 in the store.
        detail->m_orderTag = benchTag(i % 100 + 1, i);
        detail->m_nOrderStatus = ENTRUST_STATUS_REPORTED;
        detail->m_strOrderSysID = "X" + std::to_string(i);
        store->setData(detail);
    }
    std::vector<TaskImpPtr> tasks;
    for (int t = 1; t <= 100; ++t) {
        CTaskDetailPtr record = boost::make_shared<CTaskDetail>();
        record->m_nTaskId = t;
        record->m_eStatus = TASK_STATUS_RUNNING;
        record->m_zwTag = benchTag(t, 0);
        // The request id t - 1 makes this order match exactly one stored detail: task 51 follows
        // request 50, and the detail with i = 50 carries the tag of task 50 % 100 + 1 = 51.
        // Changing either formula alone breaks the match.
        record->m_orders.push_back(benchOrder(t, t - 1, account));
        tasks.push_back(boost::make_shared<TaskImp>(net::RPCEngine::instance()->getDisPatcherStrand(), record));
        tasks.back()->load();
    }
    for (auto _ : state)
        for (const TaskImpPtr& task : tasks) task->onAccountInited(account);
    // The tasks go first, while the account and its store still exist. The strand is drained last,
    // so work left on it runs here and not in the timing of a later benchmark.
    tasks.clear();
    dc->removeAccount(key);
    store->clear();
    net::RPCEngine::instance()->runUntilIdle();
}
BENCHMARK(BM_AccountInitedOf100Tasks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Look-ups in a shuffled order of every task, the same walk at both sizes: each look-up
// reaches a task the previous ones did not, as a host's requests do.
template <bool kByGroup>
void getTaskByIdBeside(benchmark::State& state) {
    TaskCenterPtr center = boost::make_shared<TaskCenter>();
    std::vector<CTaskDetailPtr> records;
    std::vector<int64_t> ids;
    for (int i = 1; i <= state.range(0); ++i) {
        CTaskDetailPtr record = boost::make_shared<CTaskDetail>();
        record->m_nTaskId = i;
        // The group follows from the id, so the look-up by group can compute it again as id % 7:
        // task 100 lies in group 2. Both formulas must stay the same for every look-up to hit.
        record->m_nGroupID = i % 7;
        record->m_eStatus = TASK_STATUS_COMPLETED;
        record->m_eRunType = SCRIPT_RUN_CALLBACK;
        records.push_back(record);
        ids.push_back(i);
    }
    center->loadByTasks(records, {});
    center->stopFlushing();
    // The fixed seed repeats the same shuffle in every run, which keeps the figures comparable.
    std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
    size_t next = 0;
    for (auto _ : state) {
        const int64_t id = ids[next];
        // Wraps to the start after the last id, so the walk visits every task once before it
        // repeats any. The comparison spares the timed loop a division.
        next = next + 1 == ids.size() ? 0 : next + 1;
        // The flag is a template argument, so the choice is settled at compile time and adds no
        // branch to the look-up.
        if (kByGroup)
            benchmark::DoNotOptimize(center->getTaskById(id % 7, id));
        else
            benchmark::DoNotOptimize(center->getTaskById(id));
    }
    unlink(center->getTasks());
    net::RPCEngine::instance()->runUntilIdle();
}

void BM_GetTaskByIdBeside(benchmark::State& state) { getTaskByIdBeside<false>(state); }
BENCHMARK(BM_GetTaskByIdBeside)->Arg(100)->Arg(10000);

void BM_GetTaskByGroupAndIdBeside(benchmark::State& state) { getTaskByIdBeside<true>(state); }
BENCHMARK(BM_GetTaskByGroupAndIdBeside)->Arg(100)->Arg(10000);

// A pushed order reaching its task: `tasks` tasks of the account follow an order each, the
// account's store holds `deals` deals of other orders; one push of the first task's order
// and the strand's work after it (every task's subscription hears it, one finds its order and
// recounts its deals).
void BM_PushReachesItsTask(benchmark::State& state) {
    DealcorePtr core = Dealcore::instance();
    // Only fills in what is absent, so a gateway or calculator that is already set stays. What is
    // set here remains in place after the benchmark.
    if (!core->getPrimitive()) core->setPrimitive(boost::make_shared<IPrimitive>());
    if (!core->getCalculator()) core->setCalculator(boost::make_shared<Calculator>());
    DataCenterPtr dc = core->getDataCenter();
    CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    store->setAccountInfo(benchAccount("B3"));
    const CAccountInfoPtr account = store->getAccountInfo();
    const std::string key = genAccountKey(account);
    dc->addAccount(key, store);
    store->setInitialized(true);
    for (int i = 0; i < state.range(1); ++i) {
        CDealDetailPtr deal = boost::make_shared<CDealDetail>();
        deal->m_accountInfo = account;
        deal->m_strExchangeID = "SH";
        deal->m_strInstrumentID = "600000";
        deal->m_strTradeID = "T" + std::to_string(i);
        // Spreads the deals over 500 order ids, D0 to D499: 2 deals an order at 1,000 and 20 at
        // 10,000. None equals the X1 of the pushed order, so its task has to find that no deal is
        // its own.
        deal->m_strOrderSysID = "D" + std::to_string(i % 500);
        deal->m_nVolume = 100;
        deal->m_dTradeAmount = 1000.0;
        store->updateData(deal);
    }
    std::vector<TaskImpPtr> tasks;
    COrderInfoPtr first;
    for (int t = 1; t <= state.range(0); ++t) {
        CTaskDetailPtr record = boost::make_shared<CTaskDetail>();
        record->m_nTaskId = t;
        record->m_eStatus = TASK_STATUS_RUNNING;
        record->m_zwTag = benchTag(t, 0);
        tasks.push_back(boost::make_shared<TaskImp>(net::RPCEngine::instance()->getDisPatcherStrand(), record));
        COrderInfoPtr order = benchOrder(t, 0, account);
        order->m_eOperationType = OPT_OPEN_LONG;
        order->m_zwTag->m_eTradePlatform = TRADE_PLATFORM_SCRIPT;  // keeps its own session tag
        // All these orders have request id 0, so the session tag, besides the task id, sets them
        // apart: S1 belongs to the first task alone.
        order->m_zwTag->m_strSessionTag = "S" + std::to_string(t);
        tasks.back()->order_async(order, TaskImp::ResultCallback());
        if (!first) first = order;
    }
    COrderDetailPtr detail = boost::make_shared<COrderDetail>();
    detail->m_accountInfo = account;
    detail->m_nFrontID = 1;
    detail->m_nSessionID = 1;
    detail->m_strOrderRef = "P1";
    detail->m_strOrderSysID = "X1";
    detail->m_strExchangeID = "SH";
    detail->m_strInstrumentID = "600000";
    // Copied only after order_async has run, so any change it made to the tag is in the copy. The
    // detail then has a tag object of its own, apart from the order's. The cast is needed because
    // copy() returns a pointer to a more general type.
    detail->m_orderTag = boost::dynamic_pointer_cast<CZwOrderTag>(first->m_zwTag->copy());
    detail->m_nOrderStatus = ENTRUST_STATUS_REPORTED;
    detail->m_nVolumeTraded = 0;
    for (auto _ : state) {
        // The same detail is pushed in every round. The tasks do their part on the strand, so the
        // drain that follows belongs inside the timing.
        store->updateData(detail);
        net::RPCEngine::instance()->runUntilIdle();
    }
    tasks.clear();
    dc->removeAccount(key);
    store->clear();
    net::RPCEngine::instance()->runUntilIdle();
}
// The first number of each pair is the count of tasks, range(0), and the second the count of
// deals, range(1). The four pairs vary each while the other stays fixed, which shows which of them
// the cost follows.
BENCHMARK(BM_PushReachesItsTask)
    ->Args({10, 1000})
    ->Args({10, 10000})
    ->Args({1000, 1000})
    ->Args({1000, 10000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
