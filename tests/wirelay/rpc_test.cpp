#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "RpcFixture.h"
#include "toolbox/YVError.h"

using namespace net;
using wiretest::Call;
using wiretest::Collector;

namespace {

class Rpc : public wiretest::RpcFixture {};

// Subscribes to "connect" and, like the daemon client, subscribes again after each error
// (until the client is closed).
void resubscribeOnError(const RPCClientPtr& client, const Collector& events) {
    boost::weak_ptr<RPCClient> weak = client;
    client->emitSubscribe("connect", bson::BSONObj(), [weak, events](const bson::BSONObj& r, const bson::BSONObj& e, int) {
        events.add(Call{r.getOwned(), e.getOwned()});
        if (isEmptyDoc(e) || wiretest::errorId(e) == WIRE_ERR_CLOSED) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (auto c = weak.lock()) resubscribeOnError(c, events);
    });
}

bson::BSONObj echo(const bson::BSONObj& p, long long, const NetConnectionPtr&) { return BSON("echo" << p); }

TEST_F(Rpc, ManyAnswersToOneRequestArriveInOrder) {
    constexpr int PUSHES = 200;
    RPCFuncTable t;
    t["subscribeByCount"] = [](const bson::BSONObj& p, long long seq, const NetConnectionPtr& c) {
        for (int i = 0; i < PUSHES; ++i) RPCServer::sendData(BSON("i" << i), seq, c, ANSWER_OK, 0);
        return bson::BSONObj();
    };
    startServer(t);
    auto client = connectedClient();
    Collector pushes;
    client->emitSubscribe("subscribeByCount", BSON("code" << "600000"), pushes.handler());
    ASSERT_TRUE(pushes.waitFor(PUSHES));
    auto calls = pushes.calls();
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(PUSHES));
    for (int i = 0; i < PUSHES; ++i) {
        EXPECT_TRUE(calls[i].ok());
        EXPECT_EQ(calls[i].result["i"].numberInt(), i);
    }
}

TEST_F(Rpc, AnswerReturnedByTheHandlerReachesTheRequest) {
    RPCFuncTable t;
    t["echo"] = echo;
    t["quiet"] = [](const bson::BSONObj&, long long, const NetConnectionPtr&) { return bson::BSONObj(); };
    startServer(t);
    auto client = connectedClient();
    Collector got;
    client->emitRequest("echo", BSON("x" << 5), got.handler(), 0);
    ASSERT_TRUE(got.waitFor(1));
    EXPECT_EQ(got.calls()[0].result["echo"].Obj()["x"].numberInt(), 5);

    // The synchronous form returns the same answer.
    bson::BSONObj r = client->requestByAlloc("echo", BSON("y" << 1), NetPackageAlloc::defaultInstance(), 0);
    EXPECT_EQ(r["echo"].Obj()["y"].numberInt(), 1);
}

// A caller that sees the client connected can use it at once: the connection is reported
// only after calls are taken, not in between.
TEST_F(Rpc, ACallRightAfterTheClientReportsItselfConnectedIsTaken) {
    RPCFuncTable t;
    t["echo"] = echo;
    startServer(t);
    constexpr int CLIENTS = 300;
    for (int i = 0; i < CLIENTS; ++i) {
        auto c = boost::make_shared<RPCClient>(m_io->io(), "127.0.0.1", m_port);
        c->setConfig(quickConfig());
        m_clients.push_back(c);
        c->connect();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!c->isConnected() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
        ASSERT_TRUE(c->isConnected()) << "client " << i;
        Collector got;
        c->emitRequest("echo", BSON("i" << i), got.handler(), 0);
        ASSERT_TRUE(got.waitFor(1));
        ASSERT_TRUE(got.calls()[0].ok()) << "client " << i << ": " << got.calls()[0].error.toString();
        c->close();
    }
}

TEST_F(Rpc, NotificationReachesEveryConnection) {
    startServer(RPCFuncTable());
    std::vector<std::shared_ptr<Collector>> got;
    for (int i = 0; i < 3; ++i) {
        auto client = connectedClient();
        auto c = std::make_shared<Collector>();
        got.push_back(c);
        client->setNotificationFunc([c](const std::string& name, const bson::BSONObj& p) {
            c->add(Call{BSON("name" << name << "p" << p), bson::BSONObj()});
        });
    }
    ASSERT_TRUE(wiretest::waitUntil([&] { return m_server->connections().size() == 3; }));
    // setNotificationFunc is posted: a round trip on each client makes sure it is in place.
    for (auto& c : m_clients) EXPECT_THROW(c->requestByAlloc("nothing", bson::BSONObj()), bson::BSONObj);

    m_server->sendNotification(BSON("market" << "SH"), "onMarketStatus");
    for (auto& c : got) {
        ASSERT_TRUE(c->waitFor(1));
        EXPECT_EQ(c->calls()[0].result["name"].str(), "onMarketStatus");
        EXPECT_EQ(c->calls()[0].result["p"].Obj()["market"].str(), "SH");
    }
    // The one-connection form reaches only that connection.
    RPCServer::sendNotification(BSON("n" << 1), "stockListStatus", m_server->connections()[0], 0);
    ASSERT_TRUE(wiretest::waitUntil([&] {
        std::size_t total = 0;
        for (auto& c : got) total += c->size();
        return total == 4;
    }));
}

struct ThrowCase {
    const char* what;
    RPCFunc handler;
    int expectedId;            // error_id expected, 0 = only check non-empty
    const char* expectedField;  // a field the error must hold, or null
};

TEST_F(Rpc, ThrownErrorsReachTheCallerAsErrorDocuments) {
    const ThrowCase cases[] = {
        {"YVError", [](const bson::BSONObj&, long long, const NetConnectionPtr&) -> bson::BSONObj {
             throw utils::YVError(-1, "can not find tag");
         }, -1, "error_msg"},
        {"BSON object", [](const bson::BSONObj&, long long, const NetConnectionPtr&) -> bson::BSONObj {
             throw BSON("error" << "not logined");
         }, 0, "error"},
        {"empty BSON object", [](const bson::BSONObj&, long long, const NetConnectionPtr&) -> bson::BSONObj {
             throw bson::BSONObj();
         }, WIRE_ERR_HANDLER, nullptr},
        {"std exception", [](const bson::BSONObj&, long long, const NetConnectionPtr&) -> bson::BSONObj {
             throw std::runtime_error("boom");
         }, WIRE_ERR_HANDLER, nullptr},
        {"integer", [](const bson::BSONObj&, long long, const NetConnectionPtr&) -> bson::BSONObj { throw 5; },
         WIRE_ERR_HANDLER, nullptr},
    };
    RPCFuncTable t;
    for (const auto& c : cases) t[c.what] = c.handler;
    startServer(t);
    auto client = connectedClient();
    for (const auto& c : cases) {
        Collector got;
        client->emitRequest(c.what, bson::BSONObj(), got.handler(), 0);
        ASSERT_TRUE(got.waitFor(1)) << c.what;
        const Call call = got.calls()[0];
        EXPECT_FALSE(call.ok()) << c.what;
        EXPECT_TRUE(isEmptyDoc(call.result)) << c.what;
        if (c.expectedId) {
            EXPECT_EQ(wiretest::errorId(call.error), c.expectedId) << c.what;
        }
        if (c.expectedField) {
            EXPECT_TRUE(call.error.hasField(c.expectedField)) << c.what << call.error.toString();
        }
    }
    // Unknown function, and the synchronous form throwing the error document.
    try {
        client->requestByAlloc("noSuchFunction", bson::BSONObj());
        ADD_FAILURE() << "no error thrown";
    } catch (const bson::BSONObj& err) {
        EXPECT_EQ(wiretest::errorId(err), WIRE_ERR_NO_FUNCTION);
    }
}

TEST_F(Rpc, RequestTimesOutOnceAndALateAnswerIsDropped) {
    std::mutex m;
    NetConnectionPtr heldConn;
    long long heldSeq = 0;
    RPCFuncTable t;
    t["slow"] = [&](const bson::BSONObj&, long long seq, const NetConnectionPtr& c) {
        std::lock_guard<std::mutex> lock(m);
        heldConn = c;
        heldSeq = seq;
        return bson::BSONObj();
    };
    t["echo"] = echo;
    startServer(t);
    auto cfg = quickConfig();
    cfg.requestTimeoutSecond = 1;
    auto client = connectedClient(cfg);
    Collector got;
    client->emitRequest("slow", bson::BSONObj(), got.handler(), 0);
    ASSERT_TRUE(got.waitFor(1, 5));
    EXPECT_EQ(wiretest::errorId(got.calls()[0].error), WIRE_ERR_TIMEOUT);

    {
        std::lock_guard<std::mutex> lock(m);
        ASSERT_TRUE(heldConn);
        RPCServer::sendData(BSON("late" << true), heldSeq, heldConn, ANSWER_OK, 0);
    }
    // Answers on one connection keep their order: once the echo is back the late answer
    // has been read too.
    EXPECT_NO_THROW(client->requestByAlloc("echo", bson::BSONObj()));
    EXPECT_EQ(got.size(), 1u);
}

// Callers on several threads write their requests themselves, some too large for the socket
// to take at once, while the server pushes on the same connection: every frame arrives whole
// and every caller gets its own answer.
TEST_F(Rpc, CallersOnManyThreadsEachGetTheirOwnAnswer) {
    constexpr int THREADS = 8, CALLS = 150, PUSHES = 2000;
    RPCFuncTable t;
    t["echo"] = echo;
    t["stream"] = [](const bson::BSONObj&, long long seq, const NetConnectionPtr& c) {
        std::thread([seq, c]() {
            for (int i = 0; i < PUSHES; ++i) RPCServer::sendData(BSON("i" << i), seq, c, ANSWER_OK, 0);
        }).detach();
        return bson::BSONObj();
    };
    startServer(t);
    auto client = connectedClient();
    Collector pushes;
    client->emitSubscribe("stream", bson::BSONObj(), pushes.handler());
    const std::string large(3 * 1024 * 1024, 'x');
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int th = 0; th < THREADS; ++th)
        callers.emplace_back([&, th]() {
            for (int i = 0; i < CALLS; ++i) {
                // Every tenth call of two threads is larger than the socket's buffers.
                const bool big = th < 2 && i % 10 == 0;
                bson::BSONObj answer =
                    client->requestByAlloc("echo", big ? BSON("t" << th << "i" << i << "blob" << large) : BSON("t" << th << "i" << i));
                const bson::BSONObj e = answer["echo"].Obj();
                if (e["t"].numberInt() != th || e["i"].numberInt() != i || (big && e["blob"].str() != large)) ++wrong;
            }
        });
    for (auto& c : callers) c.join();
    EXPECT_EQ(wrong.load(), 0);
    ASSERT_TRUE(pushes.waitFor(PUSHES));
    auto calls = pushes.calls();
    for (int i = 0; i < PUSHES; ++i) ASSERT_EQ(calls[i].result["i"].numberInt(), i);
}

// A caller reading the socket for its answer stops once another caller has read that answer
// and handed it to the strand: without a time-out to end its wait, it would otherwise sit on
// the socket until more bytes came.
TEST_F(Rpc, AnAnswerReadByAnotherCallerEndsTheWaitWithoutATimeOut) {
    constexpr int THREADS = 8, CALLS = 150;
    const std::string large(3 * 1024 * 1024, 'x');
    RPCFuncTable t;
    t["echo"] = echo;
    startServer(t);
    auto cfg = quickConfig();
    cfg.requestTimeoutSecond = 0;
    auto client = connectedClient(cfg);
    std::atomic<int> finished{0}, wrong{0};
    Collector errors;
    std::vector<std::thread> callers;
    for (int th = 0; th < THREADS; ++th)
        callers.emplace_back([&, th]() {
            for (int i = 0; i < CALLS; ++i) {
                try {
                    // Answers larger than the socket's buffers take several reads.
                    const bool big = th < 2 && i % 10 == 0;
                    const bson::BSONObj answer = client->requestByAlloc(
                        "echo", big ? BSON("t" << th << "i" << i << "blob" << large) : BSON("t" << th << "i" << i));
                    const bson::BSONObj e = answer["echo"].Obj();
                    if (e["t"].numberInt() != th || e["i"].numberInt() != i) ++wrong;
                } catch (const bson::BSONObj& err) {
                    errors.add(Call{bson::BSONObj(), err.getOwned()});  // the close below ends a stuck call
                    break;
                } catch (const std::exception& e) {
                    errors.add(Call{bson::BSONObj(), BSON("what" << e.what())});
                    break;
                }
            }
            ++finished;
        });
    const bool all = wiretest::waitUntil([&] { return finished.load() == THREADS; }, std::chrono::seconds(60));
    if (!all) client->close();  // lets the stuck callers go
    for (auto& c : callers) c.join();
    EXPECT_TRUE(all) << "a caller kept waiting for an answer that had come";
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(errors.size(), 0u) << (errors.size() ? errors.calls()[0].error.toString() : std::string());
}

// One timer serves every time-out: requests made at different times each end once, at their
// own deadline, and a request after a quiet spell is timed again.
TEST_F(Rpc, EachRequestTimesOutOnceAtItsOwnDeadline) {
    RPCFuncTable t;
    t["slow"] = [](const bson::BSONObj&, long long, const NetConnectionPtr&) { return bson::BSONObj(); };
    t["echo"] = echo;
    startServer(t);
    auto cfg = quickConfig();
    cfg.requestTimeoutSecond = 1;
    auto client = connectedClient(cfg);
    using Clock = std::chrono::steady_clock;
    Collector first, second, third;
    const auto start = Clock::now();
    client->emitRequest("slow", bson::BSONObj(), first.handler(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const auto secondSent = Clock::now();
    client->emitRequest("slow", bson::BSONObj(), second.handler(), 0);
    EXPECT_NO_THROW(client->requestByAlloc("echo", bson::BSONObj()));
    ASSERT_TRUE(first.waitFor(1, 5));
    ASSERT_TRUE(second.waitFor(1, 5));
    // Judged by when each answer came, not by when this thread looked: a loaded machine only
    // makes answers later.
    EXPECT_GE(second.calls()[0].at - secondSent, std::chrono::milliseconds(900))
        << "the second request ended before its own deadline: with the first";
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1600));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    client->emitRequest("slow", bson::BSONObj(), third.handler(), 0);
    ASSERT_TRUE(third.waitFor(1, 5));
    for (const Collector* c : {&first, &second, &third}) {
        ASSERT_EQ(c->size(), 1u);
        EXPECT_EQ(wiretest::errorId(c->calls()[0].error), WIRE_ERR_TIMEOUT);
    }
}

// A caller that reads its answer itself waits in the socket's read: a time-out, the server
// cutting the connection and the client closed from another thread each end that wait with
// their own error, never leaving the caller on the socket.
TEST_F(Rpc, ACallerWaitingInItsReadIsEndedByATimeOutACutAndAClose) {
    struct Case {
        const char* name;
        const char* function;
        int timeoutSeconds;
        bool closeClient;
        int error;
    };
    const Case cases[] = {
        {"time-out", "slow", 1, false, WIRE_ERR_TIMEOUT},
        {"server cuts", "cut", 0, false, WIRE_ERR_CONNECTION_LOST},
        {"client closed", "slow", 0, true, WIRE_ERR_CLOSED},
    };
    std::atomic<int> slowSeen{0};
    RPCFuncTable t;
    t["echo"] = echo;
    t["slow"] = [&](const bson::BSONObj&, long long, const NetConnectionPtr&) {
        ++slowSeen;
        return bson::BSONObj();
    };
    t["cut"] = [](const bson::BSONObj&, long long, const NetConnectionPtr& c) {
        c->close();
        return bson::BSONObj();
    };
    startServer(t);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cfg = quickConfig();
        cfg.requestTimeoutSecond = c.timeoutSeconds;
        cfg.reconnectSecond = 0;
        auto client = connectedClient(cfg);
        // The first calls take the socket out of the reactor: the next one reads on this thread.
        for (int i = 0; i < 2; ++i) ASSERT_NO_THROW(client->requestByAlloc("echo", BSON("warm" << i)));
        const int seenBefore = slowSeen.load();
        std::thread closer;
        if (c.closeClient)
            closer = std::thread([&] {
                if (wiretest::waitUntil([&] { return slowSeen.load() > seenBefore; })) client->close();
            });
        int error = 0;
        try {
            client->requestByAlloc(c.function, bson::BSONObj());
        } catch (const bson::BSONObj& err) {
            error = wiretest::errorId(err);
        }
        if (closer.joinable()) closer.join();
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(Rpc, ConnectionEventsCarryTheClientsAddress) {
    std::mutex m;
    std::vector<std::string> connected, lost;
    RPCFuncTable t;
    t[FUNC_ON_CONNECTED] = [&](const bson::BSONObj&, long long, const NetConnectionPtr& c) {
        std::lock_guard<std::mutex> lock(m);
        connected.push_back(c->peerAddress());
        return bson::BSONObj();
    };
    t[FUNC_ON_ERROR] = [&](const bson::BSONObj&, long long, const NetConnectionPtr& c) {
        std::lock_guard<std::mutex> lock(m);
        lost.push_back(c->peerAddress());
        return bson::BSONObj();
    };
    startServer(t);
    auto a = connectedClient();
    auto b = connectedClient();
    ASSERT_TRUE(wiretest::waitUntil([&] {
        std::lock_guard<std::mutex> lock(m);
        return connected.size() == 2;
    }));
    EXPECT_EQ(std::set<std::string>(connected.begin(), connected.end()),
              (std::set<std::string>{a->localAddress(), b->localAddress()}));
    EXPECT_EQ(a->remoteAddress(), "127.0.0.1:" + std::to_string(m_port));

    const std::string aAddr = a->localAddress();
    Collector disc;
    a->emitRequest(FUNC_DISCONNECT, bson::BSONObj(), disc.handler(), 0);
    ASSERT_TRUE(disc.waitFor(1));
    EXPECT_TRUE(disc.calls()[0].result["success"].trueValue());
    ASSERT_TRUE(wiretest::waitUntil([&] {
        std::lock_guard<std::mutex> lock(m);
        return lost.size() == 1;
    }));
    EXPECT_EQ(lost[0], aAddr);
    EXPECT_FALSE(a->isConnected());
}

TEST_F(Rpc, SendToAClosedConnectionIsANoOp) {
    std::mutex m;
    NetConnectionPtr held;
    RPCFuncTable t;
    t[FUNC_ON_CONNECTED] = [&](const bson::BSONObj&, long long, const NetConnectionPtr& c) {
        std::lock_guard<std::mutex> lock(m);
        held = c;
        return bson::BSONObj();
    };
    startServer(t);
    auto client = connectedClient();
    // The client may see its connection before the server has set it up.
    ASSERT_TRUE(wiretest::waitUntil([&] {
        std::lock_guard<std::mutex> lock(m);
        return static_cast<bool>(held);
    }));
    client->close();
    ASSERT_TRUE(wiretest::waitUntil([&] { return m_server->connections().empty(); }));
    std::lock_guard<std::mutex> lock(m);
    EXPECT_FALSE(held->isOpen());
    EXPECT_FALSE(RPCServer::sendData(BSON("x" << 1), 1, held, ANSWER_OK, 0));
    EXPECT_FALSE(RPCServer::sendNotification(BSON("x" << 1), "n", held, 0));
    EXPECT_FALSE(RPCServer::sendData(BSON("x" << 1), 1, NetConnectionPtr(), ANSWER_OK, 0));
}

TEST_F(Rpc, RequestWhileNotConnectedGetsAnErrorAtOnce) {
    startServer(RPCFuncTable());
    auto client = boost::make_shared<RPCClient>(m_io->io(), "127.0.0.1", m_port);
    Collector got;
    client->emitRequest("echo", bson::BSONObj(), got.handler(), 0);
    ASSERT_TRUE(got.waitFor(1));
    EXPECT_EQ(wiretest::errorId(got.calls()[0].error), WIRE_ERR_NOT_CONNECTED);
}

TEST_F(Rpc, ClientReconnectsAfterTheServerRestarts) {
    RPCFuncTable t;
    t["echo"] = echo;
    startServer(t);
    const unsigned short port = m_port;

    // A subscriber in the daemon client's manner: on an error it subscribes again.
    auto client = boost::make_shared<RPCClient>(m_io->io(), "127.0.0.1", port);
    client->setConfig(quickConfig());
    m_clients.push_back(client);
    Collector events;
    resubscribeOnError(client, events);
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_TRUE(events.calls()[0].ok());

    m_server->stop();
    m_server.reset();
    ASSERT_TRUE(wiretest::waitUntil([&] { return !client->isConnected(); }, std::chrono::seconds(30)));
    // Keep the port bound (not listening) while the server is down, so that no server of a
    // test running in parallel takes it: connects are refused as with a stopped server.
    boost::asio::ip::tcp::acceptor placeholder(m_io->io());
    placeholder.open(boost::asio::ip::tcp::v4());
    placeholder.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true));
    ASSERT_TRUE(wiretest::waitUntil([&] {
        boost::system::error_code ec;
        placeholder.bind({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
        return !ec;
    }));
    ASSERT_TRUE(events.waitFor(2));
    EXPECT_FALSE(events.calls()[1].ok());

    startServer(t, port);
    ASSERT_EQ(m_port, port);
    placeholder.close();
    ASSERT_TRUE(wiretest::waitUntil([&] {
        auto calls = events.calls();
        return !calls.empty() && calls.back().ok() && calls.size() >= 3;
    }));
    EXPECT_TRUE(client->isConnected());
    EXPECT_NO_THROW(client->requestByAlloc("echo", BSON("again" << 1)));
}

TEST_F(Rpc, KeepAliveDropsASilentServer) {
    // A listener that accepts and never answers anything.
    boost::asio::ip::tcp::acceptor acceptor(m_io->io(), {boost::asio::ip::make_address("127.0.0.1"), 0});
    boost::asio::ip::tcp::socket peer(m_io->io());
    acceptor.async_accept(peer, [](const boost::system::error_code&) {});
    m_port = acceptor.local_endpoint().port();

    auto cfg = quickConfig();
    cfg.keepAliveCheckSecond = 1;
    cfg.reconnectSecond = 0;
    auto client = boost::make_shared<RPCClient>(m_io->io(), "127.0.0.1", m_port);
    client->setConfig(cfg);
    Collector events;
    client->emitSubscribe("connect", bson::BSONObj(), events.handler());
    ASSERT_TRUE(events.waitFor(1));
    ASSERT_TRUE(events.calls()[0].ok());
    ASSERT_TRUE(events.waitFor(2, 10));
    EXPECT_EQ(wiretest::errorId(events.calls()[1].error), WIRE_ERR_CONNECTION_LOST);
    client->close();
    boost::system::error_code ec;
    acceptor.close(ec);
}

TEST_F(Rpc, PendingRequestsAreToldOnceWhenTheConnectionIsLost) {
    std::atomic<int> seen{0};
    RPCFuncTable t;
    t["hang"] = [&](const bson::BSONObj&, long long, const NetConnectionPtr& c) {
        ++seen;
        c->close();
        return bson::BSONObj();
    };
    startServer(t);
    auto client = connectedClient();
    Collector got;
    client->emitRequest("hang", bson::BSONObj(), got.handler(), 0);
    ASSERT_TRUE(got.waitFor(1));
    EXPECT_EQ(wiretest::errorId(got.calls()[0].error), WIRE_ERR_CONNECTION_LOST);
    client->close();
    ASSERT_TRUE(wiretest::waitUntil([&] { return !client->isConnected(); }));
    EXPECT_EQ(got.size(), 1u);
}

}  // namespace

namespace {

// The daemon's way of answering: a reply package of its own, built by the allocator, with
// the {status, params} envelope; and the client's package forms with a parameter builder.
TEST_F(Rpc, ReplyPackagesAndParameterBuildersWork) {
    RPCFuncTable t;
    t["loginClient"] = [](const bson::BSONObj& p, long long seq, const NetConnectionPtr& c) {
        NetPackagePtr pkg = NetPackageAlloc::defaultInstance()->makeRequest(seq, PACKAGE_REPLY, c->mode() == 2 ? 2 : 0);
        const bool known = p["client_id"].numberInt() == 1;
        pkg->setBody(known ? BSON("status" << 0 << "params" << BSON("success" << true))
                           : BSON("status" << 1 << "params" << BSON("error" << "not logined")));
        EXPECT_GT(pkg->size(), 5);
        c->sendPackage(pkg, true);
        return bson::BSONObj();
    };
    startServer(t);
    auto client = connectedClient();

    IRPCParamBuilderPtr b = IRPCParamBuilder::createCommonBuilder();
    b->setMethod("loginClient");
    b->params().append("client_id", 1);
    b->finish();
    EXPECT_EQ(b->method(), "loginClient");
    bson::BSONObj r = client->requestByAlloc(b->method(), b->result(), b->alloc(), 0);
    EXPECT_TRUE(r["success"].trueValue());

    Collector got;
    client->emitRequestByAlloc("loginClient", BSON("client_id" << 5), NetPackageAlloc::defaultInstance(),
                               got.handler(), 0);
    ASSERT_TRUE(got.waitFor(1));
    EXPECT_EQ(got.calls()[0].error["error"].str(), "not logined");

    // The synchronous "connect" subscription returns at once on a connected client.
    EXPECT_NO_THROW(client->subscribeByAlloc("connect", bson::BSONObj()));
}

}  // namespace

namespace {

// A client's allocator that puts every package in one mode.
class ModeAlloc : public NetPackageAlloc {
public:
    explicit ModeAlloc(int mode) : m_mode(mode) {}
    NetPackagePtr makeRequest(long long seq, int kind, int) override {
        return NetPackageAlloc::makeRequest(seq, kind, m_mode);
    }

private:
    int m_mode;
};

TEST_F(Rpc, ConnectionTakesTheModeOfTheRequestItServes) {
    RPCFuncTable t;
    t["mode"] = [](const bson::BSONObj&, long long, const NetConnectionPtr& c) { return BSON("mode" << c->mode()); };
    startServer(t);
    auto client = connectedClient();
    ModeAlloc mode2(2), mode0(0);
    // One connection, the mode switching back and forth with the requests.
    const std::pair<NetPackageAlloc*, int> cases[] = {
        {NetPackageAlloc::defaultInstance(), 0}, {&mode2, 2}, {&mode2, 2}, {&mode0, 0}, {&mode2, 2}};
    for (const auto& c : cases) {
        bson::BSONObj r = client->requestByAlloc("mode", bson::BSONObj(), c.first, 0);
        EXPECT_EQ(r["mode"].numberInt(), c.second);
    }
    ASSERT_EQ(m_server->connections().size(), 1u);
    EXPECT_EQ(m_server->connections()[0]->mode(), 2);
}

}  // namespace
