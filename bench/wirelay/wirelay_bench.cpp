// Loopback throughput of the networking layer: request/answer round trips, server pushes to
// many subscribers, and posts through the dispatcher strand. Round trips and pushes run with
// the bounds (send queue, connection limit) at their defaults (bounds:1) and switched off
// (bounds:0) in the same run; scripts/bench.sh sets the peer figures beside them.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>

#include "wirelay/RPCEngine.h"
#include "wirelay/WireFrame.h"

using namespace net;

namespace {

// Counts arrivals; wait() returns once the target has been reached. An arrival costs one
// atomic increment (the waiter is woken by the last), so counting does not weigh on the figures.
class Countdown {
public:
    void reset(long long target) {
        m_count = 0;
        m_target = target;
    }
    void hit() {
        if (++m_count != m_target.load()) return;
        { std::lock_guard<std::mutex> lock(m_mutex); }
        m_cv.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto reached = [this] { return m_count.load() >= m_target.load(); };
        if (!m_cv.wait_for(lock, std::chrono::seconds(5), reached)) {
            fprintf(stderr, "stuck at %lld of %lld\n", m_count.load(), m_target.load());
            m_cv.wait(lock, reached);
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::atomic<long long> m_count{0}, m_target{0};
};

// A server and N connected clients made by an engine of 4 I/O threads, as a process has them.
class Loopback {
public:
    Loopback(int clients, const RPCFuncTable& table, bool bounded) {
        const std::string app =
            std::string("[app]\nio_threads=4\n") + (bounded ? "" : "max_send_queue_bytes=0\nmax_connections=0\n");
        m_engine.init(app);
        m_server = m_engine.createRPCServer("bench");
        m_server->setFuncTable(table);
        m_server->start(true);
        m_engine.init(app + "[peer]\naddress=127.0.0.1:" + std::to_string(m_server->port()) +
                      "\nkeepAliveCheckSecond=0\n");
        for (int i = 0; i < clients; ++i) {
            auto c = m_engine.createClient("peer");
            c->subscribeByAlloc("connect", bson::BSONObj());
            m_clients.push_back(c);
        }
        while (m_server->connections().size() < static_cast<std::size_t>(clients))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Loopback() {
        m_clients.clear();
        m_engine.stop();
    }
    std::vector<RPCClientPtr>& clients() { return m_clients; }
    RPCServer& server() { return *m_server; }

private:
    RPCEngine m_engine;
    RPCServerPtr m_server;
    std::vector<RPCClientPtr> m_clients;
};

// Round-trip times of one run, in microseconds; p50/p99 become counters.
class Latencies {
public:
    void add(std::vector<double>& from) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_all.insert(m_all.end(), from.begin(), from.end());
        from.clear();
    }
    void report(benchmark::State& state) {
        if (m_all.empty()) return;
        std::sort(m_all.begin(), m_all.end());
        state.counters["p50_us"] = m_all[m_all.size() / 2];
        state.counters["p99_us"] = m_all[std::min(m_all.size() - 1, m_all.size() * 99 / 100)];
    }

private:
    std::mutex m_mutex;
    std::vector<double> m_all;
};

using BenchClock = std::chrono::steady_clock;
double microsSince(BenchClock::time_point t) {
    return std::chrono::duration<double, std::micro>(BenchClock::now() - t).count();
}

RPCFuncTable echoTable() {
    RPCFuncTable t;
    t["echo"] = [](const bson::BSONObj& p, long long, const NetConnectionPtr&) { return p; };
    return t;
}

// Each client keeps one request in flight, as a client of the peer's benchmark does: the next
// goes out from the answer's handler (on the client's I/O thread), ROUND of them per client
// and iteration.
void BM_RoundTrip(benchmark::State& state) {
    constexpr int ROUND = 100;
    const int clients = static_cast<int>(state.range(0));
    Loopback lb(clients, echoTable(), state.range(1) != 0);
    Countdown done;
    Latencies latencies;
    const bson::BSONObj params = BSON("code" << "600000" << "platform_id" << 1);
    struct Chain {
        RPCClientPtr client;
        int left = 0;
        BenchClock::time_point sent;
        std::vector<double> micros;
        RPCResultFunc handler;
    };
    std::vector<std::unique_ptr<Chain>> chains;
    for (auto& c : lb.clients()) {
        chains.emplace_back(new Chain);
        Chain* ch = chains.back().get();
        ch->client = c;
        ch->micros.reserve(ROUND);
        ch->handler = [ch, &done, &params](const bson::BSONObj&, const bson::BSONObj&, int) {
            ch->micros.push_back(microsSince(ch->sent));
            if (--ch->left == 0) {
                done.hit();
                return;
            }
            ch->sent = BenchClock::now();
            ch->client->emitRequest("echo", params, ch->handler, 0);
        };
    }
    for (auto _ : state) {
        done.reset(clients);
        for (auto& ch : chains) {
            ch->left = ROUND;
            ch->sent = BenchClock::now();
            ch->client->emitRequest("echo", params, ch->handler, 0);
        }
        done.wait();
        for (auto& ch : chains) latencies.add(ch->micros);
    }
    state.SetItemsProcessed(state.iterations() * clients * ROUND);
    latencies.report(state);
}
BENCHMARK(BM_RoundTrip)->ArgNames({"clients", "bounds"})->ArgsProduct({{1, 16}, {1, 0}})->UseRealTime();

// Synchronous calls from threads of the caller's own, one thread per client.
void BM_SyncCall(benchmark::State& state) {
    constexpr int ROUND = 100;
    const int clients = static_cast<int>(state.range(0));
    Loopback lb(clients, echoTable(), true);
    Latencies latencies;
    const bson::BSONObj params = BSON("code" << "600000" << "platform_id" << 1);
    for (auto _ : state) {
        std::vector<std::thread> callers;
        for (auto& c : lb.clients())
            callers.emplace_back([&latencies, &params, c]() {
                std::vector<double> micros;
                micros.reserve(ROUND);
                for (int i = 0; i < ROUND; ++i) {
                    const auto sent = BenchClock::now();
                    c->requestByAlloc("echo", params);
                    micros.push_back(microsSince(sent));
                }
                latencies.add(micros);
            });
        for (auto& t : callers) t.join();
    }
    state.SetItemsProcessed(state.iterations() * clients * ROUND);
    latencies.report(state);
}
BENCHMARK(BM_SyncCall)->ArgNames({"clients"})->Arg(1)->Arg(16)->UseRealTime();

// The connections that called "subscribe", with the sequence number to push under.
struct Subscribers {
    std::mutex m;
    std::vector<std::pair<NetConnectionPtr, long long>> list;
};

RPCFuncTable subscribeTable(Subscribers& subscribers) {
    RPCFuncTable t;
    t["subscribe"] = [&subscribers](const bson::BSONObj&, long long seq, const NetConnectionPtr& c) {
        std::lock_guard<std::mutex> lock(subscribers.m);
        subscribers.list.emplace_back(c, seq);
        return BSON("ok" << 1);
    };
    return t;
}

void BM_Push(benchmark::State& state) {
    constexpr int BATCH = 100;
    const int conns = static_cast<int>(state.range(0));
    Subscribers subscribers;
    RPCFuncTable t = subscribeTable(subscribers);
    Loopback lb(conns, t, state.range(1) != 0);
    Countdown done;
    RPCResultFunc h = [&done](const bson::BSONObj&, const bson::BSONObj&, int) { done.hit(); };
    done.reset(conns);
    for (auto& c : lb.clients()) c->emitSubscribe("subscribe", bson::BSONObj(), h);
    done.wait();
    const bson::BSONObj quote = BSON("code" << "600000" << "last" << 10.5 << "bid1" << 10.49 << "ask1" << 10.51
                                            << "volume" << 123456789LL);
    for (auto _ : state) {
        done.reset(static_cast<long long>(conns) * BATCH);
        for (int i = 0; i < BATCH; ++i)
            for (const auto& s : subscribers.list) RPCServer::sendData(quote, s.second, s.first, ANSWER_OK, 0);
        done.wait();
    }
    state.SetItemsProcessed(state.iterations() * conns * BATCH);
    subscribers.list.clear();  // the connections must not outlive the I/O service of lb
}
BENCHMARK(BM_Push)->ArgNames({"conns", "bounds"})->ArgsProduct({{1, 10, 100}, {1, 0}})->UseRealTime();

// One notification to every connection (encoded once, the same buffer queued on each).
void BM_NotifyAll(benchmark::State& state) {
    constexpr int BATCH = 100;
    const int conns = static_cast<int>(state.range(0));
    Loopback lb(conns, RPCFuncTable(), state.range(1) != 0);
    Countdown done;
    for (auto& c : lb.clients()) c->setNotificationFunc([&done](const std::string&, const bson::BSONObj&) { done.hit(); });
    const bson::BSONObj quote = BSON("code" << "600000" << "last" << 10.5 << "bid1" << 10.49 << "ask1" << 10.51
                                            << "volume" << 123456789LL);
    // The clients' handlers are set on their strands: one round first.
    done.reset(conns);
    lb.server().sendNotification(quote, "quote");
    done.wait();
    for (auto _ : state) {
        done.reset(static_cast<long long>(conns) * BATCH);
        for (int i = 0; i < BATCH; ++i) lb.server().sendNotification(quote, "quote");
        done.wait();
    }
    state.SetItemsProcessed(state.iterations() * conns * BATCH);
}
BENCHMARK(BM_NotifyAll)->ArgNames({"conns", "bounds"})->ArgsProduct({{1, 100}, {1, 0}})->UseRealTime();

// Resident memory of this process in MiB (after giving freed heap back to the system when
// `trim`).
double residentMiB(bool trim = true) {
    if (trim) malloc_trim(0);
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A subscriber that never reads: pushes of 4 KiB fill its send queue until the bound (at its
// default) cuts it. Reports the resident memory before, at the cut and after it (MiB).
void BM_SlowReaderCut(benchmark::State& state) {
    Subscribers subscribers;
    RPCFuncTable t = subscribeTable(subscribers);
    Loopback lb(0, t, true);
    const std::string payload(4096, 'q');
    const bson::BSONObj doc = BSON("code" << "600000" << "blob" << payload);
    double before = 0, atCut = 0, after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        subscribers.list.clear();
        before = residentMiB();
        boost::asio::io_context io;
        boost::asio::ip::tcp::socket raw(io);
        raw.connect({boost::asio::ip::make_address("127.0.0.1"), lb.server().port()});
        NetPackage sub(1, PACKAGE_SUBSCRIBE);
        sub.setName("subscribe");
        sub.setBody(bson::BSONObj());
        boost::asio::write(raw, boost::asio::buffer(sub.encode()));
        while (true) {
            std::lock_guard<std::mutex> lock(subscribers.m);
            if (!subscribers.list.empty()) break;
        }
        state.ResumeTiming();
        const auto s = subscribers.list.front();
        // Each push its own document: one sent again would share the frame queued before it.
        for (int n = 0; RPCServer::sendData(BSON("n" << n << "push" << doc), s.second, s.first, ANSWER_OK, 0); ++n) {
        }
        state.PauseTiming();
        atCut = residentMiB(false);
        subscribers.list.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the strand lets the queue go
        after = residentMiB();
        state.ResumeTiming();
    }
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_at_cut_MiB"] = atCut;
    state.counters["rss_after_cut_MiB"] = after;
}
BENCHMARK(BM_SlowReaderCut)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StrandPost(benchmark::State& state) {
    constexpr int BATCH = 1000;
    RPCEngine engine;
    engine.init("[app]\nio_threads=4\n");
    auto strand = engine.getDisPatcherStrand();
    Countdown done;
    long long counter = 0;
    for (auto _ : state) {
        done.reset(BATCH);
        for (int i = 0; i < BATCH; ++i) boost::asio::post(*strand, [&] {
                ++counter;
                done.hit();
            });
        done.wait();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * BATCH);
    engine.stop();
}
BENCHMARK(BM_StrandPost)->UseRealTime();

// A subscriber's decoding of what one read brings: pushes as a server writes them, decoded one
// after another into one package (as a connection does where no handler keeps it), with the
// reply's status and parameters taken from each. Arg: 1 for frames of another field order
// (decoded by name).
void BM_DecodePushes(benchmark::State& state) {
    constexpr int FRAMES = 400;
    const bson::BSONObj quote = BSON("payload" << "600000:10.5:10.49:10.51:123456789");
    std::string bytes, frame;
    for (int i = 0; i < FRAMES; ++i) {
        if (state.range(0) == 0) {
            WireFrame::encodeReplyTo(frame, i, 0, ANSWER_OK, quote);
        } else {
            const bson::BSONObj f = BSON("body" << BSON("params" << quote << "status" << ANSWER_OK) << "name" << ""
                                                << "kind" << PACKAGE_REPLY << "mode" << 0 << "seq" << 1LL * i);
            frame.assign(f.objdata(), f.objsize());
        }
        bytes += frame;
    }
    NetPackage pkg;
    long long sum = 0;
    for (auto _ : state) {
        for (std::size_t off = 0; off < bytes.size();) {
            const DecodeResult r = WireFrame::decode(bytes.data() + off, bytes.size() - off, DEFAULT_MAX_FRAME_BYTES, pkg);
            if (r.status != DECODE_OK) {
                state.SkipWithError("frame not decoded");
                return;
            }
            off += r.consumed;
            int status = 0;
            bson::BSONObj params;
            WireFrame::replyParts(pkg.body(), status, params);
            sum += status + params.objsize();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * FRAMES);
}
BENCHMARK(BM_DecodePushes)->ArgNames({"by_name"})->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
