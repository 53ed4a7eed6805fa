// One batched price tick of an account store: 10 changed quotes applied to a started store of
// N positions over 100 instruments, for N = 100, 1,000 and 10,000.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/AccountData.h"
#include "Dealcore/base/data/IPrimitive.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"

namespace {

using namespace zavodurez;

const int INSTRUMENTS = 100;
const int CHANGED_QUOTES = 10;

// Queues quotes through the subscription callback, as the gateway would.
class TickStore : public CAccountData {
public:
    TickStore() : CAccountData(3000) {}
    using CAccountData::updatePrice;
};

std::string codeOf(int instrument) { return std::to_string(600000 + instrument); }

boost::shared_ptr<TickStore> startedStore(int positions) {
    DealcorePtr core = Dealcore::instance();
    if (!core->getPrimitive()) core->setPrimitive(boost::make_shared<IPrimitive>());
    if (!core->getCalculator()) core->setCalculator(boost::make_shared<Calculator>());
    boost::shared_ptr<TickStore> store = boost::make_shared<TickStore>();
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
        position->m_strInstrumentID = codeOf(i % INSTRUMENTS);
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
    boost::shared_ptr<TickStore> store = startedStore(static_cast<int>(state.range(0)));
    double last = 10.0;
    for (auto _ : state) {
        state.PauseTiming();
        last += 0.01;
        for (int i = 0; i < CHANGED_QUOTES; ++i) {
            CPriceDataPtr quote = boost::make_shared<CPriceData>();
            quote->m_strExchangeID = "SH";
            quote->m_strInstrumentID = codeOf(i * (INSTRUMENTS / CHANGED_QUOTES));
            quote->m_dLastPrice = last;
            store->updatePrice(IDataPtr(quote));
        }
        state.ResumeTiming();
        store->updatePrice();
    }
    store->clear();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BatchedPriceTick)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

}  // namespace
