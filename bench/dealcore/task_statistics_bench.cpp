// Task statistics: one quote of an instrument that 10 accounts hold, beside 1,000 and 10,000
// open deals in all (the cost follows the instrument's deals), and one price poll of 1,000 and
// 10,000 watches of which 10 have a deal waiting for its stop (the first poll drops the others,
// later ones cost what the 10 cost).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/task/TaskStatistics.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CPriceData.h"
#include "wirelay/RPCEngine.h"

namespace {

using namespace zavodurez;

const int HOLDERS = 10;
const int DEALS_PER_INSTRUMENT = 10;
const char* const EXCHANGE = "SHFE";
const char* const SESSION = "S";

class BenchGateway : public IPrimitive {
public:
    int64_t subscribeQuote(int, std::string, std::string, const QuoteCallback&) override { return ++m_id; }
    void unSubscribeQuote(int, std::string, std::string, int64_t) override {}
    boost::shared_ptr<CPriceData> queryQuote(int, std::string market, std::string code) override {
        boost::shared_ptr<CPriceData> quote = boost::make_shared<CPriceData>();
        quote->m_strExchangeID = market;
        quote->m_strInstrumentID = code;
        quote->m_dLastPrice = 101.0;  // inside every distance
        return quote;
    }
    std::string getSessionTag(boost::shared_ptr<CAccountInfo>) override { return SESSION; }

private:
    int64_t m_id = 0;
};

class BenchStatistics : public TaskStatistics {
public:
    using TaskStatistics::addPriceWatch;
    using TaskStatistics::onUpdatePriceTimer;
    using TaskStatistics::slotUpdateDealDetail;
    using TaskStatistics::slotUpdatePrice;
};

std::string codeOf(int instrument) { return "rb" + std::to_string(2600 + instrument); }

CAccountInfoPtr account(int n) {
    CAccountInfoPtr info = boost::make_shared<CAccountInfo>();
    info->m_nBrokerType = BROKER_TYPE_FUTURE;
    info->m_nPlatformId = 10001;
    info->m_strBrokerId = "8888";
    info->m_nAccountType = 0;
    info->m_strAccountId = "F" + std::to_string(n);
    return info;
}

CDealDetailPtr openDeal(const CAccountInfoPtr& owner, int instrument, int n) {
    CDealDetailPtr deal = boost::make_shared<CDealDetail>();
    deal->m_accountInfo = owner;
    deal->m_strExchangeID = EXCHANGE;
    deal->m_strInstrumentID = codeOf(instrument);
    deal->m_strTradeID = "T" + std::to_string(n);
    deal->m_nDirection = ENTRUST_BUY;
    deal->m_nOffsetFlag = OFFSET_OPEN;
    deal->m_nHedgeFlag = HEDGE_SPECULATION;
    deal->m_dPrice = 100.0;
    deal->m_nVolume = 1;
    deal->m_orderTag = boost::make_shared<CZwOrderTag>();
    deal->m_orderTag->m_strSessionTag = SESSION;
    deal->m_orderTag->m_dStopProfit = 5.0;
    deal->m_orderTag->m_dStopLoss = 4.0;
    return deal;
}

// The gateway for the run of one benchmark, and the one it replaces.
class GatewayScope {
public:
    GatewayScope() : m_old(Dealcore::instance()->getPrimitive()) {
        Dealcore::instance()->setPrimitive(boost::make_shared<BenchGateway>());
    }
    ~GatewayScope() { Dealcore::instance()->setPrimitive(m_old); }

private:
    IPrimitivePtr m_old;
};

// Instrument 0 is held by HOLDERS accounts with one deal each; the other deals lie on other
// instruments, DEALS_PER_INSTRUMENT each, in accounts of their own.
void BM_StatisticsQuoteBesideDeals(benchmark::State& state) {
    GatewayScope gateway;
    BenchStatistics stats;
    stats.setStopProfitLoss(true);
    const int deals = static_cast<int>(state.range(0));
    for (int n = 0; n < HOLDERS; ++n) stats.slotUpdateDealDetail(openDeal(account(n), 0, n));
    for (int n = HOLDERS; n < deals; ++n)
        stats.slotUpdateDealDetail(openDeal(account(n), 1 + n / DEALS_PER_INSTRUMENT, n));
    boost::shared_ptr<CPriceData> quote = boost::make_shared<CPriceData>();
    quote->m_strExchangeID = EXCHANGE;
    quote->m_strInstrumentID = codeOf(0);
    quote->m_dLastPrice = 101.0;
    for (auto _ : state) stats.slotUpdatePrice(quote);
    stats.shutdown();
    net::RPCEngine::instance()->runUntilIdle();
}
BENCHMARK(BM_StatisticsQuoteBesideDeals)->Arg(1000)->Arg(10000);

struct PollSetup {
    BenchStatistics stats;
    CAccountInfoPtr owner = account(0);

    PollSetup() {
        stats.setStopProfitLoss(true);
        for (int i = 0; i < HOLDERS; ++i) stats.slotUpdateDealDetail(openDeal(owner, i, i));
    }
    ~PollSetup() {
        stats.shutdown();
        net::RPCEngine::instance()->runUntilIdle();
    }
    // Instruments [from, to); those below HOLDERS have a deal waiting for its stop.
    void fileWatches(int from, int to) {
        for (int i = from; i < to; ++i) {
            CStockInfoPtr stock = boost::make_shared<CStockInfo>();
            stock->m_strExchangeID = EXCHANGE;
            stock->m_strInstrumentID = codeOf(i);
            stats.addPriceWatch(EXCHANGE + codeOf(i), owner->m_nPlatformId, stock);
        }
    }
    void poll() { stats.onUpdatePriceTimer(boost::system::error_code()); }
};

// The polls after the first: it dropped the watches with nothing waiting, so the cost follows
// the live ones.
void BM_StatisticsPricePoll(benchmark::State& state) {
    GatewayScope gateway;
    PollSetup setup;
    setup.fileWatches(0, static_cast<int>(state.range(0)));
    setup.poll();
    for (auto _ : state) setup.poll();
}
BENCHMARK(BM_StatisticsPricePoll)->Arg(1000)->Arg(10000);

// The first poll, which drops every watch without a waiting deal; each round files them again
// outside the timing.
void BM_StatisticsPricePollDropping(benchmark::State& state) {
    GatewayScope gateway;
    PollSetup setup;
    setup.fileWatches(0, HOLDERS);
    for (auto _ : state) {
        state.PauseTiming();
        setup.fileWatches(HOLDERS, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        setup.poll();
    }
}
BENCHMARK(BM_StatisticsPricePollDropping)->Arg(1000)->Arg(10000);

}  // namespace
