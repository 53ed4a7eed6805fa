// Scripting interface: building a state with initLua and taking one from the pool; a quote
// delivered to a Lua handler against the same quote to a native handler, both over the
// dispatcher strand as a task's subscriptions deliver; the market-status decision per call.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/scriptbridge/InitLua.h"
#include "Dealcore/base/scriptbridge/LuaStatePool.h"
#include "Dealcore/base/scriptbridge/TaskScriptbridge.h"
#include "kit/gateway/ScriptedGateway.h"
#include "luakit/LuaStateGate.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CAccountInfo.h"
#include "wirelay/RPCEngine.h"

using namespace zavodurez;

namespace {

size_t runStrand() { return net::RPCEngine::instance()->runUntilIdle(); }

boost::shared_ptr<CPriceData> benchQuote() {
    auto q = boost::make_shared<CPriceData>();
    q->m_strExchangeID = "SH";
    q->m_strInstrumentID = "600000";
    q->m_dLastPrice = 10.5;
    return q;
}

void BM_InitLua(benchmark::State& state) {
    for (auto _ : state) {
        lua_State* L = initLua();
        benchmark::DoNotOptimize(L);
        state.PauseTiming();
        luakit::closeState(L);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InitLua)->Unit(benchmark::kMicrosecond);

void BM_PoolGetState(benchmark::State& state) {
    boost::shared_ptr<LuaStatePool> pool = LuaStatePool::instance();
    pool->start();
    runStrand();
    for (auto _ : state) {
        lua_State* L = pool->getState();
        benchmark::DoNotOptimize(L);
        state.PauseTiming();
        luakit::closeState(L);
        runStrand();  // the refill
        state.ResumeTiming();
    }
}
// Each round refills outside the timing: a fixed count keeps the run short.
BENCHMARK(BM_PoolGetState)->Unit(benchmark::kMicrosecond)->Iterations(200);

struct QuoteWorld {
    QuoteWorld() : gateway(boost::make_shared<testkit::ScriptedGateway>()) {
        old = Dealcore::instance()->getPrimitive();
        Dealcore::instance()->setPrimitive(gateway);
    }
    ~QuoteWorld() { Dealcore::instance()->setPrimitive(old); }
    boost::shared_ptr<testkit::ScriptedGateway> gateway;
    IPrimitivePtr old;
};

// The road of a task's native subscription: the handler posts the quote to the strand.
void BM_QuoteToNativeHandler(benchmark::State& state) {
    QuoteWorld world;
    auto strand = net::RPCEngine::instance()->getDisPatcherStrand();
    double sum = 0;
    QuoteCallback handler = [&sum, strand](boost::shared_ptr<CPriceData> q) {
        boost::asio::post(*strand, [&sum, q] { sum += q->m_dLastPrice; });
    };
    boost::shared_ptr<CQuoteRequest> request = world.gateway->subQuote(1, "SH", "600000", handler);
    const boost::shared_ptr<CPriceData> quote = benchQuote();
    for (auto _ : state) {
        world.gateway->deliver(quote);
        runStrand();
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_QuoteToNativeHandler);

// The same quote to a script's handler of data.subQuote, in a state owned by the strand.
void BM_QuoteToLuaHandler(benchmark::State& state) {
    QuoteWorld world;
    lua_State* L = initLua();
    auto strand = net::RPCEngine::instance()->getDisPatcherStrand();
    luakit::LuaStateGate::of(L)->setExecutor(
        [strand](luakit::LuaStateGate::Work work) { boost::asio::post(*strand, std::move(work)); });
    luaL_dostring(L, "sum = 0; handle = data.subQuote(1, 'SH', '600000', function(q) sum = sum + q.m_dLastPrice end)");
    const boost::shared_ptr<CPriceData> quote = benchQuote();
    for (auto _ : state) {
        world.gateway->deliver(quote);
        runStrand();
    }
    luakit::closeState(L);
}
BENCHMARK(BM_QuoteToLuaHandler);

void BM_MarketTradeStatus(benchmark::State& state) {
    DataCenterPtr center = Dealcore::instance()->getDataCenter();
    CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    CAccountInfoPtr info = boost::make_shared<CAccountInfo>();
    info->m_strAccountId = "BENCH-STATUS";
    store->setAccountInfo(info);
    const std::string key = store->getAccountInfo()->getKey();
    center->addAccount(key, store);
    auto status = boost::make_shared<CExchangeStatus>();
    status->m_strExchangeID = "SH";
    status->m_eExchangeStatus = EXCHANGE_CONTINUOUS;
    store->updateData(status);
    const CAccountInfoPtr account = store->getAccountInfo();
    for (auto _ : state) benchmark::DoNotOptimize(getAccountMarketTradeStatus(account, "SH", "600000"));
    center->removeAccount(key);
    store->clear();
}
BENCHMARK(BM_MarketTradeStatus);

}  // namespace
