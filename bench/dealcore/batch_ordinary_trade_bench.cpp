// Basket ordinary trade: the one placing cycle of a 100- and a 1,000-instrument basket that a
// quote releases from its basket trigger (every entry decided and ordered through its task),
// with the standard log's info lines written and off. Linear at most in the instruments.
#include <string>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "BenchLog.h"
#include "BenchQuotes.h"
#include "BenchTick.h"
#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/scriptbridge/LuaTaskLogic.h"
#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/trade/CBatchOrdinaryTrade.h"
#include "recstore/records/CTaskDetail.h"
#include "wirelay/RPCEngine.h"

namespace {

using namespace zavodurez;

const double kTrigger = 10.0;

using benchquote::KeyedQuoteGateway;
using benchquote::quoteOf;

// A sale of 100 of each held instrument once its last price has risen to the trigger.
CCodeOrderParamListPtr basketOf(const CAccountInfoPtr& account, int instruments) {
    CCodeOrderParamListPtr list = boost::make_shared<CCodeOrderParamList>();
    for (int i = 0; i < instruments; ++i) {
        CCodeOrderParamPtr p = benchquote::paramOf(account, benchtick::codeOf(i), OPT_SELL);
        p->m_eOrderType = ORDER_TYPE_ORDINARY;
        p->m_eMITType = TRIGGER_UP;
        p->m_dMITPrice = kTrigger;
        list->m_params.push_back(p);
    }
    return list;
}

// A running basket task whose first instrument (first in key order) holds the basket below
// its trigger; every other instrument is at it.
struct HeldBasket {
    TaskImpPtr task;
    boost::shared_ptr<CBatchOrdinaryTrade> trade;

    HeldBasket(KeyedQuoteGateway& gateway, const CAccountInfoPtr& account, int instruments, int taskId) {
        for (int i = 0; i < instruments; ++i) gateway.setQuote(quoteOf(benchtick::codeOf(i), i == 0 ? 9.0 : kTrigger));
        TaskStrandPtr strand = net::RPCEngine::instance()->getDisPatcherStrand();
        CTaskDetailPtr record = boost::make_shared<CTaskDetail>();
        record->m_nTaskId = taskId;
        record->m_eStatus = TASK_STATUS_RUNNING;
        record->m_eRunType = SCRIPT_RUN_CALLBACK;
        task = boost::make_shared<TaskImp>(strand, record);
        boost::shared_ptr<LuaCallbackTaskLogic> logic = boost::make_shared<LuaCallbackTaskLogic>(strand, record);
        trade = boost::make_shared<CBatchOrdinaryTrade>();
        logic->setTrade(trade);
        task->setTaskLogic(logic);
        logic->setTaskImp(task);
        trade->setTaskImp(task);
        trade->init(basketOf(account, instruments));
        net::RPCEngine::instance()->runUntilIdle();
    }
    ~HeldBasket() {
        setTaskStatus(*task->getTaskDetail(), TASK_STATUS_STOPPED);
        task->complete();
        net::RPCEngine::instance()->runUntilIdle();
    }
};

void basketCycle(benchmark::State& state) {
    const int instruments = static_cast<int>(state.range(0));
    DealcorePtr core = Dealcore::instance();
    IPrimitivePtr before = core->getPrimitive();
    boost::shared_ptr<KeyedQuoteGateway> gateway = boost::make_shared<KeyedQuoteGateway>();
    core->setPrimitive(gateway);
    benchtick::StoreShape shape;
    shape.accountId = "basket-bench";
    shape.positions = instruments;
    shape.instruments = instruments;
    boost::shared_ptr<benchtick::BenchStore> store = benchtick::filledStore(shape);
    core->getDataCenter()->addAccount(store->getAccountInfo()->getKey(), store);
    const CPriceDataPtr release = quoteOf(benchtick::codeOf(0), kTrigger);
    int taskId = 800000;
    int placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            HeldBasket basket(*gateway, store->getAccountInfo(), instruments, taskId++);
            const int ordersBefore = gateway->orders();
            state.ResumeTiming();
            gateway->deliver(release);
            net::RPCEngine::instance()->runUntilIdle();
            state.PauseTiming();
            placed = gateway->orders() - ordersBefore;
            if (!basket.trade->isOrdered()) state.SkipWithError("the basket was not released");
        }
        state.ResumeTiming();
    }
    state.counters["orders"] = placed;
    core->getDataCenter()->removeAccount(store->getAccountInfo()->getKey());
    core->setPrimitive(before);
}

void BM_BasketOrdinaryCycle(benchmark::State& state) { basketCycle(state); }
BENCHMARK(BM_BasketOrdinaryCycle)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
void BM_BasketOrdinaryCycleWithInfoOff(benchmark::State& state) { benchtick::withInfoOff<basketCycle>(state); }
BENCHMARK(BM_BasketOrdinaryCycleWithInfoOff)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
