// The time-interval trade: its slice step (quote and price checks, the wait-band choice and
// the band look-up) held at a price outside the bands; one whole slice cycle (the step sends,
// the fill's push closes the slice, a wait of 0 s lets the next step through); and the slice
// completion check of an order push on a trade of 10 and 1,000 orders, which keeps the dealt
// total without walking the orders. Each with the standard log's info lines written and off.
#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "BenchLog.h"
#include "BenchTick.h"
#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/scriptbridge/LuaTaskLogic.h"
#include "Dealcore/base/task/BaseTask.h"
#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/trade/CTimeIntervalAlgorithmTrade.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CStockInfo.h"
#include "recstore/records/CTaskDetail.h"
#include "recstore/records/CZwOrderTag.h"
#include "wirelay/RPCEngine.h"

namespace {

using namespace zavodurez;

const char kPlan[] = "6077=9.5-10.5\x01" "6081=100-500\x01" "6086=0.5-1.5\x01" "6088=0\x01" "6089=0\x01" "6090=0";

// A gateway that takes every order and answers none, keeping the last one; quotes are handed
// in by the benchmark. One thread.
class SilentGateway : public IPrimitive {
public:
    void order(boost::shared_ptr<CAccountInfo>, IDataPtr request, const PrimitiveCallback&, bool, bool) override {
        m_last = boost::dynamic_pointer_cast<COrderInfo>(request);
    }
    COrderInfoPtr m_last;
};

CPriceDataPtr quoteAt(const std::string& code, double last) {
    CPriceDataPtr q = boost::make_shared<CPriceData>();
    q->m_strExchangeID = "SH";
    q->m_strInstrumentID = code;
    q->m_dLastPrice = last;
    q->m_dAskPrice1 = last;
    q->m_dBidPrice1 = last - 0.01;
    q->m_strUpdateTime = "09:30:00";
    return q;
}

COrderInfoPtr orderOf(const CAccountInfoPtr& account, int request, int volume, int dealt, bool live) {
    COrderInfoPtr order = boost::make_shared<COrderInfo>();
    order->m_accountInfo = account;
    order->m_zwTag = boost::make_shared<CZwOrderTag>();
    order->m_zwTag->m_nTaskId = 1;
    order->m_zwTag->m_nRequestID = request;
    order->m_nOrderNum = volume;
    order->m_nBusinessNum = dealt;
    order->m_dCompleteTime = live ? 0.0 : 1.0;
    order->m_nErrorID = ORDER_ERROR_NONE;
    return order;
}

// A running task whose trade has `ended` filled orders of 100 and one slice of 300 out (the
// last order, restored as the slice out); the gateway swapped for the silent one.
struct SlicedTask {
    DealcorePtr core = Dealcore::instance();
    IPrimitivePtr before = core->getPrimitive();
    boost::shared_ptr<SilentGateway> gateway = boost::make_shared<SilentGateway>();
    boost::shared_ptr<benchtick::BenchStore> store;
    TaskImpPtr task;
    boost::shared_ptr<CTimeIntervalAlgorithmTrade> trade;
    COrderInfoPtr slice;

    SlicedTask(int ended, double fixPrice) {
        core->setPrimitive(gateway);
        benchtick::StoreShape shape;
        shape.accountId = "slice-bench";
        shape.positions = 10;
        shape.instruments = 10;
        store = benchtick::filledStore(shape);
        const CAccountInfoPtr account = store->getAccountInfo();
        core->getDataCenter()->addAccount(account->getKey(), store);
        TaskStrandPtr strand = net::RPCEngine::instance()->getDisPatcherStrand();
        CTaskDetailPtr record = boost::make_shared<CTaskDetail>();
        record->m_nTaskId = 1;
        record->m_eStatus = TASK_STATUS_RUNNING;
        record->m_eRunType = SCRIPT_RUN_CALLBACK;
        for (int i = 0; i < ended; ++i) record->m_orders.push_back(orderOf(account, i + 1, 100, 100, false));
        if (ended > 0) {
            slice = orderOf(account, ended + 1, 300, 0, true);
            record->m_orders.push_back(slice);
        }
        task = boost::make_shared<TaskImp>(strand, record);
        boost::shared_ptr<LuaCallbackTaskLogic> logic = boost::make_shared<LuaCallbackTaskLogic>(strand, record);
        trade = boost::make_shared<CTimeIntervalAlgorithmTrade>();
        logic->setTrade(trade);
        task->setTaskLogic(logic);
        logic->setTaskImp(task);
        trade->setTaskImp(task);
        CCodeOrderParamPtr param = boost::make_shared<CCodeOrderParam>();
        param->m_account = account;
        param->m_stock = boost::make_shared<CStockInfo>();
        param->m_stock->m_strExchangeID = "SH";
        param->m_stock->m_strInstrumentID = benchtick::codeOf(1);
        param->m_eOperationType = OPT_BUY;
        param->m_nNum = 1000000000;
        param->m_ePriceType = PRICE_TYPE_FIX;
        param->m_dFixPrice = fixPrice;
        param->m_strAlgoParam = kPlan;
        trade->init(param);
        net::RPCEngine::instance()->runUntilIdle();
    }
    ~SlicedTask() {
        setTaskStatus(*task->getTaskDetail(), TASK_STATUS_STOPPED);
        task->complete();
        net::RPCEngine::instance()->runUntilIdle();
        core->getDataCenter()->removeAccount(store->getAccountInfo()->getKey());
        core->setPrimitive(before);
    }
};

// Held after the wait band at the volume bands: a fixed price of 11 lies in none.
void sliceStepHeld(benchmark::State& state) {
    SlicedTask sliced(0, 11.0);
    sliced.trade->onPriceData(quoteAt(benchtick::codeOf(1), 10.9));
    for (auto _ : state) sliced.trade->onTimer();
    if (sliced.trade->orderTimes() != 0) state.SkipWithError("a slice went out");
}

// One slice sent, filled and followed: the step, the push that closes it, the 0 s wait.
void sliceCycle(benchmark::State& state) {
    SlicedTask sliced(0, 10.0);
    sliced.trade->onPriceData(quoteAt(benchtick::codeOf(1), 10.0));
    for (auto _ : state) {
        const COrderInfoPtr sent = sliced.gateway->m_last;
        if (!sent) {
            state.SkipWithError("no slice out");
            break;
        }
        sliced.gateway->m_last.reset();
        COrderInfoPtr filled = boost::static_pointer_cast<COrderInfo>(sent->copy());
        filled->m_nBusinessNum = filled->m_nOrderNum;
        filled->m_dCompleteTime = 1.0;
        sliced.trade->onOrderInfo(filled);
        net::RPCEngine::instance()->runUntilIdle();
    }
    state.counters["orders"] = static_cast<double>(sliced.trade->orderTimes());
}

// A push of the slice out, part dealt, that does not complete it: the check of every push.
void completionCheck(benchmark::State& state) {
    SlicedTask sliced(static_cast<int>(state.range(0)), 10.0);
    COrderInfoPtr push = boost::static_pointer_cast<COrderInfo>(sliced.slice->copy());
    int dealt = 0;
    for (auto _ : state) {
        dealt = dealt == 100 ? 200 : 100;
        push->m_nBusinessNum = dealt;
        sliced.trade->onOrderInfo(push);
    }
    if (!sliced.trade->sliceOut()) state.SkipWithError("the slice closed");
    state.counters["orders"] = static_cast<double>(state.range(0) + 1);
}

void BM_TimeIntervalSliceStepHeld(benchmark::State& state) { sliceStepHeld(state); }
BENCHMARK(BM_TimeIntervalSliceStepHeld);
void BM_TimeIntervalSliceStepHeldWithInfoOff(benchmark::State& state) { benchtick::withInfoOff<sliceStepHeld>(state); }
BENCHMARK(BM_TimeIntervalSliceStepHeldWithInfoOff);
// Fixed rounds: every slice adds an order to the task and to the trade.
void BM_TimeIntervalSliceCycle(benchmark::State& state) { sliceCycle(state); }
BENCHMARK(BM_TimeIntervalSliceCycle)->Iterations(2000);
void BM_TimeIntervalSliceCycleWithInfoOff(benchmark::State& state) { benchtick::withInfoOff<sliceCycle>(state); }
BENCHMARK(BM_TimeIntervalSliceCycleWithInfoOff)->Iterations(2000);
void BM_TimeIntervalCompletionCheck(benchmark::State& state) { completionCheck(state); }
BENCHMARK(BM_TimeIntervalCompletionCheck)->Arg(10)->Arg(1000);
void BM_TimeIntervalCompletionCheckWithInfoOff(benchmark::State& state) {
    benchtick::withInfoOff<completionCheck>(state);
}
BENCHMARK(BM_TimeIntervalCompletionCheckWithInfoOff)->Arg(10)->Arg(1000);

}  // namespace
