// A server that asks for a peer secret admits only the peers that present it first.
#include <atomic>

#include <gtest/gtest.h>

#include "RpcFixture.h"

using namespace net;

namespace {

class PeerSecret : public wiretest::RpcFixture {
protected:
    void SetUp() override {
        RpcFixture::SetUp();
        RPCFuncTable t;
        t["echo"] = [this](const bson::BSONObj& p, long long, const NetConnectionPtr&) {
            ++m_calls;
            return BSON("echo" << p);
        };
        t[FUNC_ON_CONNECTED] = [this](const bson::BSONObj&, long long, const NetConnectionPtr&) {
            ++m_connected;
            return bson::BSONObj();
        };
        t[FUNC_ON_ERROR] = [this](const bson::BSONObj&, long long, const NetConnectionPtr&) {
            ++m_lost;
            return bson::BSONObj();
        };
        m_port = 0;
        m_server = boost::make_shared<RPCServer>(m_io->io(), "127.0.0.1", m_port, true, t);
        m_server->setPeerSecret("s3cr3t-of-the-installation");
        m_server->start(true);
    }

    // The error that ended the first connection of a client presenting `secret` (a call
    // sent once it is connected makes a server that waits for the secret decide).
    bson::BSONObj refusalFor(const std::string& secret) {
        auto c = boost::make_shared<RPCClient>(m_io->io(), "127.0.0.1", m_port);
        auto cfg = quickConfig();
        cfg.reconnectSecond = 0;
        cfg.peerSecret = secret;
        c->setConfig(cfg);
        wiretest::Collector connect, call;
        c->emitSubscribe("connect", bson::BSONObj(), connect.handler());
        EXPECT_TRUE(connect.waitFor(1));
        c->emitRequest("echo", BSON("n" << 1), call.handler());
        EXPECT_TRUE(call.waitFor(1));
        EXPECT_FALSE(call.calls().at(0).ok());  // refused, or not sent when the refusal came first
        EXPECT_TRUE(connect.waitFor(2));
        m_clients.push_back(c);
        return connect.calls().at(1).error;
    }

    std::atomic<int> m_calls{0}, m_connected{0}, m_lost{0};
};

TEST_F(PeerSecret, APeerWithTheSecretIsServed) {
    auto cfg = quickConfig();
    cfg.peerSecret = "s3cr3t-of-the-installation";
    auto c = connectedClient(cfg);
    EXPECT_EQ(c->requestByAlloc("echo", BSON("n" << 7))["echo"].Obj()["n"].numberInt(), 7);
    EXPECT_TRUE(wiretest::waitUntil([&] { return m_connected.load() == 1; }));
    EXPECT_EQ(m_server->connections().size(), 1u);
}

TEST_F(PeerSecret, APeerWithoutItIsRefusedWithAClearError) {
    wiretest::WarnLog log;
    const struct {
        const char* secret;
        const char* message;
    } cases[] = {
        {"", "connection refused: no peer secret presented"},
        {"guess", "connection refused: wrong peer secret"},
        {"s3cr3t-of-the-installatioN", "connection refused: wrong peer secret"},
    };
    for (const auto& c : cases) {
        const bson::BSONObj err = refusalFor(c.secret);
        EXPECT_EQ(wiretest::errorId(err), WIRE_ERR_REFUSED) << c.secret << ": " << err.toString();
        EXPECT_EQ(err["error_msg"].str(), c.message) << c.secret;
    }
    EXPECT_TRUE(log.any("refusing connection")) << log.text();
    EXPECT_FALSE(log.any("guess")) << "the presented secret reached the log";
    EXPECT_EQ(m_calls.load(), 0);
    EXPECT_EQ(m_connected.load(), 0);
    EXPECT_EQ(m_lost.load(), 0);
    EXPECT_TRUE(wiretest::waitUntil([&] { return m_server->connections().empty(); }));
}

TEST(SameSecret, ComparesWholeTexts) {
    EXPECT_TRUE(sameSecret("abc", "abc"));
    EXPECT_TRUE(sameSecret("", ""));
    EXPECT_FALSE(sameSecret("abc", "abd"));
    EXPECT_FALSE(sameSecret("abc", "ab"));
    EXPECT_FALSE(sameSecret("ab", "abc"));
    EXPECT_FALSE(sameSecret("", "a"));
}

}  // namespace
