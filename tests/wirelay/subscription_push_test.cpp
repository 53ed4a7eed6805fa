// Pushes of one document to many subscriptions (each under its own sequence number, in its
// connection's mode), and the order of small and large answers on one connection.
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include "RpcFixture.h"
#include "wirelay/FramedChannel.h"
#include "wirelay/WireFrame.h"

using namespace net;
using wiretest::Collector;

namespace {

class SubscriptionPush : public wiretest::RpcFixture {
protected:
    struct Subscription {
        NetConnectionPtr conn;
        long long seq;
    };

    // A server whose "sub" keeps every subscription it is asked for (and answers nothing),
    // beside the functions of `t`.
    void startSubscribeServer(RPCFuncTable t = RPCFuncTable()) {
        t["sub"] = [this](const bson::BSONObj&, long long seq, const NetConnectionPtr& c) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_subs.push_back(Subscription{c, seq});
            return bson::BSONObj();
        };
        startServer(t);
    }
    std::vector<Subscription> subscriptions() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_subs;
    }
    void TearDown() override {
        m_subs.clear();
        RpcFixture::TearDown();
    }

    std::mutex m_mutex;
    std::vector<Subscription> m_subs;
};

// The next frame a raw peer reads (blocking).
NetPackage readFrame(boost::asio::ip::tcp::socket& raw) {
    std::string frame(4, '\0');
    boost::asio::read(raw, boost::asio::buffer(&frame[0], 4));
    std::int32_t len = 0;
    std::memcpy(&len, frame.data(), 4);
    frame.resize(static_cast<std::size_t>(len));
    boost::asio::read(raw, boost::asio::buffer(&frame[4], frame.size() - 4));
    NetPackage pkg;
    DecodeResult r = WireFrame::decode(frame.data(), frame.size(), DEFAULT_MAX_FRAME_BYTES, pkg);
    EXPECT_EQ(r.status, DECODE_OK) << r.error;
    return pkg;
}

void sameDoc(const bson::BSONObj& got, const bson::BSONObj& expected) {
    EXPECT_TRUE(got.binaryEqual(expected)) << got.toString() << " instead of " << expected.toString();
}

bson::BSONObj quote(const char* code, double last) { return BSON("code" << code << "last" << last); }

TEST_F(SubscriptionPush, OneDocumentPushedToManySubscriptionsReachesEachUnderItsOwnNumber) {
    startSubscribeServer();
    // Two subscriptions on one connection, one on another, and a raw peer in mode 2.
    auto one = connectedClient();
    auto two = connectedClient();
    std::vector<Collector> got(3);
    one->emitSubscribe("sub", bson::BSONObj(), got[0].handler());
    ASSERT_TRUE(wiretest::waitUntil([&] { return subscriptions().size() == 1; }));  // index i is got[i]
    two->emitSubscribe("sub", bson::BSONObj(), got[1].handler());
    two->emitSubscribe("sub", bson::BSONObj(), got[2].handler());
    ASSERT_TRUE(wiretest::waitUntil([&] { return subscriptions().size() == 3; }));
    boost::asio::ip::tcp::socket raw(m_io->io());
    raw.connect({boost::asio::ip::make_address("127.0.0.1"), m_port});
    constexpr long long RAW_SEQ = 77;
    constexpr int RAW_MODE = 2;
    NetPackage sub(RAW_SEQ, PACKAGE_SUBSCRIBE, RAW_MODE);
    sub.setName("sub");
    boost::asio::write(raw, boost::asio::buffer(sub.encode()));
    ASSERT_TRUE(wiretest::waitUntil([&] { return subscriptions().size() == 4; }));
    const std::vector<Subscription> subs = subscriptions();

    // Rounds in order: the same document again, an error to one subscription only, a document
    // of the same size with other bytes, one too large to be copied, and the first again.
    const bson::BSONObj large = BSON("code" << "600000" << "blob" << std::string(20 * 1024, 'b'));
    struct Round {
        bson::BSONObj doc;
        int errorTo;  // index of the subscription answered with ANSWER_ERROR, or -1
    };
    const Round rounds[] = {{quote("600000", 10.5), -1}, {quote("600000", 10.5), -1}, {quote("600000", 10.5), 1},
                            {quote("600001", 10.5), -1}, {large, -1},                 {quote("600000", 10.5), 3}};
    for (const Round& r : rounds)
        for (std::size_t i = 0; i < subs.size(); ++i)
            EXPECT_TRUE(RPCServer::sendData(r.doc, subs[i].seq, subs[i].conn,
                                            static_cast<int>(i) == r.errorTo ? ANSWER_ERROR : ANSWER_OK, 0));

    const std::size_t n = sizeof(rounds) / sizeof(rounds[0]);
    for (std::size_t s = 0; s < got.size(); ++s) {
        SCOPED_TRACE(s);
        ASSERT_TRUE(got[s].waitFor(n));
        const auto calls = got[s].calls();
        ASSERT_EQ(calls.size(), n);
        for (std::size_t k = 0; k < n; ++k) {
            SCOPED_TRACE(k);
            const bool error = rounds[k].errorTo == static_cast<int>(s);
            EXPECT_EQ(calls[k].ok(), !error);
            sameDoc(error ? calls[k].error : calls[k].result, rounds[k].doc);
        }
    }
    constexpr int RAW_INDEX = 3;  // it subscribed last
    ASSERT_EQ(subs[RAW_INDEX].seq, RAW_SEQ);
    for (std::size_t k = 0; k < n; ++k) {
        SCOPED_TRACE(k);
        NetPackage pkg = readFrame(raw);
        EXPECT_EQ(pkg.seq(), RAW_SEQ);
        EXPECT_EQ(pkg.mode(), RAW_MODE);
        EXPECT_EQ(pkg.kind(), PACKAGE_REPLY);
        EXPECT_EQ(pkg.body()["status"].numberInt(), rounds[k].errorTo == RAW_INDEX ? ANSWER_ERROR : ANSWER_OK);
        sameDoc(pkg.body()["params"].Obj(), rounds[k].doc);
    }
}

TEST_F(SubscriptionPush, APeerThatReadsLateGetsEveryFrameWhole) {
    startSubscribeServer();
    boost::asio::ip::tcp::socket raw(m_io->io());
    raw.open(boost::asio::ip::tcp::v4());
    raw.set_option(boost::asio::socket_base::receive_buffer_size(4096));  // a small window: many short writes
    raw.connect({boost::asio::ip::make_address("127.0.0.1"), m_port});
    NetPackage sub(5, PACKAGE_SUBSCRIBE);
    sub.setName("sub");
    boost::asio::write(raw, boost::asio::buffer(sub.encode()));
    ASSERT_TRUE(wiretest::waitUntil([&] { return subscriptions().size() == 1; }));
    const Subscription s = subscriptions()[0];
    // Far more than the socket takes: the writes stop part-way through frames, and go on
    // from there once the peer reads.
    constexpr int PUSHES = 20000;
    for (int i = 0; i < PUSHES; ++i) ASSERT_TRUE(RPCServer::sendData(BSON("i" << i), s.seq, s.conn, ANSWER_OK, 0));
    for (int i = 0; i < PUSHES; ++i) {
        NetPackage pkg = readFrame(raw);
        ASSERT_EQ(pkg.seq(), 5);
        ASSERT_EQ(pkg.body()["params"].Obj()["i"].numberInt(), i);
    }
    EXPECT_TRUE(wiretest::waitUntil([&] { return s.conn->channel().queuedBytes() == 0; }));
}

TEST_F(SubscriptionPush, SmallAndLargeAnswersKeepTheirOrder) {
    // Small frames and large ones (the largest beyond what the socket takes at once).
    const std::vector<std::size_t> sizes = {10, 9 * 1024, 100, 40 * 1024, 8 * 1024 - 80, 8 * 1024, 3, 300 * 1024, 50};
    constexpr int HALF = 20;
    auto push = [&sizes](long long seq, const NetConnectionPtr& c, int first) {
        for (int i = first; i < first + HALF; ++i)
            RPCServer::sendData(BSON("i" << i << "pad" << std::string(sizes[i % sizes.size()], 'p')), seq, c,
                                ANSWER_OK, 0);
    };
    // The first half from the connection's own strand, the second from this thread.
    RPCFuncTable t;
    t["sub"] = [this, push](const bson::BSONObj&, long long seq, const NetConnectionPtr& c) {
        push(seq, c, 0);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_subs.push_back(Subscription{c, seq});
        return bson::BSONObj();
    };
    startServer(t);
    auto client = connectedClient();
    Collector got;
    client->emitSubscribe("sub", bson::BSONObj(), got.handler());
    ASSERT_TRUE(wiretest::waitUntil([&] { return subscriptions().size() == 1; }));
    push(subscriptions()[0].seq, subscriptions()[0].conn, HALF);

    ASSERT_TRUE(got.waitFor(2 * HALF));
    const auto calls = got.calls();
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(2 * HALF));
    for (int i = 0; i < 2 * HALF; ++i) {
        EXPECT_EQ(calls[i].result["i"].numberInt(), i);
        EXPECT_EQ(calls[i].result["pad"].str().size(), sizes[i % sizes.size()]);
    }
}

// Requests read at once whose handlers push to every subscription: the answers and pushes
// on the requester's own connection keep the order they were sent in, and every other
// subscriber (served by other threads) gets each push once, in order.
TEST_F(SubscriptionPush, PushesSentByHandlersOfRequestsReadAtOnceKeepTheirOrderEverywhere) {
    RPCFuncTable t;
    t["sub"] = [this](const bson::BSONObj&, long long seq, const NetConnectionPtr& c) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_subs.push_back(Subscription{c, seq});
        return BSON("subscribed" << 1);
    };
    t["pub"] = [this](const bson::BSONObj& p, long long, const NetConnectionPtr&) {
        for (const auto& s : subscriptions()) RPCServer::sendData(p, s.seq, s.conn, ANSWER_OK, 0);
        return BSON("done" << p["i"].numberInt());
    };
    startServer(t);
    constexpr int CLIENTS = 6;
    std::vector<Collector> got(CLIENTS);
    for (int i = 0; i < CLIENTS; ++i) connectedClient()->emitSubscribe("sub", bson::BSONObj(), got[i].handler());
    ASSERT_TRUE(wiretest::waitUntil([&] { return subscriptions().size() == CLIENTS; }));

    // The requester subscribes too, then sends every request in one write.
    boost::asio::ip::tcp::socket raw(m_io->io());
    raw.connect({boost::asio::ip::make_address("127.0.0.1"), m_port});
    constexpr long long SUB_SEQ = 1;
    NetPackage sub(SUB_SEQ, PACKAGE_SUBSCRIBE);
    sub.setName("sub");
    boost::asio::write(raw, boost::asio::buffer(sub.encode()));
    EXPECT_EQ(readFrame(raw).seq(), SUB_SEQ);
    constexpr int REQUESTS = 300;
    std::string all;
    for (int i = 0; i < REQUESTS; ++i) {
        NetPackage pub(100 + i, PACKAGE_REQUEST);
        pub.setName("pub");
        pub.setBody(BSON("i" << i));
        all += pub.encode();
    }
    boost::asio::write(raw, boost::asio::buffer(all));

    for (int i = 0; i < REQUESTS; ++i) {
        SCOPED_TRACE(i);
        NetPackage push = readFrame(raw);
        EXPECT_EQ(push.seq(), SUB_SEQ);
        EXPECT_EQ(push.body()["params"].Obj()["i"].numberInt(), i);
        NetPackage answer = readFrame(raw);
        EXPECT_EQ(answer.seq(), 100 + i);
        EXPECT_EQ(answer.body()["params"].Obj()["done"].numberInt(), i);
    }
    for (int c = 0; c < CLIENTS; ++c) {
        SCOPED_TRACE(c);
        ASSERT_TRUE(got[c].waitFor(1 + REQUESTS));
        const auto calls = got[c].calls();
        ASSERT_EQ(calls.size(), static_cast<std::size_t>(1 + REQUESTS));
        for (int i = 0; i < REQUESTS; ++i) EXPECT_EQ(calls[1 + i].result["i"].numberInt(), i);
    }
}

// A handler that pushes and then waits in a synchronous call has sent the push already: a
// second server, asked by that call, sees the subscriber receive it before it answers.
TEST_F(SubscriptionPush, AHandlerWaitingInASynchronousCallHasSentWhatItPushedBefore) {
    Collector pushed;
    unsigned short otherPort = 0;
    RPCFuncTable seen;
    seen["seen"] = [&pushed](const bson::BSONObj&, long long, const NetConnectionPtr&) {
        return BSON("seen" << pushed.waitFor(1, 5));
    };
    // The second server and its client run on threads of their own: the two handlers block
    // while they wait, and on the first server's threads they could hold the very thread the
    // push or the answer has to be read on (or make the relay call from its client's thread).
    wiretest::IoThreads otherIo(2);
    auto other = boost::make_shared<RPCServer>(otherIo.io(), "127.0.0.1", otherPort, true, seen);
    other->start(true);
    auto toOther = boost::make_shared<RPCClient>(otherIo.io(), "127.0.0.1", otherPort);
    toOther->setConfig(quickConfig());
    toOther->subscribeByAlloc(FUNC_CONNECT, bson::BSONObj());

    RPCFuncTable t;
    t["sub"] = [this](const bson::BSONObj&, long long seq, const NetConnectionPtr& c) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_subs.push_back(Subscription{c, seq});
        return bson::BSONObj();
    };
    t["relay"] = [this, toOther](const bson::BSONObj&, long long, const NetConnectionPtr&) {
        for (const auto& s : subscriptions()) RPCServer::sendData(BSON("n" << 1), s.seq, s.conn, ANSWER_OK, 0);
        return toOther->requestByAlloc("seen", bson::BSONObj());
    };
    startServer(t);
    connectedClient()->emitSubscribe("sub", bson::BSONObj(), pushed.handler());
    ASSERT_TRUE(wiretest::waitUntil([&] { return subscriptions().size() == 1; }));

    Collector answer;
    connectedClient()->emitRequest("relay", bson::BSONObj(), answer.handler());
    ASSERT_TRUE(answer.waitFor(1));
    ASSERT_TRUE(answer.calls()[0].ok()) << answer.calls()[0].error.toString();
    EXPECT_TRUE(answer.calls()[0].result["seen"].trueValue());
    m_server.reset();  // no handler of it runs any more, then the second server goes
    other.reset();
    toOther->close();
}

// A synchronous caller reads its answers itself; pushes it reads meanwhile still reach the
// strand whole and in order, and a connection cut under a waiting caller ends its wait.
TEST_F(SubscriptionPush, SynchronousCallsReadTheirAnswersWhilePushesKeepTheirOrder) {
    RPCFuncTable t;
    t["sub"] = [this](const bson::BSONObj&, long long seq, const NetConnectionPtr& c) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_subs.push_back(Subscription{c, seq});
        return bson::BSONObj();
    };
    t["echo"] = [](const bson::BSONObj& p, long long, const NetConnectionPtr&) { return p; };
    t["drop"] = [](const bson::BSONObj&, long long, const NetConnectionPtr& c) {
        c->close();
        return bson::BSONObj();
    };
    startServer(t);
    auto client = connectedClient();
    Collector pushes;
    client->emitSubscribe("sub", bson::BSONObj(), pushes.handler());
    ASSERT_TRUE(wiretest::waitUntil([&] { return subscriptions().size() == 1; }));
    const Subscription s = subscriptions()[0];
    constexpr int PUSHES = 3000;
    std::thread pusher([&] {
        for (int i = 0; i < PUSHES; ++i)
            RPCServer::sendData(BSON("i" << i << "pad" << std::string(i % 7 == 0 ? 3000 : 10, 'p')), s.seq, s.conn,
                                ANSWER_OK, 0);
    });
    for (int n = 0; n < 400; ++n)
        ASSERT_EQ(client->requestByAlloc("echo", BSON("n" << n))["n"].numberInt(), n);
    pusher.join();
    ASSERT_TRUE(pushes.waitFor(PUSHES));
    const auto got = pushes.calls();
    ASSERT_EQ(got.size(), static_cast<std::size_t>(PUSHES));
    for (int i = 0; i < PUSHES; ++i) ASSERT_EQ(got[i].result["i"].numberInt(), i);

    const auto before = std::chrono::steady_clock::now();
    try {
        client->requestByAlloc("drop", bson::BSONObj());
        ADD_FAILURE() << "no error";
    } catch (const bson::BSONObj& err) {
        EXPECT_EQ(wiretest::errorId(err), WIRE_ERR_CONNECTION_LOST) << err.toString();
    }
    // Told by the loss, not by the request's time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(quickConfig().requestTimeoutSecond));
}

// Once its caller reads answers itself, a client watches its socket on its own: a request and
// an answer larger than the socket takes at once still go out and come back whole, from a
// synchronous caller and from an asynchronous one (whose rest waits for room), and a push
// that comes while no caller reads still reaches its handler.
TEST_F(SubscriptionPush, LargeFramesAndLatePushesAfterSynchronousCalls) {
    RPCFuncTable t;
    t["echo"] = [](const bson::BSONObj& p, long long, const NetConnectionPtr&) { return p; };
    startSubscribeServer(t);
    auto client = connectedClient();
    Collector pushes;
    client->emitSubscribe("sub", bson::BSONObj(), pushes.handler());
    ASSERT_TRUE(wiretest::waitUntil([&] { return subscriptions().size() == 1; }));
    for (int n = 0; n < 3; ++n) ASSERT_EQ(client->requestByAlloc("echo", BSON("n" << n))["n"].numberInt(), n);
    const std::string big(12 << 20, 'b');
    EXPECT_EQ(client->requestByAlloc("echo", BSON("big" << big))["big"].str(), big);
    Collector async;
    client->emitRequest("echo", BSON("big" << big << "n" << 1), async.handler(), 0);
    client->emitRequest("echo", BSON("n" << 2), async.handler(), 0);
    ASSERT_TRUE(async.waitFor(2));
    EXPECT_EQ(async.calls()[0].result["big"].str(), big);
    EXPECT_EQ(async.calls()[1].result["n"].numberInt(), 2);
    const Subscription s = subscriptions()[0];
    RPCServer::sendData(BSON("late" << 1), s.seq, s.conn, ANSWER_OK, 0);
    ASSERT_TRUE(pushes.waitFor(1));
    EXPECT_EQ(pushes.calls()[0].result["late"].numberInt(), 1);
}

// A client with nothing subscribed whose callers read their answers keeps its watch for a
// hang-up only: callers that give their read up to another still get their answers, and an
// asynchronous answer, a notification and the server's close still reach the client's strand
// with no call made.
TEST_F(SubscriptionPush, AClientWithNothingSubscribedStillHearsWhatComesUnasked) {
    RPCFuncTable t;
    std::mutex connMutex;
    NetConnectionPtr conn;
    t["echo"] = [&](const bson::BSONObj& p, long long, const NetConnectionPtr& c) {
        std::lock_guard<std::mutex> lock(connMutex);
        conn = c;
        return p;
    };
    startServer(t);
    auto client = connectedClient();
    ASSERT_EQ(client->requestByAlloc("echo", BSON("n" << 0))["n"].numberInt(), 0);
    std::vector<std::thread> callers;
    for (int k = 0; k < 4; ++k)
        callers.emplace_back([&, k] {
            for (int n = 0; n < 200; ++n)
                ASSERT_EQ(client->requestByAlloc("echo", BSON("k" << k << "n" << n))["n"].numberInt(), n);
        });
    for (auto& c : callers) c.join();

    std::mutex noteMutex;
    std::vector<std::string> notes;
    client->setNotificationFunc([&](const std::string& name, const bson::BSONObj&) {
        std::lock_guard<std::mutex> lock(noteMutex);
        notes.push_back(name);
    });
    // Answered on the strand after the handler is set there.
    Collector async;
    client->emitRequest("echo", BSON("n" << 1), async.handler(), 0);
    ASSERT_TRUE(async.waitFor(1));
    EXPECT_EQ(async.calls()[0].result["n"].numberInt(), 1);
    NetConnectionPtr server;
    {
        std::lock_guard<std::mutex> lock(connMutex);
        server = conn;
    }
    ASSERT_TRUE(RPCServer::sendNotification(BSON("x" << 1), "note", server, 0));
    ASSERT_TRUE(wiretest::waitUntil([&] {
        std::lock_guard<std::mutex> lock(noteMutex);
        return notes.size() == 1;
    }));

    client->setNotificationFunc(RPCNotificationFunc());
    ASSERT_EQ(client->requestByAlloc("echo", BSON("n" << 2))["n"].numberInt(), 2);
    server->close();
    EXPECT_TRUE(wiretest::waitUntil([&] { return !client->isConnected(); }));
}

}  // namespace

namespace {

// Pushes of a thread outside the handlers (as a feed's) and pushes of handlers reach a
// subscriber in the order they were made: strictly alternated (each handler's push follows a
// feed push through a synchronous call), and as two streams at once (each in its own order,
// none lost). Small and large frames, with and without a PushBatch over the feed's bursts, and
// one batch that holds more than one write's worth (its first part goes out before its end).
TEST_F(SubscriptionPush, AFeedThreadsPushesAndAHandlersKeepTheirOrder) {
    RPCFuncTable t;
    t["mark"] = [this](const bson::BSONObj& p, long long, const NetConnectionPtr&) {
        for (const auto& s : subscriptions()) RPCServer::sendData(p, s.seq, s.conn);
        return BSON("done" << 1);
    };
    startSubscribeServer(t);
    Collector got;
    connectedClient()->emitSubscribe("sub", bson::BSONObj(), got.handler());
    ASSERT_TRUE(wiretest::waitUntil([&] { return subscriptions().size() == 1; }));
    const Subscription sub = subscriptions().at(0);
    auto requester = connectedClient();
    const std::string large(4096, 'L');
    auto doc = [&](const char* from, int n) {
        return n % 5 == 0 ? BSON("from" << from << "n" << n << "pad" << large) : BSON("from" << from << "n" << n);
    };

    constexpr int ROUNDS = 120;
    std::thread feed([&] {
        for (int i = 0; i < ROUNDS; ++i) {
            if (i % 2) {
                RPCServer::PushBatch batch;
                RPCServer::sendData(doc("feed", 2 * i), sub.seq, sub.conn);
            } else {
                RPCServer::sendData(doc("feed", 2 * i), sub.seq, sub.conn);
            }
            requester->requestByAlloc("mark", doc("handler", 2 * i + 1));
        }
    });
    feed.join();
    ASSERT_TRUE(got.waitFor(2 * ROUNDS));
    std::vector<wiretest::Call> calls = got.calls();
    for (int n = 0; n < 2 * ROUNDS; ++n) ASSERT_EQ(calls.at(n).result["n"].numberInt(), n);

    // Both at once: a burst of feed pushes beside a stream of handlers' pushes.
    constexpr int EACH = 300;
    constexpr int BIG_BATCH = 3000;
    std::thread stream([&] {
        for (int n = 0; n < EACH; n += 10) {
            // Bursts of ten, every other one in a batch.
            std::unique_ptr<RPCServer::PushBatch> batch;
            if (n % 20) batch.reset(new RPCServer::PushBatch);
            for (int k = n; k < n + 10; ++k) RPCServer::sendData(doc("feed", k), sub.seq, sub.conn);
        }
        RPCServer::PushBatch batch;
        for (int k = EACH; k < EACH + BIG_BATCH; ++k) RPCServer::sendData(doc("feed", k), sub.seq, sub.conn);
    });
    Collector marked;
    for (int n = 0; n < EACH; ++n) requester->emitRequest("mark", doc("handler", n), marked.handler());
    stream.join();
    ASSERT_TRUE(marked.waitFor(EACH));
    ASSERT_TRUE(got.waitFor(2 * ROUNDS + 2 * EACH + BIG_BATCH));
    calls = got.calls();
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(2 * ROUNDS + 2 * EACH + BIG_BATCH));
    int next[2] = {0, 0};
    for (std::size_t i = 2 * ROUNDS; i < calls.size(); ++i) {
        const bool fromFeed = calls[i].result["from"].str() == "feed";
        EXPECT_EQ(calls[i].result["n"].numberInt(), next[fromFeed]++) << (fromFeed ? "feed" : "handler") << " at " << i;
    }
    EXPECT_EQ(next[0], EACH);
    EXPECT_EQ(next[1], EACH + BIG_BATCH);
}

}  // namespace
