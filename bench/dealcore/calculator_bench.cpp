// The calculator's roads against the size of an account: a price tick of 10 changed quotes
// whose instruments hold 10 positions, among 1,000 to 100,000 positions; one futures quote,
// one stock order and one stock deal on stores of 100 to 100,000 positions, orders and
// deals each, ten of each to an instrument, the order and the deal of a held stock (each with
// the standard log's info lines written and with them off). The orders and deals filed leave
// the store round by round, so each store keeps its size.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <log4cxx/logger.h>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "toolbox/LogCenter.h"
#include "BenchLog.h"
#include "BenchTick.h"

namespace {

using namespace zavodurez;

using namespace benchtick;

CalculatorPtr installed() { return installCore(); }

// `positions` positions, `instruments` instruments, `records` orders and deals.
StoreShape shapeOf(int brokerType, const std::string& market, int positions, int instruments, int records,
                   int interval) {
    StoreShape shape;
    shape.broker = brokerType;
    shape.market = market;
    shape.accountId = "calc-bench";
    shape.positions = positions;
    shape.instruments = instruments;
    shape.records = records;
    shape.interval = interval;
    return shape;
}

boost::shared_ptr<BenchStore> filledStore(int brokerType, const std::string& market, int positions, int instruments,
                                          int records, int interval) {
    return benchtick::filledStore(shapeOf(brokerType, market, positions, instruments, records, interval));
}

// A started stock store of n long holdings over n / 10 instruments and n orders and deals:
// its statistics records are those of its holdings, so an order or a deal of a held
// instrument moves them as in trading.
boost::shared_ptr<BenchStore> heldStockStore(int n) {
    StoreShape shape = shapeOf(BROKER_TYPE_STOCK, "SH", n, n / 10, n, CAccountData::PRICE_UPDATE_OFF);
    shape.position = [](CPositionDetail& p, int) { p.m_eSideFlag = SIDE_LONG; };
    return benchtick::filledStore(shape);
}

// Hands `apply` fresh records made from `model` under new keys (`name` gives record i its
// key), a round at a time: each round's records leave the store before the next round is
// made, outside the timing, so the store stays at the size the benchmark names however many
// iterations run.
template <class Record, class Name, class Apply>
void inRounds(benchmark::State& state, BenchStore& store, const Record& model, Name name, Apply apply) {
    const size_t ROUND = 1000;
    std::vector<boost::shared_ptr<Record> > round;
    size_t next = 0;
    int made = 0;
    for (auto _ : state) {
        if (next == round.size()) {
            state.PauseTiming();
            for (const boost::shared_ptr<Record>& filed : round) store.removeData(filed);
            round.clear();
            for (size_t i = 0; i < ROUND; ++i) {
                round.push_back(boost::make_shared<Record>(model));
                name(*round.back(), made++);
            }
            next = 0;
            state.ResumeTiming();
        }
        apply(round[next++]);
    }
}

// 10 changed quotes, each instrument held by one position; the rest on other instruments.
void BM_PriceTickOfTenQuotedPositions(benchmark::State& state) {
    const int positions = static_cast<int>(state.range(0));
    boost::shared_ptr<BenchStore> store = filledStore(2, "SH", positions, positions, 0, 3000);
    double last = 10.0;
    for (auto _ : state) {
        state.PauseTiming();
        last += 0.01;
        queueChangedQuotes(*store, positions / CHANGED_QUOTES, last);
        state.ResumeTiming();
        store->updatePrice();
    }
    store->clear();
    state.SetComplexityN(positions);
}
BENCHMARK(BM_PriceTickOfTenQuotedPositions)->Arg(1000)->Arg(100000);

void BM_FuturesQuote(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    boost::shared_ptr<BenchStore> store = filledStore(1, "IF", n, 100, n, 0);
    CalculatorPtr calculator = installed();
    CPriceDataPtr quote = boost::make_shared<CPriceData>();
    quote->m_strExchangeID = "IF";
    quote->m_strInstrumentID = codeOf(0);
    double last = 3000.0;
    for (auto _ : state) {
        quote->m_dLastPrice = (last += 0.2);
        calculator->updatePrice(store, quote);
    }
    store->clear();
    state.SetComplexityN(n);
}
BENCHMARK(BM_FuturesQuote)->Arg(100)->Arg(1000)->Arg(10000);

// A buy order of a held stock: it moves the instrument's statistics record and the funds.
void stockOrder(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    boost::shared_ptr<BenchStore> store = heldStockStore(n);
    CalculatorPtr calculator = installed();
    COrderDetail order;
    order.m_accountInfo = store->getAccountInfo();
    order.m_nFrontID = order.m_nSessionID = 1;
    order.m_strExchangeID = "SH";
    order.m_strInstrumentID = codeOf(0);
    order.m_nDirection = order.m_nOffsetFlag = '0';
    order.m_nHedgeFlag = '1';
    order.m_nOrderStatus = '2';
    order.m_nVolumeTotalOriginal = order.m_nVolumeTotal = 100;
    order.m_nVolumeTraded = 0;
    order.m_dLimitPrice = 10.0;
    inRounds<COrderDetail>(state, *store, order, [](COrderDetail& o, int i) { o.m_strOrderRef = "B" + std::to_string(i); },
                           [&](const COrderDetailPtr& o) { calculator->updateOrder(store, o); });
    store->clear();
    state.SetComplexityN(n);
}

// A buy deal of the same stock: it moves the holding, the statistics record and the funds.
void stockDeal(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    boost::shared_ptr<BenchStore> store = heldStockStore(n);
    CalculatorPtr calculator = installed();
    CDealDetail deal;
    deal.m_accountInfo = store->getAccountInfo();
    deal.m_strOrderSysID = "S0";
    deal.m_strExchangeID = "SH";
    deal.m_strInstrumentID = codeOf(0);
    deal.m_nDirection = deal.m_nOffsetFlag = '0';
    deal.m_nHedgeFlag = '1';
    deal.m_dPrice = 10.0;
    deal.m_nVolume = 10;
    deal.m_dComssion = 1.0;
    deal.m_dTradeAmount = 100.0;
    inRounds<CDealDetail>(state, *store, deal, [](CDealDetail& d, int i) { d.m_strTradeID = "B" + std::to_string(i); },
                          [&](const CDealDetailPtr& d) { calculator->updateDeal(store, d, false); });
    store->clear();
    state.SetComplexityN(n);
}

// The info level on (the lines written, as by default) and off.
void BM_StockOrder(benchmark::State& state) { stockOrder(state); }
BENCHMARK(BM_StockOrder)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);
void BM_StockOrderWithInfoOff(benchmark::State& state) { benchtick::withInfoOff<stockOrder>(state); }
BENCHMARK(BM_StockOrderWithInfoOff)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);
void BM_StockDeal(benchmark::State& state) { stockDeal(state); }
BENCHMARK(BM_StockDeal)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);
void BM_StockDealWithInfoOff(benchmark::State& state) { benchtick::withInfoOff<stockDeal>(state); }
BENCHMARK(BM_StockDealWithInfoOff)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
