#include "Wardkeep/DaemonNamespace.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Wardkeep/CDaemonServer.h"
#include "daemonclient/CDaemonClient.h"
#include "daemonclient/rpc_Daemon.h"
#include "support/DaemonProtocolClient.h"
#include "support/FreePort.h"
#include "support/TempInstall.h"
#include "support/Wait.h"
#include "toolbox/YVError.h"
#include "toolbox/XMLConfig.h"

namespace {

using testsupport::waitUntil;
using zavodurez::CDaemonClient;

int errorId(const bson::BSONObj& err) {
    utils::YVError e;
    e.bsonValueFromObj(err);
    return e.errorID();
}

TEST(DaemonClientWithoutClient, AnswersAtOnceWithTheNoClientError) {
    CDaemonClient c;
    EXPECT_EQ("-1", c.getPort());

    bool called = false;
    std::thread::id on;
    c.emit_loginClient(1, [&](bool success, const bson::BSONObj& err) {
        called = true;
        on = std::this_thread::get_id();
        EXPECT_FALSE(success);
        EXPECT_EQ(Daemon::ERROR_NO_DAEMON_CLIENT, errorId(err));
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(std::this_thread::get_id(), on);

    std::string address = "stale";
    bson::BSONObj err;
    c.requestServer("t", address, &err);
    EXPECT_EQ("", address);
    EXPECT_EQ(Daemon::ERROR_NO_DAEMON_CLIENT, errorId(err));
    called = false;
    c.emit_requestServer("t", [&](const std::string& a, const bson::BSONObj& e) {
        called = true;
        EXPECT_EQ("", a);
        EXPECT_EQ(Daemon::ERROR_NO_DAEMON_CLIENT, errorId(e));
    });
    EXPECT_TRUE(called);
}

TEST(DaemonClientInit, WaitsUntilTheFileShowsABoundPort) {
    testsupport::TempInstall dir;
    std::string addr = dir.userdata() + "/addr.xml";
    utils::XMLConfig::setConfig(addr, {{"binded", "true"}, {"real_port", "0"}});
    CDaemonClient c;
    std::atomic<bool> done{false};
    std::thread t([&] {
        c.init(addr);
        done = true;
    });
    // Two passes over the file that shows no bound port: init still waits.
    ASSERT_TRUE(waitUntil([&] { return c.addressPasses() >= 2; }));
    EXPECT_FALSE(done.load());
    utils::XMLConfig::setConfig(addr, {{"real_port", "17621"}});
    EXPECT_TRUE(waitUntil([&] { return done.load(); }, std::chrono::milliseconds(4000)));
    t.join();
    EXPECT_EQ("17621", c.getPort());
}

class DaemonClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        cfg.listenIp = "127.0.0.1";
        cfg.listenPort = testsupport::freePort();
        cfg.clientIds = {1};
    }
    void startDaemon() {
        server.reset(new daemon::CDaemonServer);
        server->setProgramDir(dir.bin());
        server->setUserDataDir(dir.userdata());
        ASSERT_TRUE(server->init(&cfg));
        server->start();
    }
    testsupport::TempInstall dir;
    daemon::CDaemonConfig cfg;
    std::unique_ptr<daemon::CDaemonServer> server;
};

TEST_F(DaemonClientTest, LogsInAndRegisters) {
    startDaemon();
    CDaemonClient c;
    c.init(dir.userdata() + "/addr.xml");
    EXPECT_EQ(std::to_string(cfg.listenPort), c.getPort());
    c.start();
    ASSERT_TRUE(c.waitConnected());
    ASSERT_TRUE(waitUntil([&] { return c.isLoggedIn(); }));
    EXPECT_EQ(1u, server->clientsSnapshot().size());

    std::promise<bool> registered;
    c.emit_registerServer("pricewell", "0.0.0.0:4567",
                          [&](bool success, const bson::BSONObj&) { registered.set_value(success); }, 0);
    auto f = registered.get_future();
    ASSERT_EQ(std::future_status::ready, f.wait_for(std::chrono::seconds(5)));
    EXPECT_TRUE(f.get());

    std::string address;
    bson::BSONObj err;
    c.requestServer("pricewell", address, &err);
    EXPECT_TRUE(net::isEmptyDoc(err));
    EXPECT_EQ("127.0.0.1:4567", address);
}

TEST_F(DaemonClientTest, RefusedLoginLeavesTheClientLoggedOut) {
    cfg.clientIds = {7};
    startDaemon();
    CDaemonClient c;
    c.init(dir.userdata() + "/addr.xml");
    c.start();
    ASSERT_TRUE(c.waitConnected());
    ASSERT_TRUE(waitUntil([&] { return c.loginAnswers() >= 1; }));
    EXPECT_FALSE(c.isLoggedIn());
    EXPECT_TRUE(server->clientsSnapshot().empty());
}

// A server standing in for the daemon on a thread of its own, stopped and joined at its end
// on every path, a failed assertion or a throw included.
struct FakeDaemon {
    FakeDaemon() : work(boost::asio::make_work_guard(io)), server(io, "127.0.0.1", port, true) {}
    ~FakeDaemon() {
        server.stop();
        work.reset();
        io.stop();
        if (thread.joinable()) thread.join();
    }
    void start() {
        server.start(true);
        thread = std::thread([this] { io.run(); });
    }
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
    unsigned short port = 0;
    net::RPCServer server;
    std::thread thread;
};

// A server that answers the daemon's methods with fields of the wrong type.
TEST(DaemonClientReplies, FieldsOfAnotherTypeReadAsDefaults) {
    FakeDaemon fake;
    fake.server.registerFunc(Daemon::METHOD_LOGIN_CLIENT, [](const bson::BSONObj&, long long, const net::NetConnectionPtr&) {
        return BSON("success" << "true");
    });
    fake.server.registerFunc(Daemon::METHOD_LOGOUT_CLIENT, [](const bson::BSONObj&, long long, const net::NetConnectionPtr&) {
        return BSON("success" << true);
    });
    fake.server.registerFunc(Daemon::METHOD_REQUEST_SERVER, [](const bson::BSONObj&, long long, const net::NetConnectionPtr&) {
        return BSON("address" << 5);
    });
    fake.start();
    testsupport::DaemonProtocolClient c(fake.port, "");
    ASSERT_TRUE(c.connectNow());
    bool ok = true;
    bson::BSONObj err;
    c.loginClient(1, ok, &err);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(net::isEmptyDoc(err));
    c.logoutClient(1, ok, &err);
    EXPECT_TRUE(ok);

    auto got = std::make_shared<std::promise<std::pair<std::string, bool>>>();
    c.emit_requestServer("t", [got](const std::string& a, const bson::BSONObj& e) { got->set_value({a, net::isEmptyDoc(e)}); });
    auto f = got->get_future();
    ASSERT_EQ(std::future_status::ready, f.wait_for(std::chrono::seconds(5))) << "no answer to requestServer";
    EXPECT_EQ((std::pair<std::string, bool>{"", true}), f.get());
}

struct ClientIdCase {
    bson::BSONObj params;
    int id;
};

class ClientIdReading : public ::testing::TestWithParam<ClientIdCase> {};

TEST_P(ClientIdReading, TakesAnyNumber) { EXPECT_EQ(GetParam().id, Daemon::readClientId(GetParam().params)); }

INSTANTIATE_TEST_SUITE_P(Cases, ClientIdReading,
                         ::testing::Values(ClientIdCase{BSON("client_id" << 1), 1},
                                           ClientIdCase{BSON("client_id" << 1.0), 1},
                                           ClientIdCase{BSON("client_id" << 2.9), 2},
                                           ClientIdCase{BSON("client_id" << 3LL), 3},
                                           ClientIdCase{BSON("client_id" << "1"), 0},
                                           ClientIdCase{BSON("client_id" << 1e300), 0},
                                           ClientIdCase{BSON("other" << 1), Daemon::ABSENT_CLIENT_ID}));

}  // namespace
