// Memory of a server whose subscribers do not read: 8 peers that never read get pushes until
// the server's total bound on its send queues cuts them. Reports the bound, the most the
// queues held (counted by the server), the resident memory before, at its highest and after
// the cuts (MiB; after the cuts as the server left it, without a trim of the benchmark's own),
// and what the queues hold after the cuts (0 when every cut gave its memory back). Small pushes show the bookkeeping of each frame, large ones the bytes.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/make_shared.hpp>

#include "wirelay/RPCServer.h"

using namespace net;

namespace {

constexpr int SLOW_READERS = 8;
constexpr std::size_t TOTAL_BOUND = 64u << 20;

double residentMiB(bool trim) {
    if (trim) malloc_trim(0);
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double mib(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The server's I/O service on two threads, as a small process has it.
class ServerThreads {
public:
    ServerThreads() : m_work(m_io.get_executor()) {
        for (int i = 0; i < 2; ++i) m_threads.emplace_back([this] { m_io.run(); });
    }
    ~ServerThreads() {
        m_work.reset();
        m_io.stop();
        for (auto& t : m_threads) t.join();
    }
    boost::asio::io_context& io() { return m_io; }

private:
    boost::asio::io_context m_io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
    std::vector<std::thread> m_threads;
};

void BM_SlowReadersWithinTheTotalBound(benchmark::State& state) {
    const std::size_t payload = static_cast<std::size_t>(state.range(0));
    ServerThreads threads;
    unsigned short port = 0;
    auto server = boost::make_shared<RPCServer>(threads.io(), "127.0.0.1", port, true, RPCFuncTable());
    server->setTotalSendQueueBound(TOTAL_BOUND);
    server->start(true);
    double before = 0, highestRss = 0, after = 0;
    std::size_t highestQueued = 0, queuedAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        before = residentMiB(true);
        boost::asio::io_context peers;
        std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> raws;
        for (int i = 0; i < SLOW_READERS; ++i) {
            raws.emplace_back(new boost::asio::ip::tcp::socket(peers));
            raws.back()->connect({boost::asio::ip::make_address("127.0.0.1"), port});
        }
        while (server->connections().size() < static_cast<std::size_t>(SLOW_READERS))
            std::this_thread::yield();
        const std::vector<NetConnectionPtr> slow = server->connections();
        state.ResumeTiming();
        const std::string pad(payload, 'q');
        for (long n = 0;; ++n) {
            bool any = false;
            // Each push its own document: one sent again would share the frame queued before it.
            const bson::BSONObj doc = BSON("n" << static_cast<long long>(n) << "pad" << pad);
            for (const auto& c : slow) any = RPCServer::sendNotification(doc, "tick", c, 0) || any;
            if (n % 1024 == 0) {
                highestQueued = std::max(highestQueued, server->queuedMemory());
                highestRss = std::max(highestRss, residentMiB(false));
            }
            if (!any) break;
        }
        state.PauseTiming();
        while (!server->connections().empty()) std::this_thread::yield();
        // A write under way gives its frames back once the closed socket has aborted it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (server->queuedMemory() > 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        queuedAfter = server->queuedMemory();
        // Not trimmed here: what the server gave back to the system by itself.
        after = residentMiB(false);
        state.ResumeTiming();
    }
    server->stop();
    state.counters["total_bound_MiB"] = mib(TOTAL_BOUND);
    state.counters["queued_peak_MiB"] = mib(highestQueued);
    state.counters["queued_after_cut_MiB"] = mib(queuedAfter);
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_peak_MiB"] = highestRss;
    state.counters["rss_after_cut_MiB"] = after;
}
BENCHMARK(BM_SlowReadersWithinTheTotalBound)
    ->ArgNames({"payload"})
    ->Arg(64)
    ->Arg(4096)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
