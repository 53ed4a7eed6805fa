// Price-triggered trades: one order cycle of a 100- and a 1,000-instrument basket (the cycle the
// basket's touch starts, one order per instrument, with the task-record publications it makes),
// and the strand's load of 100 waiting single-instrument tasks hearing 100 and 1,000 quotes
// (the cycles run per task and quote, the time per quote). Each with the standard log's info
// lines written and off.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "BenchLog.h"
#include "BenchQuotes.h"
#include "BenchTick.h"
#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/scriptbridge/LuaTaskLogic.h"
#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/trade/CAlgorithmTrade.h"
#include "Dealcore/base/task/trade/CBatchAlgorithmTrade.h"
#include "recstore/records/CCodeOrderParamList.h"
#include "recstore/records/CTaskDetail.h"
#include "recstore/records/CZwOrderTag.h"
#include "wirelay/RPCEngine.h"

namespace {

using namespace zavodurez;

using benchquote::quoteOf;

// A buy of 100 at the last price, one order of the whole target, no timer firing in a run.
CCodeOrderParamPtr buyOf(const CAccountInfoPtr& account, const std::string& code) {
    CCodeOrderParamPtr p = benchquote::paramOf(account, code, OPT_BUY);
    p->m_dOrderInterval = 3600.0;
    p->m_dCancelInterval = 3600.0;
    return p;
}

// A running callback task carrying the trade, as the task centre makes one.
TaskImpPtr taskOf(const CTradePtr& trade, int taskId) {
    TaskStrandPtr strand = net::RPCEngine::instance()->getDisPatcherStrand();
    CTaskDetailPtr record = boost::make_shared<CTaskDetail>();
    record->m_nTaskId = taskId;
    record->m_eStatus = TASK_STATUS_RUNNING;
    record->m_eRunType = SCRIPT_RUN_CALLBACK;
    record->m_zwTag = boost::make_shared<CZwOrderTag>();
    record->m_zwTag->m_nTaskId = taskId;
    record->m_zwTag->m_strDate = "20260302";
    record->m_zwTag->m_eTradePlatform = TRADE_PLATFORM_BUILTIN;
    record->m_zwTag->m_eOrderType = ORDER_TYPE_ALGORITHM;
    TaskImpPtr task = boost::make_shared<TaskImp>(strand, record);
    boost::shared_ptr<LuaCallbackTaskLogic> logic = boost::make_shared<LuaCallbackTaskLogic>(strand, record);
    logic->setTrade(trade);
    task->setTaskLogic(logic);
    logic->setTaskImp(task);
    trade->setTaskImp(task);
    return task;
}

void endTask(const TaskImpPtr& task) {
    setTaskStatus(*task->getTaskDetail(), TASK_STATUS_STOPPED);
    task->complete();
}

// The bench's gateway and a funded store of `instruments` instruments, taken away at the end.
struct TradeBench {
    explicit TradeBench(int instruments) {
        DealcorePtr core = Dealcore::instance();
        before = core->getPrimitive();
        gateway = boost::make_shared<benchquote::KeyedQuoteGateway>();
        core->setPrimitive(gateway);
        benchtick::StoreShape shape;
        shape.accountId = "trigger-bench";
        shape.instruments = instruments;
        store = benchtick::filledStore(shape);
        core->getDataCenter()->addAccount(store->getAccountInfo()->getKey(), store);
        published = core->getDataCenter()->subscribe("", CTaskDetail::TYPE_ID, "",
                                                      [this](const IDataPtr&) { ++publications; });
    }
    ~TradeBench() {
        published.reset();
        net::RPCEngine::instance()->runUntilIdle();
        DealcorePtr core = Dealcore::instance();
        core->getDataCenter()->removeAccount(store->getAccountInfo()->getKey());
        core->setPrimitive(before);
    }

    IPrimitivePtr before;
    boost::shared_ptr<benchquote::KeyedQuoteGateway> gateway;
    boost::shared_ptr<benchtick::BenchStore> store;
    SubRequestPtr published;
    int64_t publications = 0;
};

// A basket of `range(0)` instruments whose first waits for a touch at 10.00 upwards: the timed
// part is the touching quote and the cycle it starts, which orders every instrument.
void basketOrderCycle(benchmark::State& state) {
    const int legs = static_cast<int>(state.range(0));
    TradeBench bench(legs);
    const CAccountInfoPtr account = bench.store->getAccountInfo();
    for (int i = 0; i < legs; ++i) bench.gateway->setQuote(quoteOf(benchtick::codeOf(i), i == 0 ? 9.0 : 10.0));
    const CPriceDataPtr touch = quoteOf(benchtick::codeOf(0), 10.0);
    int taskId = 810000;
    int64_t publications = 0;
    size_t orders = 0;
    for (auto _ : state) {
        state.PauseTiming();
        boost::shared_ptr<CBatchAlgorithmTrade> trade = boost::make_shared<CBatchAlgorithmTrade>();
        TaskImpPtr task = taskOf(trade, taskId++);
        CCodeOrderParamListPtr list = boost::make_shared<CCodeOrderParamList>();
        for (int i = 0; i < legs; ++i) list->m_params.push_back(buyOf(account, benchtick::codeOf(i)));
        list->m_params[0]->m_eMITType = TRIGGER_UP;
        list->m_params[0]->m_dMITPrice = 10.0;
        trade->init(list);
        net::RPCEngine::instance()->runUntilIdle();
        const int64_t publishedBefore = bench.publications;
        state.ResumeTiming();

        bench.gateway->deliver(touch);
        net::RPCEngine::instance()->runUntilIdle();

        state.PauseTiming();
        publications += bench.publications - publishedBefore;
        orders += task->getOrders().size();
        endTask(task);
        net::RPCEngine::instance()->runUntilIdle();
        state.ResumeTiming();
    }
    if (orders != static_cast<size_t>(legs) * state.iterations()) state.SkipWithError("not every instrument ordered");
    state.counters["publications_per_cycle"] =
        static_cast<double>(publications) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * legs);
}

// 100 tasks waiting for an upward trigger no quote reaches, ten on each of ten instruments;
// `range(0)` quotes go round the instruments, then the strand runs what they started.
void quotesToWaitingTasks(benchmark::State& state) {
    const int kTasks = 100;
    const int kInstruments = 10;
    const int quotes = static_cast<int>(state.range(0));
    TradeBench bench(kInstruments);
    const CAccountInfoPtr account = bench.store->getAccountInfo();
    std::vector<TaskImpPtr> tasks;
    for (int i = 0; i < kTasks; ++i) {
        const std::string code = benchtick::codeOf(i % kInstruments);
        bench.gateway->setQuote(quoteOf(code, 10.0));
        boost::shared_ptr<CAlgorithmTrade> trade = boost::make_shared<CAlgorithmTrade>();
        tasks.push_back(taskOf(trade, 820000 + i));
        CCodeOrderParamPtr param = buyOf(account, code);
        param->m_eTriggerType = TRIGGER_UP;
        param->m_dTriggerPrice = 1e6;
        trade->init(param);
    }
    net::RPCEngine::instance()->runUntilIdle();
    std::vector<CPriceDataPtr> round;
    for (int i = 0; i < quotes; ++i) round.push_back(quoteOf(benchtick::codeOf(i % kInstruments), 10.0 + (i % 7) * 0.01));
    const int64_t publishedBefore = bench.publications;
    for (auto _ : state) {
        for (const CPriceDataPtr& quote : round) bench.gateway->deliver(quote);
        net::RPCEngine::instance()->runUntilIdle();
    }
    // Each waiting cycle reports its status once: one publication per cycle.
    const double heard = static_cast<double>(state.iterations()) * quotes * (kTasks / kInstruments);
    state.counters["cycles_per_task_quote"] = static_cast<double>(bench.publications - publishedBefore) / heard;
    state.SetItemsProcessed(state.iterations() * quotes);
    for (const TaskImpPtr& task : tasks) endTask(task);
}

void BM_BasketOrderCycle(benchmark::State& state) { basketOrderCycle(state); }
BENCHMARK(BM_BasketOrderCycle)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
void BM_BasketOrderCycleWithInfoOff(benchmark::State& state) { benchtick::withInfoOff<basketOrderCycle>(state); }
BENCHMARK(BM_BasketOrderCycleWithInfoOff)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
void BM_QuotesToWaitingPriceTriggeredTasks(benchmark::State& state) { quotesToWaitingTasks(state); }
BENCHMARK(BM_QuotesToWaitingPriceTriggeredTasks)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
void BM_QuotesToWaitingPriceTriggeredTasksWithInfoOff(benchmark::State& state) {
    benchtick::withInfoOff<quotesToWaitingTasks>(state);
}
BENCHMARK(BM_QuotesToWaitingPriceTriggeredTasksWithInfoOff)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
