// Trade decisions: one algorithmic step and one ordinary decision with its volume plan on a
// store of 1,000 and 100,000 positions (the traded instrument's own holdings the same), and a
// quote reaching 1 and 100 ordinary-trade tasks waiting on its instrument beside 0 and 100
// tasks waiting on another one. Each with the standard log's info lines written and off.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <log4cxx/logger.h>

#include "BenchLog.h"
#include "BenchTick.h"
#include "TradeBench.h"
#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/scriptbridge/LuaTaskLogic.h"
#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "Dealcore/base/task/trade/CTrade.h"
#include "recstore/records/CStockInfo.h"
#include "recstore/records/CTaskDetail.h"
#include "toolbox/LogCenter.h"
#include "wirelay/RPCEngine.h"

namespace {

using namespace zavodurez;

using benchtick::paramOf;
using benchtick::quoteOf;

// A registered store of `positions` holdings, one per instrument.
boost::shared_ptr<benchtick::BenchStore> registeredStore(int positions) {
    benchtick::StoreShape shape;
    // Positions and instruments get the same number, so each instrument has one holding whatever
    // the size; only the store around it grows between runs.
    shape.accountId = "trade-bench";
    shape.positions = positions;
    shape.instruments = positions;
    boost::shared_ptr<benchtick::BenchStore> store = benchtick::filledStore(shape);
    // The store is filed under its account key. Each benchmark here uses the same account id, so
    // it must remove the store under that key when it ends, before the next one registers its own.
    Dealcore::instance()->getDataCenter()->addAccount(store->getAccountInfo()->getKey(), store);
    return store;
}

// The decisions without a task: everything but the send (which needs the task's road).
void algorithmDecision(benchmark::State& state) {
    boost::shared_ptr<benchtick::BenchStore> store = registeredStore(static_cast<int>(state.range(0)));
    const CCodeOrderParamPtr param = paramOf(store->getAccountInfo(), benchtick::codeOf(7), OPT_SELL);
    const CPriceDataPtr quote = quoteOf(benchtick::codeOf(7), 10.0);
    // Empty and const, so each round decides as if no order had gone out before.
    const OrderMap orders;
    const boost::shared_ptr<TaskImp> noTask;
    for (auto _ : state) {
        // Both results are made anew in each round: with next back at -1, a TRADE_NEXT_SENT left
        // by an earlier round cannot pass the check below.
        int next = -1;
        COrderInfoPtr sent;
        benchmark::DoNotOptimize(
            CCommonTradeFunc::algorithmTrade(*param, orders, quote, noTask, TradeOrderCallback(), next, sent));
        // A decision that stops early would be quicker and give a misleading time, so any outcome
        // but a decided order marks the run as failed.
        if (next != TRADE_NEXT_SENT) state.SkipWithError("no order decided");
    }
    Dealcore::instance()->getDataCenter()->removeAccount(store->getAccountInfo()->getKey());
}

void ordinaryDecision(benchmark::State& state) {
    boost::shared_ptr<benchtick::BenchStore> store = registeredStore(static_cast<int>(state.range(0)));
    const CCodeOrderParamPtr param = paramOf(store->getAccountInfo(), benchtick::codeOf(7), OPT_SELL);
    const CPriceDataPtr quote = quoteOf(benchtick::codeOf(7), 10.0);
    const boost::shared_ptr<TaskImp> noTask;
    for (auto _ : state) {
        // A fresh map per round keeps orders of earlier rounds out of the decision; making and
        // freeing it is part of the measured time.
        OrderMap placed;
        benchmark::DoNotOptimize(CCommonTradeFunc::ordinaryTrade(*param, quote, noTask, TradeOrderCallback(), placed));
    }
    Dealcore::instance()->getDataCenter()->removeAccount(store->getAccountInfo()->getKey());
}

// Tasks whose ordinary trade waits for an upward trigger no quote reaches.
struct WaitingTasks {
    // Both lists are filled together by add(), so trades[i] is the trade of tasks[i].
    std::vector<TaskImpPtr> tasks;
    std::vector<boost::shared_ptr<COrdinaryTrade> > trades;

    void add(const CAccountInfoPtr& account, const std::string& code, int taskId) {
        TaskStrandPtr strand = net::RPCEngine::instance()->getDisPatcherStrand();
        CTaskDetailPtr record = boost::make_shared<CTaskDetail>();
        record->m_nTaskId = taskId;
        record->m_eStatus = TASK_STATUS_RUNNING;
        record->m_eRunType = SCRIPT_RUN_CALLBACK;
        TaskImpPtr task = boost::make_shared<TaskImp>(strand, record);
        boost::shared_ptr<LuaCallbackTaskLogic> logic = boost::make_shared<LuaCallbackTaskLogic>(strand, record);
        boost::shared_ptr<COrdinaryTrade> trade = boost::make_shared<COrdinaryTrade>();
        // Task, logic and trade are linked in both directions before init() is called below, so
        // the trade already has its task when it gets its parameter.
        logic->setTrade(trade);
        task->setTaskLogic(logic);
        logic->setTaskImp(task);
        trade->setTaskImp(task);
        CCodeOrderParamPtr param = paramOf(account, code, OPT_BUY);
        param->m_eTriggerType = TRIGGER_UP;
        // The quotes delivered here are at 10.0, far below 1e6, so the trigger is not met and the
        // same tasks are still waiting in the next round.
        param->m_dTriggerPrice = 1e6;
        trade->init(param);
        tasks.push_back(task);
        trades.push_back(trade);
    }
    ~WaitingTasks() {
        for (const TaskImpPtr& task : tasks) {
            // Each task is marked stopped before complete() is called. The engine then runs until
            // idle while both lists still hold their objects, since members are destroyed only
            // after this body.
            setTaskStatus(*task->getTaskDetail(), TASK_STATUS_STOPPED);
            task->complete();
        }
        net::RPCEngine::instance()->runUntilIdle();
    }
};

void quoteToWaitingTrades(benchmark::State& state) {
    DealcorePtr core = Dealcore::instance();
    // Kept so that the gateway in place before the run can be put back at the end.
    IPrimitivePtr before = core->getPrimitive();
    boost::shared_ptr<benchtick::QuoteGateway> gateway = boost::make_shared<benchtick::QuoteGateway>();
    core->setPrimitive(gateway);
    boost::shared_ptr<benchtick::BenchStore> store = registeredStore(10);
    const CAccountInfoPtr account = store->getAccountInfo();
    {
        // The inner block makes the tasks end first: their destructor runs while the account is
        // still registered and the quote gateway still in place.
        WaitingTasks waiting;
        // The number runs on through both loops, so no two tasks share an id: with 100 and 100,
        // 700000 to 700099 wait on the quoted instrument and 700100 to 700199 on the other.
        int id = 700000;
        for (int i = 0; i < state.range(0); ++i) waiting.add(account, benchtick::codeOf(1), id++);
        for (int i = 0; i < state.range(1); ++i) waiting.add(account, benchtick::codeOf(2), id++);
        // Work queued while the tasks were set up is finished here, outside the measured loop.
        net::RPCEngine::instance()->runUntilIdle();
        const CPriceDataPtr quote = quoteOf(benchtick::codeOf(1), 10.0);
        for (auto _ : state) {
            gateway->deliver(quote);
            // Running the engine until idle inside the loop charges work queued by a delivery to
            // its own round instead of letting it pile up.
            net::RPCEngine::instance()->runUntilIdle();
        }
        // Counts only the tasks on the quoted instrument: the pair 100 and 100 reports 100, not
        // 200.
        state.counters["tasks"] = static_cast<double>(state.range(0));
    }
    core->getDataCenter()->removeAccount(account->getKey());
    core->setPrimitive(before);
}

void BM_AlgorithmDecision(benchmark::State& state) { algorithmDecision(state); }
BENCHMARK(BM_AlgorithmDecision)->Arg(1000)->Arg(100000);
void BM_AlgorithmDecisionWithInfoOff(benchmark::State& state) { benchtick::withInfoOff<algorithmDecision>(state); }
BENCHMARK(BM_AlgorithmDecisionWithInfoOff)->Arg(1000)->Arg(100000);
void BM_OrdinaryDecision(benchmark::State& state) { ordinaryDecision(state); }
BENCHMARK(BM_OrdinaryDecision)->Arg(1000)->Arg(100000);
void BM_OrdinaryDecisionWithInfoOff(benchmark::State& state) { benchtick::withInfoOff<ordinaryDecision>(state); }
BENCHMARK(BM_OrdinaryDecisionWithInfoOff)->Arg(1000)->Arg(100000);
// (tasks waiting on the quote's instrument, tasks waiting on another)
void BM_QuoteToWaitingOrdinaryTrades(benchmark::State& state) { quoteToWaitingTrades(state); }
// Comparing {1, 0} with {100, 0} shows the cost of more waiting trades, and {1, 0} with {1, 100}
// what tasks on another instrument add to a quote that is not theirs.
BENCHMARK(BM_QuoteToWaitingOrdinaryTrades)->Args({1, 0})->Args({100, 0})->Args({1, 100})->Args({100, 100});
void BM_QuoteToWaitingOrdinaryTradesWithInfoOff(benchmark::State& state) { benchtick::withInfoOff<quoteToWaitingTrades>(state); }
BENCHMARK(BM_QuoteToWaitingOrdinaryTradesWithInfoOff)->Args({1, 0})->Args({100, 0})->Args({1, 100})->Args({100, 100});

}  // namespace
