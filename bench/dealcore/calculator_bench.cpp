// The calculator's roads against the size of an account: a price tick of 10 changed quotes
// whose instruments hold 10 positions, among 1,000 to 100,000 positions; one futures quote,
// one stock order and one stock deal on stores of 100 to 100,000 positions, orders and
// deals each, ten of each to an instrument (a deal with the standard log's info lines written
// and with them off).
#include <string>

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
#include "BenchTick.h"

namespace {

using namespace zavodurez;

using namespace benchtick;

CalculatorPtr installed() {
    DealcorePtr core = Dealcore::instance();
    if (!core->getPrimitive()) core->setPrimitive(boost::make_shared<IPrimitive>());
    if (!core->getCalculator()) core->setCalculator(boost::make_shared<Calculator>());
    return core->getCalculator();
}

// `positions` positions, `instruments` instruments, `records` orders and deals.
boost::shared_ptr<BenchStore> filledStore(int brokerType, const std::string& market, int positions, int instruments,
                                          int records, int interval) {
    installed();
    boost::shared_ptr<BenchStore> store = boost::make_shared<BenchStore>(interval);
    CAccountInfoPtr account = boost::make_shared<CAccountInfo>();
    account->m_nBrokerType = brokerType;
    account->m_nPlatformId = brokerType == 1 ? 20001 : 10001;
    account->m_strBrokerId = "8888";
    account->m_strAccountId = "calc-bench";
    store->setAccountInfo(account);
    store->setData(fundedDetail(account));
    for (int i = 0; i < instruments; ++i) {
        boost::shared_ptr<CInstrumentFee> fee = boost::make_shared<CInstrumentFee>();
        fee->m_accountInfo = account;
        fee->m_instrumentDetail = boost::make_shared<CInstrumentDetail>();
        fee->m_instrumentDetail->m_strExchangeID = market;
        fee->m_instrumentDetail->m_strInstrumentID = codeOf(i);
        fee->m_instrumentDetail->m_nVolumeMultiple = 1;
        fee->m_instrumentDetail->m_dAccruedInterest = 0.0;
        fee->m_stkRate = boost::make_shared<CStkExchangeRateLimit>();
        fee->m_stkRate->m_dCommissionRate = 0.0003;
        fee->m_stkRate->m_dMinTransFee = 1;
        store->setData(fee);
    }
    for (int i = 0; i < positions; ++i) {
        CPositionDetailPtr p = boost::make_shared<CPositionDetail>();
        p->m_accountInfo = account;
        p->m_strExchangeID = market;
        p->m_strInstrumentID = codeOf(i % instruments);
        p->m_strTradeID = std::to_string(i);
        p->m_nVolume = p->m_nCanUseVolume = 100;
        p->m_nDirection = '0';
        p->m_nHedgeFlag = '1';
        p->m_dOpenPrice = p->m_dLastPrice = 10.0;
        p->m_dPositionCost = p->m_dInstrumentValue = 1000.0;
        p->m_dPositionProfit = p->m_dCloseProfit = p->m_dMargin = 0.0;
        store->setData(p);
    }
    for (int i = 0; i < records; ++i) {
        COrderDetailPtr o = boost::make_shared<COrderDetail>();
        o->m_accountInfo = account;
        o->m_nFrontID = o->m_nSessionID = 1;
        o->m_strOrderRef = std::to_string(i);
        o->m_strOrderSysID = "S" + std::to_string(i);
        o->m_strExchangeID = market;
        o->m_strInstrumentID = codeOf(i % instruments);
        o->m_nDirection = o->m_nOffsetFlag = '0';
        o->m_nOrderStatus = '8';
        o->m_nVolumeTotalOriginal = o->m_nVolumeTraded = 100;
        o->m_nVolumeTotal = 0;
        o->m_dLimitPrice = 10.0;
        store->setData(o);
        CDealDetailPtr d = boost::make_shared<CDealDetail>();
        d->m_accountInfo = account;
        d->m_strTradeID = "T" + std::to_string(i);
        d->m_strOrderSysID = o->m_strOrderSysID;
        d->m_strExchangeID = market;
        d->m_strInstrumentID = o->m_strInstrumentID;
        d->m_nVolume = 100;
        d->m_dComssion = 1.0;
        d->m_dTradeAmount = 1000.0;
        store->setData(d);
    }
    store->setInitialized(true);
    return store;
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

void BM_StockOrder(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    boost::shared_ptr<BenchStore> store = filledStore(2, "SH", n, n / 10, n, CAccountData::PRICE_UPDATE_OFF);
    CalculatorPtr calculator = installed();
    COrderDetailPtr order = boost::make_shared<COrderDetail>();
    order->m_accountInfo = store->getAccountInfo();
    order->m_nFrontID = order->m_nSessionID = 1;
    order->m_strExchangeID = "SH";
    order->m_strInstrumentID = codeOf(0);
    order->m_nDirection = order->m_nOffsetFlag = '0';
    order->m_nOrderStatus = '2';
    order->m_nVolumeTotalOriginal = order->m_nVolumeTotal = 100;
    order->m_nVolumeTraded = 0;
    order->m_dLimitPrice = 10.0;
    int i = 0;
    for (auto _ : state) {
        order->m_strOrderRef = "B" + std::to_string(i++);
        calculator->updateOrder(store, order);
    }
    store->clear();
    state.SetComplexityN(n);
}
BENCHMARK(BM_StockOrder)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

void stockDeal(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    boost::shared_ptr<BenchStore> store = filledStore(2, "SH", n, n / 10, n, CAccountData::PRICE_UPDATE_OFF);
    CalculatorPtr calculator = installed();
    CDealDetailPtr deal = boost::make_shared<CDealDetail>();
    deal->m_accountInfo = store->getAccountInfo();
    deal->m_strOrderSysID = "S0";
    deal->m_strExchangeID = "SH";
    deal->m_strInstrumentID = codeOf(0);
    deal->m_nVolume = 10;
    deal->m_dComssion = 1.0;
    deal->m_dTradeAmount = 100.0;
    int i = 0;
    for (auto _ : state) {
        deal->m_strTradeID = "B" + std::to_string(i++);
        calculator->updateDeal(store, deal, false);
    }
    store->clear();
    state.SetComplexityN(n);
}

// The standard log's info level on (its lines written, as by default) and off (the lines
// cost nothing then).
void BM_StockDeal(benchmark::State& state) { stockDeal(state); }
BENCHMARK(BM_StockDeal)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_StockDealWithInfoOff(benchmark::State& state) {
    log4cxx::LoggerPtr standard = log4cxx::Logger::getLogger(utils::LOGGER_STD);
    const log4cxx::LevelPtr before = standard->getLevel();
    standard->setLevel(log4cxx::Level::getWarn());
    stockDeal(state);
    standard->setLevel(before);
}
BENCHMARK(BM_StockDealWithInfoOff)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
