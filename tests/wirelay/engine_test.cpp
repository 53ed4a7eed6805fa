/*
 * Drives an RPCEngine end to end over loopback: servers and clients are built from configuration
 * text, connected, called and stopped. Tests that need both ends call init twice on one engine,
 * because the client's section must carry the port the server got, known only after
 * createRPCServer. Each client waits for the answer to its "connect" subscription before it sends
 * requests. Handler calls may come on engine threads, so a Collector gathers them under its lock.
 */
#include <thread>

#include <boost/asio/post.hpp>

#include <gtest/gtest.h>

#include "WireTestUtil.h"
#include "toolbox/Configuration.h"
#include "wirelay/RPCEngine.h"

using namespace net;
using wiretest::Collector;

namespace {

TEST(RPCEngine, ServerAndClientFromTheConfiguration) {
    RPCEngine engine;
    // Port 0 lets the system pick a free port, so the test cannot clash with a port in use.
    engine.init("[app]\nio_threads=2\nmax_running_task_thread=7\n[server]\naddress=127.0.0.1\nport=0\n");
    // 7 differs from the fallback 500, so a key that was not read would show.
    EXPECT_EQ(engine.config()->readInt("app", "max_running_task_thread", 500), 7);
    RPCServerPtr server = engine.createRPCServer("server");
    ASSERT_TRUE(server);
    ASSERT_NE(server->port(), 0);
    server->registerFunc("echo", [&engine](const bson::BSONObj& p, long long, const NetConnectionPtr&) {
        engine.trafficWatch()->watch("request echo", p.objsize());
        return BSON("echo" << p);
    });
    // A later registration of a name replaces the earlier one.
    server->registerFunc("echo2", [](const bson::BSONObj&, long long, const NetConnectionPtr&) { return BSON("v" << 1); });
    server->registerFunc("echo2", [](const bson::BSONObj&, long long, const NetConnectionPtr&) { return BSON("v" << 2); });
    ASSERT_TRUE(server->start(true));

    const std::string port = std::to_string(server->port());
    // The server created above outlives this second init, though the new text has no [server]
    // section: it answers the calls below.
    engine.init("[app]\nio_threads=2\n[proxy]\naddress=127.0.0.1:" + port +
                "\nrequestTimeoutSecond=3\nreconnectSecond=1\nisUsedAloneIO=1\n"
                "[shared]\naddress=127.0.0.1:" + port + "\n[broken]\naddress=nowhere\n");
    // An unknown section and an address without a port both give an empty pointer, not an
    // exception.
    EXPECT_FALSE(engine.createClient("nosuch"));
    EXPECT_FALSE(engine.createClient("broken"));

    // The same checks run with isUsedAloneIO set ("proxy") and left at its default ("shared").
    for (const char* section : {"proxy", "shared"}) {
        RPCClientPtr client = engine.createClient(section);
        ASSERT_TRUE(client) << section;
        EXPECT_EQ(client->remoteAddress(), "127.0.0.1:" + port);
        Collector connect;
        client->emitSubscribe("connect", bson::BSONObj(), connect.handler());
        // Must be an ASSERT: calls()[0] below would index an empty vector if nothing had come.
        ASSERT_TRUE(connect.waitFor(1)) << section;
        ASSERT_TRUE(connect.calls()[0].ok()) << section;
        EXPECT_EQ(client->requestByAlloc("echo", BSON("s" << section))["echo"].Obj()["s"].str(), section);
        EXPECT_EQ(client->requestByAlloc("echo2", bson::BSONObj())["v"].numberInt(), 2);
    }
    EXPECT_EQ(engine.config()->readInt("proxy", "requestTimeoutSecond", 0), 3);
    // One "echo" per section makes 2; the "echo2" handler records nothing.
    EXPECT_EQ(engine.trafficWatch()->calls("request echo"), 2);
    EXPECT_GT(engine.trafficWatch()->total("request echo"), 0);

    // join returns once another thread stops the engine; stop is idempotent.
    std::thread stopper([&]() { engine.stop(); });
    engine.join();
    stopper.join();
    EXPECT_FALSE(engine.isRunning());
    engine.stop();
}

TEST(RPCEngine, RunsOnTheCallersThreadWithoutWorkers) {
    RPCEngine engine;
    engine.init("[app]\nio_threads=0\n");
    int ran = 0;
    boost::asio::post(*engine.getDisPatcherStrand(), [&]() { ++ran; });
    boost::asio::post(*engine.getDisPatcherStrand(), [&]() { ++ran; });
    // With no workers the two posted tasks wait until this call runs them on the test's thread, so
    // a plain int is enough for the count.
    EXPECT_EQ(engine.runUntilIdle(), 2u);
    EXPECT_EQ(ran, 2);
    // Nobody else can run the task here, so postAndWait has to get it done on the calling thread
    // or it would never return.
    engine.postAndWait([&]() { ++ran; });
    EXPECT_EQ(ran, 3);
    engine.stop();
    // Restartable after stop.
    engine.init("[app]\nio_threads=1\n");
    engine.postAndWait([&]() { ++ran; });
    EXPECT_EQ(ran, 4);
    engine.stop();
}

TEST(RPCEngine, StopTellsPendingCallsAndEndsConnections) {
    RPCEngine engine;
    engine.init("[app]\nio_threads=2\n[server]\nport=0\n");
    RPCServerPtr server = engine.createRPCServer("server");
    server->registerFunc("hang", [](const bson::BSONObj&, long long, const NetConnectionPtr&) { return bson::BSONObj(); });
    server->start(true);
    engine.init("[app]\nio_threads=2\n[c]\naddress=127.0.0.1:" + std::to_string(server->port()) + "\n");
    RPCClientPtr client = engine.createClient("c");
    Collector connect, hang;
    client->emitSubscribe("connect", bson::BSONObj(), connect.handler());
    ASSERT_TRUE(connect.waitFor(1));
    client->emitRequest("hang", bson::BSONObj(), hang.handler(), 0);
    // The client can learn of the connection before the server lists it; waiting makes sure stop
    // meets one that is established on both sides.
    ASSERT_TRUE(wiretest::waitUntil([&] { return server->connections().size() == 1; }));
    engine.stop();
    // Told once, during stop; nothing after it.
    EXPECT_EQ(hang.size(), 1u);
    EXPECT_FALSE(client->isConnected());
    // The subscription may be told of the lost connection too, so the total is compared with
    // itself later, not with a fixed number.
    const std::size_t seen = connect.size() + hang.size();
    // Whatever is still queued on the engine's service runs here now: none of it tells them again.
    engine.runUntilIdle();
    EXPECT_EQ(connect.size() + hang.size(), seen);
}

// Connections of one engine thread share it: a handler on that thread that calls one of them
// synchronously is refused at once instead of waiting for an answer the thread cannot read.
TEST(RPCEngine, SynchronousCallOnTheThreadOfItsConnectionIsRefused) {
    RPCEngine engine;
    // A single thread is essential: "nested" then occupies the very thread that would have to read
    // the answer to its inner call.
    engine.init("[app]\nio_threads=1\n[server]\nport=0\n");
    RPCServerPtr server = engine.createRPCServer("server");
    server->registerFunc("echo", [](const bson::BSONObj& p, long long, const NetConnectionPtr&) { return p; });
    // Captured by reference and still empty at registration; it is assigned before "nested" is
    // first requested.
    RPCClientPtr inner;
    server->registerFunc("nested", [&inner](const bson::BSONObj&, long long, const NetConnectionPtr&) {
        try {
            inner->requestByAlloc("echo", BSON("x" << 1));
            return BSON("refused" << false);
        } catch (const bson::BSONObj& e) {
            // Only the refusal's own text counts as refused: another error, such as a timeout,
            // gives false and fails the test.
            return BSON("refused" << (e["error_msg"].str().find("own thread") != std::string::npos));
        }
    });
    server->start(true);
    engine.init("[app]\nio_threads=1\n[c]\naddress=127.0.0.1:" + std::to_string(server->port()) + "\n");
    inner = engine.createClient("c");
    RPCClientPtr outer = engine.createClient("c");
    for (const auto& c : {inner, outer}) ASSERT_NO_THROW(c->subscribeByAlloc("connect", bson::BSONObj()));
    // From a thread of the test's own both answer.
    EXPECT_EQ(inner->requestByAlloc("echo", BSON("x" << 1))["x"].numberInt(), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(outer->requestByAlloc("nested", bson::BSONObj())["refused"].Bool());
    // The time limit tells a refusal at once from one that comes only after a long wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    engine.stop();
}

TEST(RPCEngine, InstanceIsOneEngine) { EXPECT_EQ(RPCEngine::instance(), RPCEngine::instance()); }

}  // namespace
