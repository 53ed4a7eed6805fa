// The funds record's price road against the size of an account: a batched tick of 10 changed
// quotes and a single quote on stock, futures and credit stores of 1,000, 10,000 and 100,000
// positions (and, on credit stores, as many contracts), ten positions to an instrument, so a
// quote reaches the same holdings whatever the size; the full recomputation of a store whose
// kept sums are dropped. (An order and a deal update: calculator_bench.)
#include <string>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CMarginRateDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "recstore/records/CStkSubjects.h"
#include "BenchTick.h"

namespace {

using namespace zavodurez;
using namespace benchtick;

const int PER_INSTRUMENT = 10;

CalculatorPtr installed() {
    DealcorePtr core = Dealcore::instance();
    if (!core->getPrimitive()) core->setPrimitive(boost::make_shared<IPrimitive>());
    if (!core->getCalculator()) core->setCalculator(boost::make_shared<Calculator>());
    return core->getCalculator();
}

const char* marketOf(int broker) { return broker == BROKER_TYPE_FUTURE ? "SHFE" : "SH"; }

// `positions` positions of the kind, ten to an instrument (every third short), with one order
// and one deal per instrument; a credit store also holds a subject per instrument and as many
// contracts.
boost::shared_ptr<BenchStore> filledStore(int broker, int positions, int interval) {
    StoreShape shape;
    shape.broker = broker;
    shape.market = marketOf(broker);
    shape.accountId = "funds-bench";
    shape.positions = positions;
    shape.instruments = shape.records = positions / PER_INSTRUMENT;
    shape.interval = interval;
    shape.fee = [broker](CInstrumentFee& fee, int) {
        fee.m_instrumentDetail->m_nVolumeMultiple = broker == BROKER_TYPE_FUTURE ? 10 : 1;
        boost::shared_ptr<CMarginRateDetail> rate = boost::make_shared<CMarginRateDetail>();
        rate->m_dLongMarginRatioByMoney = rate->m_dShortMarginRatioByMoney = 0.1;
        rate->m_dLongMarginRatioByVolume = rate->m_dShortMarginRatioByVolume = 0.0;
        for (int h = 0; h < 3; ++h) fee.m_marginRates.push_back(rate);
    };
    shape.position = [](CPositionDetail& p, int i) {
        p.m_nDirection = i % 3 ? '0' : '1';
        p.m_bIsToday = false;
        p.m_dPreSettlementPrice = 10.0;
        p.m_dOpenCost = 1000.0;
        p.m_dMargin = 100.0;
    };
    return benchtick::filledStore(shape);
}

Calculator::PriceMap tickOf(const std::string& market, int instruments, double last) {
    Calculator::PriceMap batch;
    for (int i = 0; i < CHANGED_QUOTES; ++i) {
        CPriceDataPtr quote = boost::make_shared<CPriceData>();
        quote->m_strExchangeID = market;
        quote->m_strInstrumentID = codeOf(i * (instruments / CHANGED_QUOTES));
        quote->m_dLastPrice = last;
        batch[std::make_pair(market, quote->m_strInstrumentID)] = quote;
    }
    return batch;
}

// Arguments: broker type, positions. The batch goes to the calculator as the store's price
// timer hands it (a futures store's timer waits for its exchange to trade). A first pass before
// the timing reads the store's sums once.
void BM_TenQuoteTick(benchmark::State& state) {
    const int broker = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    boost::shared_ptr<BenchStore> store = filledStore(broker, n, 3000);
    CalculatorPtr calculator = installed();
    double last = 10.0;
    calculator->updatePrice(store, tickOf(marketOf(broker), n / PER_INSTRUMENT, last));
    for (auto _ : state) {
        state.PauseTiming();
        const Calculator::PriceMap batch = tickOf(marketOf(broker), n / PER_INSTRUMENT, last += 0.01);
        state.ResumeTiming();
        calculator->updatePrice(store, batch);
    }
    store->clear();
}

void BM_SingleQuote(benchmark::State& state) {
    const int broker = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    boost::shared_ptr<BenchStore> store = filledStore(broker, n, 0);
    CalculatorPtr calculator = installed();
    CPriceDataPtr quote = boost::make_shared<CPriceData>();
    quote->m_strExchangeID = marketOf(broker);
    quote->m_strInstrumentID = codeOf(0);
    double last = 10.0;
    quote->m_dLastPrice = last;
    calculator->updatePrice(store, quote);
    for (auto _ : state) {
        quote->m_dLastPrice = (last += 0.01);
        calculator->updatePrice(store, quote);
    }
    store->clear();
}

// The recomputation of a store that kept nothing: every sum and walk made afresh.
void BM_FullRecomputation(benchmark::State& state) {
    const int broker = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    boost::shared_ptr<BenchStore> store = filledStore(broker, n, CAccountData::PRICE_UPDATE_OFF);
    CalculatorPtr calculator = installed();
    for (auto _ : state) {
        store->noteChangedInPlace(RecordNotices::ANY_TYPE);
        calculator->calcAccountDetail(store);
    }
    store->clear();
    state.SetComplexityN(n);
}

void kindsAndSizes(benchmark::internal::Benchmark* b) {
    for (int broker : {BROKER_TYPE_STOCK, BROKER_TYPE_FUTURE, BROKER_TYPE_CREDIT})
        for (int n : {1000, 10000, 100000}) b->Args({broker, n});
}
BENCHMARK(BM_TenQuoteTick)->Apply(kindsAndSizes);
BENCHMARK(BM_SingleQuote)->Apply(kindsAndSizes);
BENCHMARK(BM_FullRecomputation)->Apply(kindsAndSizes);

}  // namespace
