// Bounds that keep one peer from holding the memory and descriptors of a server.
#include <atomic>
#include <memory>
#include <string>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include "RpcFixture.h"
#include "wirelay/FramedChannel.h"

using namespace net;

namespace {

class ConnectionBounds : public wiretest::RpcFixture {
protected:
    RPCFuncTable echoTable() {
        RPCFuncTable t;
        t["echo"] = [](const bson::BSONObj& p, long long, const NetConnectionPtr&) { return BSON("echo" << p); };
        t[FUNC_ON_ERROR] = [this](const bson::BSONObj&, long long, const NetConnectionPtr&) {
            ++m_lost;
            return bson::BSONObj();
        };
        return t;
    }

    boost::asio::ip::tcp::socket rawPeer() {
        boost::asio::ip::tcp::socket raw(m_io->io());
        raw.connect({boost::asio::ip::make_address("127.0.0.1"), m_port});
        return raw;
    }

    NetConnectionPtr onlyConnectionBut(const std::vector<NetConnectionPtr>& known) {
        NetConnectionPtr found;
        EXPECT_TRUE(wiretest::waitUntil([&] {
            for (const auto& c : m_server->connections())
                if (std::find(known.begin(), known.end(), c) == known.end()) found = c;
            return static_cast<bool>(found);
        }));
        return found;
    }

    std::atomic<int> m_lost{0};
};

// A peer that never reads its pushes is disconnected once the bytes waiting for it pass the
// bound; the pushes to it then fail, and other clients go on being served.
TEST_F(ConnectionBounds, APeerThatDoesNotReadIsCutAtTheSendQueueBound) {
    constexpr std::size_t BOUND = 1u << 20;
    constexpr int MAX_PUSHES = 1000;  // 64 MiB: far above what the kernel buffers take
    wiretest::WarnLog log;
    startServer(echoTable());
    m_server->setSendQueueBound(BOUND);
    auto good = connectedClient();
    // The client knows it is connected before the server lists it: wait for the listing, or the
    // raw peer could be mistaken for it.
    ASSERT_TRUE(wiretest::waitUntil([&] { return m_server->connections().size() == 1; }));
    const auto known = m_server->connections();

    auto raw = rawPeer();
    NetConnectionPtr slow = onlyConnectionBut(known);
    ASSERT_TRUE(slow);
    const bson::BSONObj push = BSON("pad" << std::string(64 * 1024, 'x'));
    int sent = 0;
    while (sent < MAX_PUSHES && RPCServer::sendNotification(push, "tick", slow, 0)) ++sent;
    EXPECT_LT(sent, MAX_PUSHES);
    EXPECT_TRUE(wiretest::waitUntil([&] { return m_lost.load() == 1; }));
    EXPECT_FALSE(slow->isOpen());
    EXPECT_FALSE(RPCServer::sendNotification(push, "tick", slow, 0));
    EXPECT_TRUE(wiretest::waitUntil([&] { return slow->channel().queuedBytes() == 0; }));
    EXPECT_TRUE(log.any("above the bound of 1048576 (the peer does not read)")) << log.text();

    EXPECT_TRUE(good->isConnected());
    EXPECT_EQ(good->requestByAlloc("echo", BSON("n" << 1))["echo"].Obj()["n"].numberInt(), 1);
}

// What all send queues of a server hold together, and what each holds, is bounded as memory:
// pushes to peers that do not read cut them, one after another, before the queues pass the
// bound; what a cut peer held is given back at once, and a reading client goes on being
// served. The same where the pushes are gathered by a batch (as a handler's are) and counted
// once per hand-over.
TEST_F(ConnectionBounds, TheQueuesOfAllPeersStayWithinTheTotalBound) {
    constexpr int SLOW = 4;
    struct Case {
        std::size_t own, total;
        const char* logged;
    };
    const Case cases[] = {
        {64u << 20, 4u << 20, "above their total bound of 4194304"},
        {1u << 20, 64u << 20, "above the bound of 1048576 (the peer does not read)"},
    };
    for (const Case& c : cases)
        for (bool batched : {false, true}) {
            SCOPED_TRACE(std::string(c.logged) + (batched ? ", batched" : ""));
            wiretest::WarnLog log;
            m_lost = 0;
            startServer(echoTable());
            m_server->setSendQueueBound(c.own);
            m_server->setTotalSendQueueBound(c.total);
            auto good = connectedClient();
            ASSERT_TRUE(wiretest::waitUntil([&] { return m_server->connections().size() == 1; }));
            std::vector<NetConnectionPtr> known = m_server->connections();
            std::vector<boost::asio::ip::tcp::socket> raws;
            std::vector<NetConnectionPtr> slow;
            for (int i = 0; i < SLOW; ++i) {
                raws.push_back(rawPeer());
                slow.push_back(onlyConnectionBut(known));
                ASSERT_TRUE(slow.back());
                known.push_back(slow.back());
            }
            // Small pushes between the big ones: their bookkeeping counts too, not only their bytes.
            const bson::BSONObj big = BSON("pad" << std::string(64 * 1024, 'x'));
            const bson::BSONObj small = BSON("pad" << std::string(16, 'x'));
            std::size_t highest = 0, highestOwn = 0;
            bool any = true;
            for (int round = 0; round < 200000 && any;) {
                {
                    std::unique_ptr<detail::SendBatch> batch(batched ? new detail::SendBatch : nullptr);
                    for (int r = 0; r < 8 && any; ++r, ++round) {
                        any = false;
                        for (const auto& p : slow)
                            any = RPCServer::sendNotification(round % 2 ? small : big, "tick", p, 0) || any;
                    }
                }
                highest = std::max(highest, m_server->queuedMemory());
                for (const auto& p : slow) highestOwn = std::max(highestOwn, p->channel().queuedMemory());
            }
            EXPECT_LE(highest, c.total);
            EXPECT_LE(highestOwn, c.own);
            EXPECT_TRUE(wiretest::waitUntil([&] { return m_lost.load() == SLOW; })) << m_lost.load();
            EXPECT_TRUE(wiretest::waitUntil([&] { return m_server->queuedMemory() == 0; })) << m_server->queuedMemory();
            EXPECT_TRUE(log.any(c.logged)) << log.text();
            EXPECT_TRUE(good->isConnected());
            EXPECT_EQ(good->requestByAlloc("echo", BSON("n" << 3))["echo"].Obj()["n"].numberInt(), 3);
        }
}

// With the bound switched off the same pushes are all queued (the memory the bound saves).
TEST_F(ConnectionBounds, NoBoundQueuesEveryPush) {
    startServer(echoTable());
    m_server->setSendQueueBound(0);
    auto raw = rawPeer();
    NetConnectionPtr slow = onlyConnectionBut({});
    ASSERT_TRUE(slow);
    const bson::BSONObj push = BSON("pad" << std::string(64 * 1024, 'x'));
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(RPCServer::sendNotification(push, "tick", slow, 0)) << i;
    EXPECT_TRUE(slow->isOpen());
    EXPECT_EQ(m_lost.load(), 0);
}

// Past the connection limit the next client is told why and closed; once a connection ends
// there is room again.
TEST_F(ConnectionBounds, TheConnectionLimitRefusesTheNextClientWithAClearError) {
    wiretest::WarnLog log;
    startServer(echoTable());
    m_server->setMaxConnections(2);
    auto first = connectedClient();
    auto second = connectedClient();

    auto third = boost::make_shared<RPCClient>(m_io->io(), "127.0.0.1", m_port);
    auto cfg = quickConfig();
    cfg.reconnectSecond = 0;
    third->setConfig(cfg);
    wiretest::Collector connect;
    third->emitSubscribe("connect", bson::BSONObj(), connect.handler());
    ASSERT_TRUE(wiretest::waitUntil([&] {
        for (const auto& c : connect.calls())
            if (!c.ok()) return true;
        return false;
    }));
    const bson::BSONObj err = connect.calls().back().error;
    EXPECT_EQ(wiretest::errorId(err), WIRE_ERR_REFUSED) << err.toString();
    EXPECT_EQ(err["error_msg"].str(), "connection refused: the server has 2 connections open, its limit");
    EXPECT_TRUE(log.any("refusing connection")) << log.text();
    EXPECT_EQ(m_server->connections().size(), 2u);
    EXPECT_EQ(m_lost.load(), 0);  // a refused peer was never a connection of the server

    first->close();
    ASSERT_TRUE(wiretest::waitUntil([&] { return m_server->connections().size() == 1; }));
    auto fourth = connectedClient();
    EXPECT_EQ(fourth->requestByAlloc("echo", BSON("n" << 4))["echo"].Obj()["n"].numberInt(), 4);
    third->close();
}

// A frame begun and never completed, or a connection that never completes one, is closed
// after the timeout; a client that has completed its frames may stay silent.
TEST_F(ConnectionBounds, HalfSentAndSilentConnectionsAreClosedAfterTheTimeout) {
    wiretest::WarnLog log;
    startServer(echoTable());
    m_server->setPartialFrameTimeout(1);
    auto good = connectedClient();
    EXPECT_EQ(good->requestByAlloc("echo", BSON("n" << 1))["echo"].Obj()["n"].numberInt(), 1);

    auto halfSent = rawPeer();
    const std::string frame = wiretest::paddedFrame(200);
    boost::asio::write(halfSent, boost::asio::buffer(frame + frame.substr(0, 100)));
    auto silent = rawPeer();

    for (auto* raw : {&halfSent, &silent}) {
        char buf[256];
        boost::system::error_code ec;
        while (!ec) raw->read_some(boost::asio::buffer(buf), ec);  // the answer, then the close
        EXPECT_TRUE(ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset) << ec.message();
    }
    EXPECT_TRUE(wiretest::waitUntil([&] { return m_lost.load() == 2; }));
    EXPECT_TRUE(log.any("a frame begun was not completed in time (1 s)")) << log.text();
    EXPECT_TRUE(log.any("no complete frame in time (1 s)")) << log.text();
    EXPECT_TRUE(good->isConnected());
    EXPECT_EQ(good->requestByAlloc("echo", BSON("n" << 2))["echo"].Obj()["n"].numberInt(), 2);
}

}  // namespace
