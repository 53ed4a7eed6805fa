// A server that asks for a peer secret admits only the peers that present it first.
#include <atomic>

#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include "RpcFixture.h"

using namespace net;

namespace {

// Each test gets a server that asks for a secret on a port of its own, with counters in the
// handlers showing what got past the check: calls served, peers admitted, admitted peers lost.
// Refused peers must leave all three at zero.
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
        // Port 0 lets the system pick a free port. The clients connect to m_port, so it must hold
        // the real port once the server has started.
        m_port = 0;
        m_server = boost::make_shared<RPCServer>(m_io->io(), "127.0.0.1", m_port, true, t);
        // Set before start, so that no peer can connect while no secret is asked for.
        m_server->setPeerSecret("s3cr3t-of-the-installation");
        m_server->start(true);
    }

    // The error that ended the first connection of a client presenting `secret` (a call
    // sent once it is connected makes a server that waits for the secret decide).
    bson::BSONObj refusalFor(const std::string& secret) {
        auto c = boost::make_shared<RPCClient>(m_io->io(), "127.0.0.1", m_port);
        auto cfg = quickConfig();
        // No reconnect: the second "connect" event must be the end of this connection, not news of
        // another attempt.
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
        // Event 0 is the connection being made, event 1 its end with the server's reason.
        // EXPECT_TRUE does not stop the helper, so at() throws if the second event never came,
        // where [] would read past the end.
        return connect.calls().at(1).error;
    }

    // Atomic because the handlers count on I/O threads while the test thread reads.
    std::atomic<int> m_calls{0}, m_connected{0}, m_lost{0};
};

TEST_F(PeerSecret, APeerWithTheSecretIsServed) {
    auto cfg = quickConfig();
    cfg.peerSecret = "s3cr3t-of-the-installation";
    auto c = connectedClient(cfg);
    // The handler wraps its parameters: {n: 7} comes back as {echo: {n: 7}}.
    EXPECT_EQ(c->requestByAlloc("echo", BSON("n" << 7))["echo"].Obj()["n"].numberInt(), 7);
    EXPECT_TRUE(wiretest::waitUntil([&] { return m_connected.load() == 1; }));
    EXPECT_EQ(m_server->connections().size(), 1u);
}

TEST_F(PeerSecret, APeerWithoutItIsRefusedWithAClearError) {
    wiretest::WarnLog log;
    // The last case differs from the real secret only in the case of its final letter, so a
    // comparison that ignores case or stops early would let it in.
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
    // refusalFor did issue an echo call each time, yet none reached the handler. A refused peer
    // was never admitted, so it raises no loss event either.
    EXPECT_EQ(m_calls.load(), 0);
    EXPECT_EQ(m_connected.load(), 0);
    EXPECT_EQ(m_lost.load(), 0);
    EXPECT_TRUE(wiretest::waitUntil([&] { return m_server->connections().empty(); }));
}

// Idle connections that never present the secret are counted apart from the admitted ones:
// more of them than the server takes at all still leave the peers with the secret served.
TEST_F(PeerSecret, IdleStrangersNeverTakeThePlacesOfAdmittedPeers) {
    constexpr int STRANGERS = 530;  // above the default limit of admitted connections
    // Keeps the test meaningful if the default limit is raised: with too few strangers it would
    // pass without proving anything.
    ASSERT_GT(static_cast<std::size_t>(STRANGERS), DEFAULT_MAX_CONNECTIONS);
    // Holds every socket open to the end of the test; a destroyed one would close and free its
    // place. The server's ends live in this process too, so 530 strangers can need about 1060
    // descriptors.
    std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> idle;
    for (int i = 0; i < STRANGERS; ++i) {
        idle.emplace_back(new boost::asio::ip::tcp::socket(m_io->io()));
        boost::system::error_code ec;
        idle.back()->connect({boost::asio::ip::make_address("127.0.0.1"), m_port}, ec);
        ASSERT_FALSE(ec) << i << ": " << ec.message();
    }
    auto cfg = quickConfig();
    cfg.peerSecret = "s3cr3t-of-the-installation";
    for (int n = 0; n < 3; ++n) {
        auto c = connectedClient(cfg);
        EXPECT_EQ(c->requestByAlloc("echo", BSON("n" << n))["echo"].Obj()["n"].numberInt(), n);
    }
    // The fixture keeps the three clients alive after c goes out of scope, and the 530 strangers
    // are not in this count.
    EXPECT_EQ(m_server->connections().size(), 3u);
    EXPECT_EQ(m_connected.load(), 3);
}

// Before the secret only a hello-sized frame is read, and only for a short time.
TEST_F(PeerSecret, AStrangerGetsAHelloSizedFrameAndAShortTime) {
    m_server->stop();
    m_server.reset();
    RPCFuncTable t;
    // Back to 0, or the new server would ask for the old one's port.
    m_port = 0;
    m_server = boost::make_shared<RPCServer>(m_io->io(), "127.0.0.1", m_port, true, t);
    m_server->setPeerSecret("s3cr3t-of-the-installation");
    m_server->setHelloTimeout(1);
    m_server->start(true);
    // The first case sends 16 bytes of a much larger frame, so the refusal has to come from the
    // announced length, without waiting for the body. The second sends nothing and leaves the 1 s
    // limit to end it.
    const struct {
        std::string sent;
        const char* logged;
    } cases[] = {
        {wiretest::paddedFrame(4096).substr(0, 16), "above the bound of 1024"},
        {std::string(), "no peer secret within 1 s"},
    };
    for (const auto& c : cases) {
        // A new log for each case, so that a line from the previous one cannot satisfy the check.
        wiretest::WarnLog log;
        boost::asio::ip::tcp::socket raw(m_io->io());
        raw.connect({boost::asio::ip::make_address("127.0.0.1"), m_port});
        if (!c.sent.empty()) boost::asio::write(raw, boost::asio::buffer(c.sent));
        char buf[256];
        boost::system::error_code ec;
        while (!ec) raw.read_some(boost::asio::buffer(buf), ec);
        // Closing a socket that still has unread bytes can reach the peer as a reset instead of an
        // orderly end, so either counts as closed.
        EXPECT_TRUE(ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset) << ec.message();
        EXPECT_TRUE(log.any(c.logged)) << c.logged << ": " << log.text();
    }
    EXPECT_TRUE(wiretest::waitUntil([&] { return m_server->connections().empty(); }));
}

// The unequal pairs cover a differing last character and a prefix on either side: "abc" against
// "ab" fails if only the shorter length is compared.
TEST(SameSecret, ComparesWholeTexts) {
    EXPECT_TRUE(sameSecret("abc", "abc"));
    EXPECT_TRUE(sameSecret("", ""));
    EXPECT_FALSE(sameSecret("abc", "abd"));
    EXPECT_FALSE(sameSecret("abc", "ab"));
    EXPECT_FALSE(sameSecret("ab", "abc"));
    EXPECT_FALSE(sameSecret("", "a"));
}

}  // namespace
