// The networking layer measured with client and server in separate processes, as
// installations run them, for scripts/bench.sh (which sets the in-memory store's figures
// beside these, measured in the same rounds). Each mode prints one line of figures:
//
//   serve IO_THREADS            a server ("echo", "subscribe", "publish", "feedpublish"); prints "port N",
//                               runs until SIGTERM or SIGINT
//   roundtrip PORT CLIENTS IO_THREADS COUNT
//                               CLIENTS connections, one request in flight each (the next goes
//                               out from the answer's handler); prints "rps p50_us p99_us"
//   synccall PORT CALLERS COUNT synchronous calls from CALLERS threads of their own, one client
//                               each; prints "rps p50_us p99_us"
//   publish PORT COUNT DEPTH    COUNT publishes, DEPTH in flight, the next batch sent from the
//                               answer's handler of the last of the previous
//   feedpublish PORT COUNT DEPTH
//                               the same, each pushed by the server's feed thread (as a quote
//                               server pushes what its feed brings), not by the handler
//   subscribe PORT CONNS IO_THREADS EXPECTED
//                               CONNS subscriptions; prints "ready" once all are made, then
//                               counts pushes as they are delivered until EXPECTED have come
//                               (or none for a while); prints "delivered_per_s delivered"
//   respsubscribe PORT CONNS THREADS EXPECTED CHANNEL
//                               the same over the in-memory store's protocol: CONNS
//                               subscriptions to CHANNEL, PUBLISH messages counted at delivery
//   bareserve                   the floor under any design of the round trip: bare sockets,
//                               one thread, one read and one write per request, one wait per
//                               batch of ready sockets, answers of our echo's size; prints
//                               "port N", runs until SIGTERM or SIGINT
//   bareroundtrip PORT CLIENTS COUNT
//                               its client, one thread, requests of our echo's size, measured
//                               as roundtrip measures; prints "rps p50_us p99_us"
//
// The pushed document carries the text given as PAYLOAD in the environment (as the peer's
// publish carries it), so both sides deliver the same payload.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "wirelay/RPCEngine.h"

using namespace net;

namespace {

using Clock = std::chrono::steady_clock;
// A subscriber that sees no delivery for this long gives up counting.
constexpr auto QUIET_END = std::chrono::seconds(3);
constexpr auto GIVE_UP = std::chrono::seconds(60);
const char* const DEFAULT_PAYLOAD = "600000:10.5:10.49:10.51:123456789";

std::string payloadText() {
    const char* p = std::getenv("PAYLOAD");
    return p && *p ? p : DEFAULT_PAYLOAD;
}

// BUSY_POLL_MICROS in the environment sets the engine's busy poll (0: spinning off).
std::string engineConfig(int ioThreads, unsigned short port = 0) {
    std::string c = "[app]\nio_threads=" + std::to_string(ioThreads) + "\n";
    if (const char* spin = std::getenv("BUSY_POLL_MICROS")) c += "busy_poll_micros=" + std::string(spin) + "\n";
    if (port) c += "[peer]\naddress=127.0.0.1:" + std::to_string(port) + "\n";
    return c;
}

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void printLatencies(double seconds, std::vector<double>& all) {
    std::sort(all.begin(), all.end());
    const double p50 = all.empty() ? 0 : all[all.size() / 2];
    const double p99 = all.empty() ? 0 : all[std::min(all.size() - 1, all.size() * 99 / 100)];
    std::printf("%.0f %.1f %.1f\n", seconds > 0 ? all.size() / seconds : 0.0, p50, p99);
}

// Waits until `done` says so; false after `limit` without it.
class Latch {
public:
    void open() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bOpen = true;
        }
        m_cv.notify_all();
    }
    void reset() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bOpen = false;
    }
    bool wait(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, limit, [this] { return m_bOpen; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bOpen = false;
};

std::vector<RPCClientPtr> connectClients(RPCEngine& engine, int count) {
    std::vector<RPCClientPtr> clients;
    for (int i = 0; i < count; ++i) {
        auto c = engine.createClient("peer");
        c->subscribeByAlloc(FUNC_CONNECT, bson::BSONObj());
        clients.push_back(c);
    }
    return clients;
}

int serve(int ioThreads) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // every thread started below too

    struct Subscription {
        NetConnectionPtr conn;
        long long seq;
    };
    std::mutex mutex;
    // Replaced, never changed in place: a publish reads it without holding the mutex.
    auto subs = std::make_shared<const std::vector<Subscription>>();
    auto current = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return subs;
    };
    RPCFuncTable t;
    t["echo"] = [](const bson::BSONObj& p, long long, const NetConnectionPtr&) { return p; };
    t["subscribe"] = [&](const bson::BSONObj&, long long seq, const NetConnectionPtr& c) {
        std::lock_guard<std::mutex> lock(mutex);
        auto next = std::make_shared<std::vector<Subscription>>(*subs);
        next->push_back({c, seq});
        subs = next;
        return BSON("ok" << 1);
    };
    t[FUNC_ON_ERROR] = [&](const bson::BSONObj&, long long, const NetConnectionPtr& c) {
        std::lock_guard<std::mutex> lock(mutex);
        auto next = std::make_shared<std::vector<Subscription>>();
        for (const auto& s : *subs)
            if (s.conn != c) next->push_back(s);
        subs = next;
        return bson::BSONObj();
    };
    // As the peer's PUBLISH: the document to every subscription, answered with their number.
    t["publish"] = [&](const bson::BSONObj& p, long long, const NetConnectionPtr&) {
        const auto list = current();
        int n = 0;
        for (const auto& s : *list) n += RPCServer::sendData(p, s.seq, s.conn) ? 1 : 0;
        return BSON("n" << n);
    };

    // As a quote server's feed: "feedpublish" hands the document to a thread of the server's
    // own, which pushes it to every subscription (not from a handler).
    std::mutex feedMutex;
    std::condition_variable feedReady;
    std::vector<bson::BSONObj> feedQueue;
    bool feedStop = false;
    t["feedpublish"] = [&](const bson::BSONObj& p, long long, const NetConnectionPtr&) {
        {
            std::lock_guard<std::mutex> lock(feedMutex);
            feedQueue.push_back(p.getOwned());
        }
        feedReady.notify_one();
        return BSON("n" << static_cast<int>(current()->size()));
    };
    std::thread feed([&] {
        std::vector<bson::BSONObj> docs;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(feedMutex);
                feedReady.wait(lock, [&] { return feedStop || !feedQueue.empty(); });
                if (feedStop) return;
                docs.swap(feedQueue);
            }
            const auto list = current();
            // What the feed brought at once goes out in one write per subscriber.
            RPCServer::PushBatch batch;
            for (const auto& doc : docs)
                for (const auto& s : *list) RPCServer::sendData(doc, s.seq, s.conn);
            docs.clear();
        }
    });

    RPCEngine engine;
    engine.init(engineConfig(ioThreads) + "max_connections=0\n");
    auto server = engine.createRPCServer("bench");
    server->setFuncTable(t);
    server->start(true);
    std::printf("port %u\n", static_cast<unsigned>(server->port()));
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stopSignals, &sig);
    {
        std::lock_guard<std::mutex> lock(feedMutex);
        feedStop = true;
    }
    feedReady.notify_one();
    feed.join();
    {
        std::lock_guard<std::mutex> lock(mutex);
        subs = std::make_shared<const std::vector<Subscription>>();
    }
    engine.stop();
    return 0;
}

int roundTrip(unsigned short port, int clients, int ioThreads, long long count) {
    RPCEngine engine;
    engine.init(engineConfig(ioThreads, port));
    auto conns = connectClients(engine, clients);
    const bson::BSONObj params = BSON("key" << "key:__rand_int__" << "value" << payloadText());
    struct Chain {
        RPCClientPtr client;
        long long left = 0;
        bool measure = false;
        Clock::time_point sent;
        std::vector<double> micros;
        RPCResultFunc handler;
    };
    std::atomic<int> running{0};
    Latch done;
    std::vector<std::unique_ptr<Chain>> chains;
    for (auto& c : conns) {
        chains.emplace_back(new Chain);
        Chain* ch = chains.back().get();
        ch->client = c;
        ch->handler = [ch, &done, &running, &params](const bson::BSONObj&, const bson::BSONObj& err, int) {
            if (ch->measure) ch->micros.push_back(micros(Clock::now() - ch->sent));
            if (!isEmptyDoc(err) || --ch->left <= 0) {
                if (--running == 0) done.open();
                return;
            }
            ch->sent = Clock::now();
            ch->client->emitRequest("echo", params, ch->handler, 0);
        };
    }
    auto run = [&](long long perClient, bool measure) {
        running = clients;
        for (auto& ch : chains) {
            ch->left = perClient;
            ch->measure = measure;
            ch->micros.reserve(perClient);
            ch->sent = Clock::now();
            ch->client->emitRequest("echo", params, ch->handler, 0);
        }
    };
    // Warm-up: the connections, the allocator and the caches.
    run(std::max(1LL, count / clients / 20), false);
    if (!done.wait(std::chrono::seconds(60))) return 1;
    done.reset();
    const auto start = Clock::now();
    run(std::max(1LL, count / clients), true);
    if (!done.wait(std::chrono::seconds(120))) return 1;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (auto& ch : chains) all.insert(all.end(), ch->micros.begin(), ch->micros.end());
    printLatencies(seconds, all);
    std::fflush(stdout);
    conns.clear();
    engine.stop();
    return 0;
}

int syncCall(unsigned short port, int callers, long long count) {
    RPCEngine engine;
    engine.init(engineConfig(4, port));
    auto conns = connectClients(engine, callers);
    const bson::BSONObj params = BSON("key" << "key:__rand_int__" << "value" << payloadText());
    std::mutex mutex;
    std::vector<double> all;
    const long long perCaller = std::max(1LL, count / callers);
    auto runAll = [&](long long n, bool measure) {
        std::vector<std::thread> threads;
        for (auto& c : conns)
            threads.emplace_back([&, c] {
                std::vector<double> mine;
                mine.reserve(n);
                for (long long i = 0; i < n; ++i) {
                    const auto sent = Clock::now();
                    c->requestByAlloc("echo", params);
                    if (measure) mine.push_back(micros(Clock::now() - sent));
                }
                std::lock_guard<std::mutex> lock(mutex);
                all.insert(all.end(), mine.begin(), mine.end());
            });
        for (auto& t : threads) t.join();
    };
    runAll(std::max(1LL, perCaller / 20), false);
    const auto start = Clock::now();
    runAll(perCaller, true);
    printLatencies(std::chrono::duration<double>(Clock::now() - start).count(), all);
    std::fflush(stdout);
    conns.clear();
    engine.stop();
    return 0;
}

int publish(unsigned short port, long long count, int depth, const std::string& function) {
    RPCEngine engine;
    engine.init(engineConfig(1, port));
    auto conns = connectClients(engine, 1);
    RPCClientPtr client = conns.front();
    const bson::BSONObj doc = BSON("payload" << payloadText());
    Latch done;
    long long sent = 0, answered = 0;  // on the client's thread once started
    RPCResultFunc handler;
    auto batch = [&] {
        const long long n = std::min<long long>(depth, count - sent);
        for (long long i = 0; i < n; ++i) client->emitRequest(function, doc, handler, 0);
        sent += n;
    };
    handler = [&](const bson::BSONObj&, const bson::BSONObj&, int) {
        if (++answered < sent) return;
        if (sent >= count)
            done.open();
        else
            batch();
    };
    // The first batch from the client's thread, as every later one.
    client->emitRequest("echo", doc, [&](const bson::BSONObj&, const bson::BSONObj&, int) { batch(); }, 0);
    const bool ok = done.wait(std::chrono::seconds(120));
    conns.clear();
    engine.stop();
    return ok ? 0 : 1;
}

// Deliveries of a subscriber process. Each connection counts its own (no shared counter,
// no clock read per delivery); a watcher sums them every millisecond and notes when the first
// came and when the last expected came.
class Deliveries {
public:
    Deliveries(int conns, long long expected) : m_counts(conns), m_nExpected(expected) {}
    // On the connection's thread.
    void hit(int conn) {
        auto& c = m_counts[conn].n;
        c.store(c.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    // Prints "delivered_per_s delivered" once all expected have come, or none came for
    // QUIET_END.
    void waitAndPrint() {
        long long total = 0, last = 0;
        const auto start = Clock::now();
        Clock::time_point first, lastAt, lastChange = start;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            total = 0;
            for (const auto& c : m_counts) total += c.n.load(std::memory_order_relaxed);
            const auto now = Clock::now();
            if (total != last) {
                if (last == 0) first = now;
                lastAt = now;
                lastChange = now;
                last = total;
            }
            if (total >= m_nExpected || (total > 0 && now - lastChange > QUIET_END) || now - start > GIVE_UP) break;
        }
        const double seconds = std::chrono::duration<double>(lastAt - first).count();
        std::printf("%.0f %lld\n", seconds > 0 ? total / seconds : 0.0, total);
        std::fflush(stdout);
    }

private:
    struct alignas(64) Count {
        std::atomic<long long> n{0};
    };
    std::vector<Count> m_counts;
    const long long m_nExpected;
};

int subscribe(unsigned short port, int conns, int ioThreads, long long expected) {
    RPCEngine engine;
    engine.init(engineConfig(ioThreads, port));
    auto clients = connectClients(engine, conns);
    Deliveries deliveries(conns, expected);
    std::atomic<int> waiting{conns};
    Latch ready;
    for (int i = 0; i < conns; ++i) {
        auto first = std::make_shared<bool>(true);
        clients[i]->emitSubscribe("subscribe", bson::BSONObj(),
                                  [i, first, &deliveries, &waiting, &ready](const bson::BSONObj&, const bson::BSONObj& err, int) {
                                      if (*first) {  // the answer of the subscription itself
                                          *first = false;
                                          if (--waiting == 0) ready.open();
                                          return;
                                      }
                                      if (isEmptyDoc(err)) deliveries.hit(i);  // not the close's error
                                  });
    }
    if (!ready.wait(std::chrono::seconds(30))) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    deliveries.waitAndPrint();
    clients.clear();
    engine.stop();
    return 0;
}

// Subscriber connections over the in-memory store's protocol: each sends SUBSCRIBE and then
// counts the "message" arrays it reads. THREADS threads, each an epoll over its share.
class RespReader {
public:
    // Top-level replies complete in the buffer are taken off it; each reports its first
    // element (the push kind: "subscribe", "message").
    template <class OnReply>
    bool consume(OnReply onReply) {
        std::size_t off = 0;
        for (;;) {
            std::size_t end = off;
            std::string kind;
            const int r = parse(off, end, &kind);
            if (r < 0) return false;
            if (r == 0) break;
            onReply(kind);
            off = end;
        }
        m_buf.erase(0, off);
        return true;
    }
    std::string& buffer() { return m_buf; }

private:
    // 1: one value parsed (end set), 0: incomplete, -1: not the protocol.
    // kind: where the text of the value (of an array: of its first element) goes, or null.
    int parse(std::size_t at, std::size_t& end, std::string* kind) {
        const std::size_t eol = m_buf.find("\r\n", at);
        if (eol == std::string::npos) return 0;
        if (eol == at) return -1;
        const char type = m_buf[at];
        const long long n = std::atoll(m_buf.c_str() + at + 1);
        std::size_t pos = eol + 2;
        switch (type) {
            case '*':
                for (long long i = 0; i < n; ++i) {
                    const int r = parse(pos, pos, i == 0 ? kind : nullptr);
                    if (r <= 0) return r;
                }
                break;
            case '$':
                if (n >= 0) {
                    if (m_buf.size() < pos + n + 2) return 0;
                    if (kind) kind->assign(m_buf, pos, static_cast<std::size_t>(n));
                    pos += n + 2;
                }
                break;
            case ':':
            case '+':
            case '-':
                break;
            default:
                return -1;
        }
        end = pos;
        return 1;
    }
    std::string m_buf;
};

int respSubscribe(unsigned short port, int conns, int threads, long long expected, const std::string& channel) {
    Deliveries deliveries(conns, expected);
    std::atomic<int> waiting{conns};
    Latch ready;
    std::atomic<bool> stop{false};
    const std::string command = "*2\r\n$9\r\nSUBSCRIBE\r\n$" + std::to_string(channel.size()) + "\r\n" + channel + "\r\n";
    std::vector<std::thread> workers;
    std::atomic<bool> failed{false};
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            const int ep = epoll_create1(0);
            std::vector<int> fds;
            std::vector<RespReader> readers;
            std::vector<int> ids;
            for (int i = t; i < conns; i += threads) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_port = htons(port);
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                const int one = 1;
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
                    ::write(fd, command.data(), command.size()) != static_cast<ssize_t>(command.size())) {
                    failed = true;
                    ready.open();
                    return;
                }
                epoll_event ev{};
                ev.events = EPOLLIN;
                ev.data.u32 = static_cast<std::uint32_t>(fds.size());
                epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
                fds.push_back(fd);
                ids.push_back(i);
            }
            readers.resize(fds.size());
            std::vector<epoll_event> events(64);
            char chunk[64 * 1024];
            while (!stop) {
                const int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), 100);
                for (int e = 0; e < n; ++e) {
                    const std::uint32_t k = events[e].data.u32;
                    const ssize_t got = ::read(fds[k], chunk, sizeof chunk);
                    if (got <= 0) {
                        epoll_ctl(ep, EPOLL_CTL_DEL, fds[k], nullptr);
                        continue;
                    }
                    RespReader& r = readers[k];
                    r.buffer().append(chunk, static_cast<std::size_t>(got));
                    r.consume([&](const std::string& kind) {
                        if (kind == "message")
                            deliveries.hit(ids[k]);
                        else if (kind == "subscribe" && --waiting == 0)
                            ready.open();
                    });
                }
            }
            for (int fd : fds) ::close(fd);
            ::close(ep);
        });
    const bool ok = ready.wait(std::chrono::seconds(30)) && !failed;
    if (ok) {
        std::printf("ready\n");
        std::fflush(stdout);
        deliveries.waitAndPrint();
    }
    stop = true;
    for (auto& w : workers) w.join();
    return ok ? 0 : 1;
}

// Bytes of our echo request and of its answer, as roundtrip and serve exchange them.
struct EchoSizes {
    std::size_t request, answer;
};
EchoSizes echoSizes() {
    const bson::BSONObj params = BSON("key" << "key:__rand_int__" << "value" << payloadText());
    NetPackage request(1, PACKAGE_REQUEST);
    request.setName("echo");
    request.setBody(params);
    NetPackage answer(1, PACKAGE_REPLY);
    answer.setReply(0, params);
    return {request.encode().size(), answer.encode().size()};
}

// Sockets of one side of the bare round trip: each read takes what is there (until a short
// read), each complete request or answer is counted off the bytes read.
struct BareSocket {
    int fd = -1;
    std::size_t pending = 0;  // bytes of the frame being read
    Clock::time_point sent;
    long long left = 0;
};

// Reads what the socket holds; the frames of `frame` bytes completed; -1 when it ended.
long long readFrames(BareSocket& s, std::size_t frame, char* buf, std::size_t room) {
    long long done = 0;
    for (;;) {
        const ssize_t n = ::read(s.fd, buf, room);
        if (n == 0) return -1;
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? done : (errno == EINTR ? done : -1);
        s.pending += static_cast<std::size_t>(n);
        done += static_cast<long long>(s.pending / frame);
        s.pending %= frame;
        if (static_cast<std::size_t>(n) < room) return done;
    }
}

bool writeAll(int fd, const std::string& bytes) {
    return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void setNoDelay(int fd) {
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

int bareServe() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    const EchoSizes sizes = echoSizes();
    const std::string answer(sizes.answer, 'a');
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 128) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 1;
    const int ep = epoll_create1(0);
    const int stop = signalfd(-1, &stopSignals, SFD_NONBLOCK);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listener;
    epoll_ctl(ep, EPOLL_CTL_ADD, listener, &ev);
    ev.data.fd = stop;
    epoll_ctl(ep, EPOLL_CTL_ADD, stop, &ev);
    std::printf("port %u\n", static_cast<unsigned>(ntohs(a.sin_port)));
    std::fflush(stdout);
    std::vector<BareSocket> socks;  // by descriptor
    std::vector<epoll_event> events(128);
    std::vector<char> buf(64 * 1024);
    for (;;) {
        const int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), -1);
        for (int e = 0; e < n; ++e) {
            const int fd = events[e].data.fd;
            if (fd == stop) {
                for (const auto& s : socks)
                    if (s.fd >= 0) ::close(s.fd);
                ::close(listener);
                ::close(stop);
                ::close(ep);
                return 0;
            }
            if (fd == listener) {
                int c;
                while ((c = ::accept(listener, nullptr, nullptr)) >= 0) {
                    setNoDelay(c);
                    if (socks.size() <= static_cast<std::size_t>(c)) socks.resize(c + 1);
                    socks[c] = BareSocket();
                    socks[c].fd = c;
                    epoll_event ce{};
                    ce.events = EPOLLIN | EPOLLET;
                    ce.data.fd = c;
                    epoll_ctl(ep, EPOLL_CTL_ADD, c, &ce);
                }
                continue;
            }
            BareSocket& s = socks[fd];
            const long long got = readFrames(s, sizes.request, buf.data(), buf.size());
            bool ok = got >= 0;
            for (long long i = 0; ok && i < got; ++i) ok = writeAll(fd, answer);
            if (!ok) {
                ::close(fd);
                s.fd = -1;
            }
        }
    }
}

int bareRoundTrip(unsigned short port, int clients, long long count) {
    const EchoSizes sizes = echoSizes();
    const std::string request(sizes.request, 'r');
    const int ep = epoll_create1(0);
    std::vector<BareSocket> socks(clients);
    for (int i = 0; i < clients; ++i) {
        BareSocket& s = socks[i];
        s.fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 1;
        setNoDelay(s.fd);
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLET;
        ev.data.u32 = static_cast<std::uint32_t>(i);
        epoll_ctl(ep, EPOLL_CTL_ADD, s.fd, &ev);
    }
    std::vector<epoll_event> events(128);
    std::vector<char> buf(64 * 1024);
    std::vector<double> all;
    // One request in flight per socket; the next goes out as its answer is read.
    auto run = [&](long long perClient, bool measure) {
        int running = clients;
        for (auto& s : socks) {
            s.left = perClient;
            s.sent = Clock::now();
            if (!writeAll(s.fd, request)) return false;
        }
        while (running > 0) {
            const int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), 10000);
            if (n <= 0) return false;
            for (int e = 0; e < n; ++e) {
                BareSocket& s = socks[events[e].data.u32];
                const long long got = readFrames(s, sizes.answer, buf.data(), buf.size());
                if (got < 0) return false;
                if (got == 0) continue;
                if (measure) all.push_back(micros(Clock::now() - s.sent));
                if (--s.left == 0) {
                    --running;
                    continue;
                }
                s.sent = Clock::now();
                if (!writeAll(s.fd, request)) return false;
            }
        }
        return true;
    };
    if (!run(std::max(1LL, count / clients / 20), false)) return 1;
    all.reserve(count);
    const auto start = Clock::now();
    if (!run(std::max(1LL, count / clients), true)) return 1;
    printLatencies(std::chrono::duration<double>(Clock::now() - start).count(), all);
    std::fflush(stdout);
    for (const auto& s : socks) ::close(s.fd);
    ::close(ep);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    auto arg = [&](int i) { return i < argc ? std::atoll(argv[i]) : 0LL; };
    const auto port = static_cast<unsigned short>(arg(2));
    if (mode == "serve" && argc == 3) return serve(static_cast<int>(arg(2)));
    if (mode == "roundtrip" && argc == 6) return roundTrip(port, arg(3), arg(4), arg(5));
    if (mode == "synccall" && argc == 5) return syncCall(port, arg(3), arg(4));
    if (mode == "publish" && argc == 5) return publish(port, arg(3), arg(4), "publish");
    if (mode == "feedpublish" && argc == 5) return publish(port, arg(3), arg(4), "feedpublish");
    if (mode == "subscribe" && argc == 6) return subscribe(port, arg(3), arg(4), arg(5));
    if (mode == "respsubscribe" && argc == 7) return respSubscribe(port, arg(3), arg(4), arg(5), argv[6]);
    if (mode == "bareserve" && argc == 2) return bareServe();
    if (mode == "bareroundtrip" && argc == 5) return bareRoundTrip(port, static_cast<int>(arg(3)), arg(4));
    std::fprintf(stderr, "usage: see the head of wirelay_remote.cpp\n");
    return 2;
}
