// Account store update path: records per second of updateData with two subscribers against a
// bare map insert of the same records under keys made beforehand (time and CPU per record of
// both), and the cost of one cached push batch of 100 records.
#include <time.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"

namespace {

using namespace zavodurez;

// Measures what the account store adds to a record update, once against a plain nested map and
// once for a batch that is cached and flushed. Both benchmarks create a store that is registered
// in the data center under its account key, feed it orders prepared before the loop, and take it
// out again with unregister. The registration lives in the process-wide Dealcore singleton, so
// leaving out that last step would carry a store over into later benchmarks. Callbacks only count
// what arrives, to keep the subscribers' own work small.
CAccountInfoPtr benchAccount(const std::string& id) {
    CAccountInfoPtr info = boost::make_shared<CAccountInfo>();
    info->m_nBrokerType = 2;
    info->m_nPlatformId = 10001;
    info->m_strBrokerId = "8888";
    info->m_nAccountType = 0;
    info->m_strAccountId = id;
    return info;
}

// Orders differ only in their reference and system number; account, session and instrument are the
// same for all. The loops pass these same objects in again on each iteration, so making records is
// never part of the timing.
std::vector<IDataPtr> benchOrders(const CAccountInfoPtr& account, int count) {
    std::vector<IDataPtr> orders;
    orders.reserve(count);
    for (int i = 0; i < count; ++i) {
        COrderDetailPtr order = boost::make_shared<COrderDetail>();
        order->m_accountInfo = account;
        order->m_nFrontID = 1;
        order->m_nSessionID = 1;
        order->m_strOrderRef = std::to_string(i);
        order->m_strOrderSysID = "S" + std::to_string(i);
        order->m_strExchangeID = "SH";
        order->m_strInstrumentID = "600000";
        orders.push_back(order);
    }
    return orders;
}

// A registered, started store of a stock account, with the gateway and calculator installed.
CAccountDataPtr registeredStore(const std::string& id) {
    DealcorePtr core = Dealcore::instance();
    if (!core->getPrimitive()) core->setPrimitive(boost::make_shared<IPrimitive>());
    if (!core->getCalculator()) core->setCalculator(boost::make_shared<Calculator>());
    CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    // The account record has to be set first, since the registration key on the next line is read
    // from it.
    store->setAccountInfo(benchAccount(id));
    core->getDataCenter()->addAccount(store->getAccountInfo()->getKey(), store);
    store->setInitialized(true);
    return store;
}

void unregister(const CAccountDataPtr& store) {
    // The key comes from the store's own account record, so it is read before the store is
    // cleared.
    Dealcore::instance()->getDataCenter()->removeAccount(store->getAccountInfo()->getKey());
    store->clear();
}

// This thread's CPU time in seconds: the store's part and the map's part of one iteration apart.
double threadCpuSeconds() {
    // Zeroed first, so a failed clock call yields 0 instead of an indeterminate value.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_UpdateOrdersWithTwoSubscribers(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CAccountDataPtr store = registeredStore("bench-update");
    const std::vector<IDataPtr> orders = benchOrders(store->getAccountInfo(), count);
    // Both callbacks hold a reference to this counter. It is declared before the subscription
    // handles, so it is destroyed after them.
    int64_t seen = 0;
    SubRequestPtr typeWide = store->subscribe(542, "", [&seen](const IDataPtr&) { ++seen; });
    // Names the key of the first order, so count must be at least 1; the registered sizes are 1000
    // and 10000.
    SubRequestPtr single = store->subscribe(542, orders[0]->getKey(), [&seen](const IDataPtr&) { ++seen; });

    // The baseline is the bare insert: its keys are made before the clock starts.
    std::vector<std::string> keys;
    keys.reserve(orders.size());
    // keys[i] belongs to orders[i]; the map loop below relies on the two vectors staying in step.
    for (const IDataPtr& order : orders) keys.push_back(order->getKey());

    double storeSeconds = 0, mapSeconds = 0, storeCpu = 0, mapCpu = 0;
    for (auto _ : state) {
        // The readings are nested: c0 and c1 enclose the store's wall clock span, and c1 also
        // opens the map's CPU span. t1 likewise ends one wall span and begins the other.
        const double c0 = threadCpuSeconds();
        auto t0 = std::chrono::steady_clock::now();
        for (const IDataPtr& order : orders) store->updateData(order);
        auto t1 = std::chrono::steady_clock::now();
        const double c1 = threadCpuSeconds();
        // Built anew in each iteration, so the assignments below insert and do not overwrite. It
        // is destroyed at the end of the iteration, after t2 and c2, so freeing it counts for
        // neither side.
        std::map<int, std::map<std::string, IDataPtr> > plain;
        std::map<std::string, IDataPtr>& typed = plain[542];
        for (size_t i = 0; i < orders.size(); ++i) typed[keys[i]] = orders[i];
        benchmark::DoNotOptimize(plain);
        auto t2 = std::chrono::steady_clock::now();
        const double c2 = threadCpuSeconds();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        storeSeconds += s;
        mapSeconds += std::chrono::duration<double>(t2 - t1).count();
        storeCpu += c1 - c0;
        mapCpu += c2 - c1;
        // Only the store's part is reported as the iteration's time, which takes effect through
        // UseManualTime at the registration. The map's part shows up in the counters alone.
        state.SetIterationTime(s);
    }
    benchmark::DoNotOptimize(seen);
    state.SetItemsProcessed(state.iterations() * count);
    const double records = static_cast<double>(state.iterations()) * count;
    // A ratio of total wall times: 0.006 s in the store against 0.002 s in the map gives 3. The
    // guard yields 0 when the map's total is 0.
    state.counters["store_vs_map"] = mapSeconds > 0 ? storeSeconds / mapSeconds : 0;
    // CPU per record of each side, and their ratio.
    state.counters["store_cpu_ns"] = records > 0 ? storeCpu * 1e9 / records : 0;
    // Seconds to nanoseconds per record: 0.5 s of CPU over 1,000,000 records gives 500.
    state.counters["map_cpu_ns"] = records > 0 ? mapCpu * 1e9 / records : 0;
    state.counters["store_vs_map_cpu"] = mapCpu > 0 ? storeCpu / mapCpu : 0;
    unregister(store);
}
BENCHMARK(BM_UpdateOrdersWithTwoSubscribers)->Arg(1000)->Arg(10000)->UseManualTime();

void BM_PushBatchOf100(benchmark::State& state) {
    CAccountDataPtr store = registeredStore("bench-batch");
    const std::vector<IDataPtr> orders = benchOrders(store->getAccountInfo(), 100);
    size_t received = 0;
    // The scoped connection disconnects when it goes out of scope, and being declared after
    // received it goes first. The signal belongs to the shared data center, so a plain connection
    // would leave a callback pointing at a dead local.
    boost::signals2::scoped_connection host = Dealcore::instance()->getDataCenter()->sigUpdateDatas.connect(
        [&received](boost::shared_ptr<CAccountInfo>, std::vector<IDataPtr> batch) { received += batch.size(); });
    for (auto _ : state) {
        // Held from the start of caching to the flush, so no other thread that takes this lock can
        // come between the updates of a batch.
        CAccountData::Lock lock(store);
        store->startCacheDatas();
        for (const IDataPtr& order : orders) store->updateData(order);
        // Closes the batch opened by startCacheDatas; each iteration therefore opens and flushes
        // its own batch of 100.
        store->flushDatas();
    }
    benchmark::DoNotOptimize(received);
    state.SetItemsProcessed(state.iterations() * 100);
    unregister(store);
}
BENCHMARK(BM_PushBatchOf100);

}  // namespace

// Defines main for the benchmark program. Another main in a file linked into the same program
// would be a duplicate definition.
BENCHMARK_MAIN();
