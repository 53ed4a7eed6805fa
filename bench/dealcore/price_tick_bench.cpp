// One batched price tick of an account store: 10 changed quotes applied to a started store of
// N positions over 100 instruments, for N = 100, 1,000 and 10,000.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "BenchTick.h"

namespace {

using namespace zavodurez;

using namespace benchtick;

// Times updatePrice on a store whose positions are spread evenly over this many instruments.
// startedStore fills and starts the store once, then each iteration queues new quotes with the
// clock stopped and times only their application.
const int INSTRUMENTS = 100;

boost::shared_ptr<BenchStore> startedStore(int positions) {
    DealcorePtr core = Dealcore::instance();
    if (!core->getPrimitive()) core->setPrimitive(boost::make_shared<IPrimitive>());
    if (!core->getCalculator()) core->setCalculator(boost::make_shared<Calculator>());
    boost::shared_ptr<BenchStore> store = boost::make_shared<BenchStore>(3000);
    CAccountInfoPtr account = boost::make_shared<CAccountInfo>();
    account->m_nBrokerType = 2;
    account->m_nPlatformId = 10001;
    account->m_strBrokerId = "8888";
    account->m_strAccountId = "tick-bench";
    store->setAccountInfo(account);
    for (int i = 0; i < positions; ++i) {
        CPositionDetailPtr position = boost::make_shared<CPositionDetail>();
        position->m_accountInfo = account;
        position->m_strExchangeID = "SH";
        // Positions go round the instruments: 100 positions give one for each, 10,000 give 100 for
        // each. The cost of a quote can therefore grow with N while the number of instruments
        // stays fixed.
        position->m_strInstrumentID = codeOf(i % INSTRUMENTS);
        // Keeps positions of the same instrument distinct, as 0, 100 and 200 share a code.
        position->m_strTradeID = std::to_string(i);
        position->m_nVolume = 100;
        position->m_nDirection = '0';
        position->m_nHedgeFlag = '1';
        store->setData(position);
    }
    store->setInitialized(true);
    return store;
}

void BM_BatchedPriceTick(benchmark::State& state) {
    boost::shared_ptr<BenchStore> store = startedStore(static_cast<int>(state.range(0)));
    double last = 10.0;
    for (auto _ : state) {
        state.PauseTiming();
        // The price moves on every pass (10.01, 10.02 and so on), so the queued quotes differ from
        // those of the pass before.
        last += 0.01;
        queueChangedQuotes(*store, INSTRUMENTS / CHANGED_QUOTES, last);
        state.ResumeTiming();
        store->updatePrice();
    }
    store->clear();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BatchedPriceTick)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

}  // namespace
