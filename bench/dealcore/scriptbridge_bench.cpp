// Scripting interface: building a state with initLua and taking one from the pool; a quote
// delivered to a Lua handler against the same quote to a native handler, both over the
// dispatcher strand as a task's subscriptions deliver, apart and as a ratio taken in one run
// (lua_over_native); the market-status decision per call.
#include <algorithm>
#include <chrono>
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

boost::shared_ptr<CPriceData> benchQuote(const std::string& code = "600000") {
    auto q = boost::make_shared<CPriceData>();
    q->m_strExchangeID = "SH";
    q->m_strInstrumentID = code;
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
struct NativeQuoteRoad {
    explicit NativeQuoteRoad(QuoteWorld& world, const std::string& code = "600000") {
        auto strand = net::RPCEngine::instance()->getDisPatcherStrand();
        double* total = &sum;
        QuoteCallback handler = [total, strand](boost::shared_ptr<CPriceData> q) {
            boost::asio::post(*strand, [total, q] { *total += q->m_dLastPrice; });
        };
        request = world.gateway->subQuote(1, "SH", code, handler);
    }
    double sum = 0;
    boost::shared_ptr<CQuoteRequest> request;
};

// The same quote to a script's handler of data.subQuote, in a state owned by the strand.
struct LuaQuoteRoad {
    explicit LuaQuoteRoad(const std::string& code = "600000") : L(initLua()) {
        auto strand = net::RPCEngine::instance()->getDisPatcherStrand();
        luakit::LuaStateGate::of(L)->setExecutor(
            [strand](luakit::LuaStateGate::Work work) { boost::asio::post(*strand, std::move(work)); });
        luaL_dostring(L, ("sum = 0; handle = data.subQuote(1, 'SH', '" + code +
                          "', function(q) sum = sum + q.m_dLastPrice end)").c_str());
    }
    ~LuaQuoteRoad() { luakit::closeState(L); }
    lua_State* L;
};

void deliverOne(QuoteWorld& world, const boost::shared_ptr<CPriceData>& quote) {
    world.gateway->deliver(quote);
    runStrand();
}

void BM_QuoteToNativeHandler(benchmark::State& state) {
    QuoteWorld world;
    NativeQuoteRoad road(world);
    const boost::shared_ptr<CPriceData> quote = benchQuote();
    for (auto _ : state) deliverOne(world, quote);
    benchmark::DoNotOptimize(road.sum);
}
BENCHMARK(BM_QuoteToNativeHandler);

void BM_QuoteToLuaHandler(benchmark::State& state) {
    QuoteWorld world;
    LuaQuoteRoad road;
    const boost::shared_ptr<CPriceData> quote = benchQuote();
    for (auto _ : state) deliverOne(world, quote);
}
BENCHMARK(BM_QuoteToLuaHandler);

// Both roads in one run, each on an instrument of its own, in alternating rounds so the
// machine's load falls on both alike; a round is long enough for the script state's collector
// to run its cycles. Each iteration times one round of each; the counters are the medians per
// quote.
void BM_QuoteLuaOverNative(benchmark::State& state) {
    const int kRound = 20000;
    QuoteWorld world;
    NativeQuoteRoad nativeRoad(world, "600000");
    LuaQuoteRoad luaRoad("600001");
    const boost::shared_ptr<CPriceData> nativeQuote = benchQuote("600000");
    const boost::shared_ptr<CPriceData> luaQuote = benchQuote("600001");
    auto round = [&](const boost::shared_ptr<CPriceData>& quote) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRound; ++i) deliverOne(world, quote);
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kRound;
    };
    std::vector<double> native, lua;
    for (auto _ : state) {
        native.push_back(round(nativeQuote));
        lua.push_back(round(luaQuote));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double n = median(native), l = median(lua);
    state.counters["native_ns"] = n;
    state.counters["lua_ns"] = l;
    if (n > 0) state.counters["lua_over_native"] = l / n;
}
BENCHMARK(BM_QuoteLuaOverNative)->Unit(benchmark::kMillisecond)->Iterations(15);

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
