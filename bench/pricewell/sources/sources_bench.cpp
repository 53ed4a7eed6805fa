// The futures source, measured where its pushes are handed to the connections (a counting
// module manager stands in for the RPC server's sends):
//  - FanOut/N: one depth record from the market-data client's callback to the last of 10
//    matching subscribers' pushes, with N subscriptions on the platform (the others on other
//    codes): the cost follows the matches, not N.
//  - Stream/front: records per second from the simulated front (in process) to a bare client
//    of the loopback API, the front's send rate.
//  - Stream/module: the same records through the client, the module, the delivery thread and
//    the adaptor to one subscriber's push.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "Pricewell/VssManager.h"
#include "Pricewell/fuvss/FutureClient.h"
#include "Pricewell/fuvss/FutureVss.h"
#include "feedline/DataCenter.h"
#include "mdapi/DepthText.h"
#include "mdapi/front/FrontServer.h"
#include "toolbox/Configuration.h"
#include "toolbox/DateTime.h"

namespace {

const int kMatches = 10;
const int kBatch = 2000;
const auto kWaitLimit = std::chrono::seconds(60);

// Counts arrivals and wakes the waiter once the count reaches its mark.
class Counter {
public:
    void add() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (++m_count >= m_mark) m_cv.notify_all();
    }
    // Waits for `n` more; false when they did not come.
    bool waitMore(long long n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_mark += n;
        return m_cv.wait_for(lock, kWaitLimit, [&] { return m_count >= m_mark; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    long long m_count = 0, m_mark = 0;
};

// Counts the quote pushes.
class CountingManager : public mdquoter::CVssManager, public Counter {
public:
    CountingManager(const std::string& config, const se::DataCenterPtr& center)
        : CVssManager(net::RPCServerPtr(), boost::make_shared<utils::Configuration>(config), mdquoter::kPricewellLogger, center) {}
    void sendReply(const bson::BSONObj& reply, long long, const net::NetConnectionPtr&) override {
        if (reply.hasField("data")) add();
    }

};

se::DataCenterPtr center() {
    se::DataCenterPtr c(new se::DataCenter);
    se::RPCStockCodeInfo rb;
    rb.code = rb.exchangeCode = "rb2405";
    rb.name = "rb";
    rb.preClose = 3500;
    rb.volumeMultiple = 10;
    c->setLists("SF", se::makeTradeDateList("SF", {utils::d8_datetimeToSecond(20261228, 0) * 1000}),
                se::makeStockList("SF", {rb}));
    return c;
}

const char* const kModuleConfig =
    "[mdquoter]\nplatform_id=20001\n[setting]\nisFilter=0\n[validTimeInterval]\nstartTime=0\nendTime=235959\n"
    "sleepTime=3600\n[fuvss]\ndata_source=vde\nl1_data_cache_dir=flow\nuserdata_dir=";

CThostFtdcDepthMarketDataField record(int i) {
    CThostFtdcDepthMarketDataField d = mdapi::emptyDepth();
    mdapi::copyField(d.InstrumentID, "rb2405");
    mdapi::copyField(d.ExchangeID, "SHFE");
    mdapi::copyField(d.TradingDay, "20261228");
    mdapi::copyField(d.UpdateTime, "10:00:00");
    // One time, another last price each: every record is published.
    d.LastPrice = 3600 + i % 1000;
    d.BidPrice1 = d.LastPrice - 1;
    d.AskPrice1 = d.LastPrice + 1;
    return d;
}

bson::BSONObj subscription(const std::string& stock) {
    return BSON("market" << "SHFE" << "stock" << stock << "metaId" << 1010 << "period" << 0LL);
}

void FanOut(benchmark::State& state) {
    const int total = static_cast<int>(state.range(0));
    const std::string dir = (boost::filesystem::temp_directory_path() / boost::filesystem::unique_path()).string();
    boost::shared_ptr<CountingManager> m(new CountingManager(std::string(kModuleConfig) + dir + "\n", center()));
    m->init("20001", {{"20001", "fuvss"}});
    for (int i = 0; i < total; ++i)
        m->subscribe(subscription(i < kMatches ? "rb2405" : "other" + std::to_string(i)), i + 1, net::NetConnectionPtr());
    auto module = boost::dynamic_pointer_cast<mdquoter::fuvss::FutureVss>(m->firstModule());
    mdquoter::fuvss::FutureClient client(mdquoter::kPricewellLogger, boost::make_shared<utils::Configuration>());
    client.setDataCallback([module](const mdquoter::fuvss::DepthRecordPtr& r) { module->handleVdeRawData(r); });
    int i = 0;
    for (auto _ : state) {
        CThostFtdcDepthMarketDataField d = record(++i);
        client.OnRtnDepthMarketData(&d);
        if (!m->waitMore(kMatches)) state.SkipWithError("the pushes did not come");
    }
    state.counters["subscriptions"] = total;
    state.counters["matches"] = kMatches;
    m->stop();
    boost::filesystem::remove_all(dir);
}
BENCHMARK(FanOut)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A bare client of the loopback API: counts the records.
class CountingSpi : public CThostFtdcMdSpi, public Counter {
public:
    void OnFrontConnected() override {
        MdUserLoginRequest r;
        std::memset(&r, 0, sizeof r);
        api->ReqUserLogin(&r, 1);
    }
    void OnRspUserLogin(MdUserLoginReply*, CThostFtdcRspInfoField*, int, bool) override {
        char code[] = "rb2405";
        char* codes[] = {code};
        api->SubscribeMarketData(codes, 1);
    }
    void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField*) override { add(); }
    CThostFtdcMdApi* api = nullptr;
};

// A front that says when a session subscribed.
struct Front {
    Front() : server(mdapi::FrontServer::Options(), [this](const std::string& e) {
                  if (e == "subscribe rb2405") subscribed.store(true);
              }) {
        server.start();
    }
    bool waitSubscribed() {
        const auto end = std::chrono::steady_clock::now() + kWaitLimit;
        while (!subscribed.load())
            if (std::chrono::steady_clock::now() > end) return false; else std::this_thread::yield();
        return true;
    }
    void sendBatch(int& i) {
        for (int k = 0; k < kBatch; ++k) server.send(record(++i));
    }
    std::atomic<bool> subscribed{false};
    mdapi::FrontServer server;
};

void StreamFront(benchmark::State& state) {
    Front front;
    CountingSpi spi;
    spi.api = CThostFtdcMdApi::CreateFtdcMdApi("", false, false);
    spi.api->RegisterSpi(&spi);
    const std::string address = "tcp://127.0.0.1:" + std::to_string(front.server.port());
    spi.api->RegisterFront(address.c_str());
    spi.api->Init();
    if (!front.waitSubscribed()) state.SkipWithError("the client did not subscribe");
    int i = 0;
    for (auto _ : state) {
        front.sendBatch(i);
        if (!spi.waitMore(kBatch)) state.SkipWithError("the records did not come");
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    spi.api->RegisterSpi(nullptr);
    spi.api->Release();
}
BENCHMARK(StreamFront)->Name("Stream/front")->Unit(benchmark::kMillisecond)->UseRealTime();

void StreamModule(benchmark::State& state) {
    Front front;
    const std::string dir = (boost::filesystem::temp_directory_path() / boost::filesystem::unique_path()).string();
    boost::filesystem::create_directories(dir);
    boost::shared_ptr<CountingManager> m(new CountingManager(std::string(kModuleConfig) + dir + "\n", center()));
    m->init("20001", {{"20001", "fuvss"}});
    m->subscribe(subscription("rb2405"), 1, net::NetConnectionPtr());
    m->reloadConfig(BSON("platform_id" << 20001 << "infos"
                                       << BSON_ARRAY(BSON("name" << "bench" << "addrs"
                                                                 << BSON_ARRAY("127.0.0.1:" + std::to_string(front.server.port()))))),
                    net::NetConnectionPtr());
    if (!front.waitSubscribed()) state.SkipWithError("the module did not subscribe");
    int i = 0;
    for (auto _ : state) {
        front.sendBatch(i);
        if (!m->waitMore(kBatch)) state.SkipWithError("the pushes did not come");
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    m->stop();
    boost::filesystem::remove_all(dir);
}
BENCHMARK(StreamModule)->Name("Stream/module")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
