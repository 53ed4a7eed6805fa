// Quote pushes on loopback, counted where they are delivered:
//  - Push: quotes pushed by the upstream stand-in (a program of its own) through the quote
//    server (the program) to 100 subscribing clients in this process, against the in-memory
//    store's PUBLISH to 100
//    subscribers of one channel, payloads of the same size; each iteration runs both, the
//    counters give the deliveries per second of each and their ratio (ours / the store's).
//  - ThousandCodes: one client subscribes 1,000 codes; the time until each has had its first push.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "Pricewell/standin/QuoteReplayServer.h"
#include "wirelay/RPCClient.h"
#include "wirelay/RPCEngine.h"

namespace {

const int kSubscribers = 100;
const int kQuotesPerRound = 200;
const int kCodes = 1000;
const auto kWaitLimit = std::chrono::seconds(60);

using Clock = std::chrono::steady_clock;

bool waitFor(const std::function<bool()>& done) {
    const auto end = Clock::now() + kWaitLimit;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// Starts a program; its output goes to `log`.
pid_t spawn(const std::vector<std::string>& args, const std::string& log = "/dev/null") {
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), fileno(stderr)) < 0) _exit(126);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void end(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

std::string codeOf(int i) { return std::to_string(601000 + i); }

// A client once it takes calls: its "connect" result, not isConnected(), which the client
// says a moment before (a call made in between fails as not connected).
net::RPCClientPtr connectedClient(boost::asio::io_context& io, int port) {
    net::RPCClientPtr c(new net::RPCClient(io, "127.0.0.1", static_cast<unsigned short>(port)));
    auto ready = std::make_shared<std::atomic<bool>>(false);
    c->emitSubscribe(net::FUNC_CONNECT, bson::BSONObj(), [ready](const bson::BSONObj&, const bson::BSONObj& e, int) {
        if (net::isEmptyDoc(e)) *ready = true;
    });
    c->connect();
    waitFor([&] { return ready->load(); });
    return c;
}

// The stand-in program over a quote file and the quote server program over it; the clients
// are this process's.
class QuoteRig {
public:
    explicit QuoteRig(const std::vector<std::string>& codes) : m_dir("/tmp/pricewell-bench-" + std::to_string(getpid()) + "-" + std::to_string(codes.size())) {
        mkdir(m_dir.c_str(), 0700);
        {
            std::ofstream q(m_dir + "/quotes.csv");
            for (const std::string& c : codes) q << "SH," << c << ",bench,10.00,10.05,1200,12060\n";
        }
        const std::string ready = m_dir + "/ready";
        unlink(ready.c_str());
        m_upstream = spawn({PRICEWELL_UPSTREAM_BIN, "--quotes", m_dir + "/quotes.csv", "--interval-ms", "0", "--ready", ready, "--user", "bench", "--password", "bench"}, m_dir + "/upstream.log");
        waitFor([&] { return std::ifstream(ready).peek() != EOF; });
        std::ifstream(ready) >> m_nUpstreamPort;
        m_nServerPort = freePort();
        const std::string up = "127.0.0.1:" + std::to_string(m_nUpstreamPort);
        std::ofstream(m_dir + "/pricewell.lua")
            << "function getPricewellConfig()\nreturn [[\n"
               "[app]\nio_threads=4\nmax_connections=2000\ndaemon=0\n[server]\ntag=pw\n[pw]\naddress=127.0.0.1\nport="
            << m_nServerPort << "\n[proxy]\naddress=" << up
            << "\n[platforms]\nplatforms=10000\n"
               "[loadconfig]\nusedefaultaddr=1\nplatformId=10000\nuser=bench\npassword=bench\nremoteAdress="
            << up << "\n]]\nend\n";
        const std::string out = m_dir + "/pricewell.log";
        m_pricewell = spawn({PRICEWELL_BIN, m_dir + "/pricewell.lua"}, out);
        // The program says when it serves.
        waitFor([&] {
            std::ifstream in(out);
            return std::string(std::istreambuf_iterator<char>(in), {}).find("server started") != std::string::npos;
        });
        // The clients read every push whole (the remote-call layer's client decodes it in
        // full): on two I/O threads they, not the server, set the pace.
        m_client.reset(new net::RPCEngine);
        m_client->init(std::string("[app]\nio_threads=4\n"));
        m_control = connectedClient(m_client->getIOService(), m_nUpstreamPort);
    }
    ~QuoteRig() {
        m_control->close();
        m_client->stop();
        end(m_pricewell);
        end(m_upstream);
    }
    net::RPCClientPtr newClient() { return connectedClient(m_client->getIOService(), m_nServerPort); }
    void burst(int count) { m_control->requestByAlloc("standinBurst", BSON("count" << count)); }

private:
    std::string m_dir;
    pid_t m_upstream = -1, m_pricewell = -1;
    int m_nUpstreamPort = 0, m_nServerPort = 0;
    // Made after the programs are started: a child forked from a process whose engine exists
    // already would share its descriptors until it runs its program.
    std::unique_ptr<net::RPCEngine> m_client;
    net::RPCClientPtr m_control;
};

bson::BSONObj subscription(const std::string& code) {
    return BSON("platform_id" << 10000 << "market" << "SH" << "stock" << code);
}

// The store's server and 100 subscriber sockets counting "message" pushes on one thread.
class StoreRig {
public:
    StoreRig() {
        m_nPort = freePort();
        m_server = spawn({"redis-server", "--bind", "127.0.0.1", "--port", std::to_string(m_nPort), "--save", "",
                          "--appendonly", "no"});
        waitFor([&] {
            int fd = connectTo();
            if (fd < 0) return false;
            close(fd);
            return true;
        });
        const std::string sub = "*2\r\n$9\r\nSUBSCRIBE\r\n$1\r\nq\r\n";
        for (int i = 0; i < kSubscribers; ++i) {
            int fd = connectTo();
            write(fd, sub.data(), sub.size());
            m_subs.push_back(fd);
        }
        m_publisher = connectTo();
        m_reader = std::thread([this] { readLoop(); });
        waitFor([&] { return m_nSubscribed.load() >= kSubscribers; });
    }
    ~StoreRig() {
        m_bStop = true;
        m_reader.join();
        for (int fd : m_subs) close(fd);
        close(m_publisher);
        end(m_server);
    }
    void publish(int count, const std::string& payload) {
        std::string cmds;
        const std::string one = "*3\r\n$7\r\nPUBLISH\r\n$1\r\nq\r\n$" + std::to_string(payload.size()) + "\r\n" + payload + "\r\n";
        for (int i = 0; i < count; ++i) cmds += one;
        write(m_publisher, cmds.data(), cmds.size());
    }
    std::atomic<long long> delivered{0};

private:
    int connectTo() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<unsigned short>(m_nPort));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    // Counts the pushes by their kind marker, across read boundaries; drains the publisher.
    void readLoop() {
        const std::string message = "$7\r\nmessage\r\n", subscribed = "$9\r\nsubscribe\r\n";
        std::vector<pollfd> fds;
        for (int fd : m_subs) fds.push_back({fd, POLLIN, 0});
        fds.push_back({m_publisher, POLLIN, 0});
        std::vector<std::string> tails(fds.size());
        char buf[65536];
        while (!m_bStop) {
            if (poll(fds.data(), fds.size(), 50) <= 0) continue;
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                ssize_t n = read(fds[i].fd, buf, sizeof buf);
                if (n <= 0 || fds[i].fd == m_publisher) continue;
                std::string text = tails[i] + std::string(buf, static_cast<std::size_t>(n));
                for (std::size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1))
                    ++delivered;
                for (std::size_t at = text.find(subscribed); at != std::string::npos; at = text.find(subscribed, at + 1))
                    ++m_nSubscribed;
                tails[i] = text.substr(text.size() > message.size() ? text.size() - message.size() + 1 : 0);
            }
        }
    }
    int m_nPort = 0;
    pid_t m_server = -1;
    std::vector<int> m_subs;
    int m_publisher = -1;
    std::thread m_reader;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nSubscribed{0};
};

// The rigs of a benchmark are made once and ended with the process (their programs with them):
// the runs of one benchmark (Google Benchmark calls it more than once) share them.
struct PushRig {
    QuoteRig quotes{{"600000"}};
    StoreRig store;
    std::atomic<long long> delivered{0};
    std::vector<net::RPCClientPtr> clients;
    bool ready = false;
    PushRig() {
        for (int i = 0; i < kSubscribers; ++i) {
            clients.push_back(quotes.newClient());
            clients.back()->emitSubscribe("subscribeByCount", subscription("600000"),
                                          [this](const bson::BSONObj& r, const bson::BSONObj&, int) {
                                              if (r.hasField("data")) ++delivered;
                                          });
        }
        ready = waitFor([&] { return delivered.load() >= kSubscribers; });  // the first quote of each
    }
};

void Push(benchmark::State& state) {
    static PushRig shared;
    PushRig* rig = &shared;
    if (!rig->ready) {
        state.SkipWithError("subscribers not served");
        return;
    }
    QuoteRig& quotes = rig->quotes;
    StoreRig& store = rig->store;
    std::atomic<long long>& delivered = rig->delivered;
    const std::string payload(static_cast<std::size_t>(
                                  pricewell::QuoteReplayServer::pushOf({"SH", "600000", "bench", 10, 10.05, 1200, 12060}, 0).objsize()),
                              'x');
    double ours = 0, theirs = 0;
    const long long perRound = static_cast<long long>(kQuotesPerRound) * kSubscribers;
    for (auto _ : state) {
        long long start = delivered.load();
        auto t0 = Clock::now();
        quotes.burst(kQuotesPerRound);
        if (!waitFor([&] { return delivered.load() >= start + perRound; })) state.SkipWithError("pushes lost");
        auto t1 = Clock::now();
        long long startStore = store.delivered.load();
        store.publish(kQuotesPerRound, payload);
        if (!waitFor([&] { return store.delivered.load() >= startStore + perRound; })) state.SkipWithError("publishes lost");
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double deliveries = static_cast<double>(perRound) * static_cast<double>(state.iterations());
    state.counters["ours_per_s"] = deliveries / ours;
    state.counters["store_per_s"] = deliveries / theirs;
    state.counters["ratio"] = theirs / ours;
    state.SetItemsProcessed(static_cast<int64_t>(deliveries));
}
BENCHMARK(Push)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void ThousandCodes(benchmark::State& state) {
    std::vector<std::string> codes;
    for (int i = 0; i < kCodes; ++i) codes.push_back(codeOf(i));
    static QuoteRig quotes(codes);
    for (auto _ : state) {
        net::RPCClientPtr client = quotes.newClient();
        auto firsts = std::make_shared<std::vector<std::atomic<bool>>>(kCodes);
        auto got = std::make_shared<std::atomic<int>>(0);
        auto t0 = Clock::now();
        for (int i = 0; i < kCodes; ++i)
            client->emitSubscribe("subscribeByCount", subscription(codes[i]),
                                  [firsts, got, i](const bson::BSONObj& r, const bson::BSONObj&, int) {
                                      if (r.hasField("data") && !(*firsts)[i].exchange(true)) ++*got;
                                  });
        if (!waitFor([&] { return got->load() >= kCodes; })) state.SkipWithError("first pushes missing");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        client->close();
    }
    state.counters["codes"] = kCodes;
}
BENCHMARK(ThousandCodes)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
