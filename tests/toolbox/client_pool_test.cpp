/*
 * Drives a connection pool with fake clients that count their connects and closes, and checks the
 * status the pool derives from theirs. Each test gets a new pool whose status signal is recorded
 * in a vector. A test adds clients, changes their status by hand, then compares that vector or the
 * captured standard output with what the pool should have reported.
 */
#include <atomic>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "support/Wait.h"
#include "toolbox/ClientPool.h"

namespace {

using utils::CONNECTED;
using utils::CONNECTING;
using utils::DISCONNECTED;

// A client whose connect reports CONNECTING and whose close is counted.
class FakeClient : public utils::base_client {
public:
    void connect() override {
        ++connects;
        setStatus(CONNECTING);
    }
    void close() override { ++closes; }
    // Atomic because a test polls closes while waiting, so an increment made on another thread is
    // still read without a data race.
    std::atomic<int> connects{0}, closes{0};
};

struct ClientPoolTest : ::testing::Test {
    utils::ClientPoolPtr pool = boost::make_shared<utils::client_pool>("opt");
    std::vector<int> signalled;
    void SetUp() override {
        pool->statusSignal().connect([this](int s) { signalled.push_back(s); });
    }
    boost::shared_ptr<FakeClient> add() {
        auto c = boost::make_shared<FakeClient>();
        pool->addClient(c);
        return c;
    }
};

TEST_F(ClientPoolTest, StatusNames) {
    EXPECT_EQ("CONNECTED", utils::client_pool::statusName(CONNECTED));
    EXPECT_EQ("DISCONNECTED", utils::client_pool::statusName(DISCONNECTED));
    EXPECT_EQ("CONNECTING", utils::client_pool::statusName(CONNECTING));
    // A number that is no known status gives an empty name, not an exception.
    EXPECT_EQ("", utils::client_pool::statusName(7));
}

TEST_F(ClientPoolTest, PoolIsConnectedWhileAnyClientIs) {
    auto a = add(), b = add();
    testing::internal::CaptureStdout();
    pool->start();
    EXPECT_EQ(1, a->connects.load());
    EXPECT_EQ(1, b->connects.load());
    a->setStatus(CONNECTED);
    b->setStatus(DISCONNECTED);  // a is still up: no change, no line
    std::string out = testing::internal::GetCapturedStdout();
    // Four client changes give two pool changes: a's CONNECTING moves the pool, b's repeats it,
    // a's CONNECTED moves it again, and b going down leaves a to hold it up.
    EXPECT_EQ("client pool [opt] status changed [DISCONNECTED(1) -> CONNECTING(2)]\n"
              "client pool [opt] status changed [CONNECTING(2) -> CONNECTED(0)]\n",
              out);
    EXPECT_EQ((std::vector<int>{CONNECTING, CONNECTED}), signalled);

    testing::internal::CaptureStdout();
    // b is already down, so this takes away the last connected client and the pool follows.
    a->setStatus(DISCONNECTED);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("client pool [opt] status changed [CONNECTED(0) -> DISCONNECTED(1)]\n", out);
    EXPECT_EQ(DISCONNECTED, pool->status());
}

TEST_F(ClientPoolTest, InitNamesTheClientsAndSkipsAFailedFactory) {
    std::vector<std::string> names;
    testing::internal::CaptureStdout();
    pool->init(3, [&](const std::string& name) -> utils::BaseClientPtr {
        names.push_back(name);
        // Only the second of three creations fails; the loop must still go on to opt-c-2, leaving
        // three names asked for but two clients held.
        if (name == "opt-c-1") throw utils::ClientFactoryError(5, "no address");
        return boost::make_shared<FakeClient>();
    });
    EXPECT_EQ("failed to create client [opt-c-1], no address\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ((std::vector<std::string>{"opt-c-0", "opt-c-1", "opt-c-2"}), names);
    EXPECT_EQ(2u, pool->clients().size());
}

TEST_F(ClientPoolTest, AClientOutlivingItsPoolNoLongerReachesItAndIsClosed) {
    auto c = add();
    // Drops the fixture's reference to the pool while c keeps the client alive.
    pool.reset();
    // Polled, because the close need not have happened by the time reset returns.
    ASSERT_TRUE(testsupport::waitUntil([&] { return c->closes.load() == 1; }));
    c->setStatus(CONNECTED);  // would crash or signal a destroyed pool if it still reached it
    EXPECT_TRUE(signalled.empty());
}

}  // namespace
