#include <cstring>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include "RpcFixture.h"
#include "wirelay/WireFrame.h"

using namespace net;
using wiretest::Collector;

namespace {

constexpr std::size_t SMALL_BOUND = 4096;

class BadFrames : public wiretest::RpcFixture {};

std::string lengthOnly(std::int32_t len) {
    std::string s(4, '\0');
    std::memcpy(&s[0], &len, 4);
    return s;
}

std::string goodFrame() {
    NetPackage pkg(1, PACKAGE_REQUEST);
    pkg.setName("echo");
    pkg.setBody(BSON("a" << 1));
    return pkg.encode();
}

std::string cutDocument() {
    std::string f = goodFrame();
    const std::int32_t shorter = 12;  // the length ends inside the first element
    std::memcpy(&f[0], &shorter, 4);
    return f;
}

std::string corruptedInside() {
    std::string f = goodFrame();
    f[4] = static_cast<char>(0x55);  // no such element type
    return f;
}

struct RawCase {
    const char* what;
    std::string bytes;
};

// Whatever a raw peer sends, only its own connection ends; a regular client on the same
// server keeps being answered.
TEST_F(BadFrames, CloseOnlyTheirOwnConnection) {
    std::atomic<int> lost{0};
    RPCFuncTable t;
    t["echo"] = [](const bson::BSONObj& p, long long, const NetConnectionPtr&) { return BSON("echo" << p); };
    t[FUNC_ON_ERROR] = [&](const bson::BSONObj&, long long, const NetConnectionPtr&) {
        ++lost;
        return bson::BSONObj();
    };
    startServer(t, 0, SMALL_BOUND);
    auto good = connectedClient();

    const RawCase cases[] = {
        {"text garbage", std::string("GET / HTTP/1.1\r\nHost: x\r\n\r\n")},
        {"length below an empty document", lengthOnly(3) + std::string(8, 'x')},
        {"document cut by its length", cutDocument()},
        {"unknown element type", corruptedInside()},
        {"above the bound", lengthOnly(static_cast<std::int32_t>(SMALL_BOUND + 1))},
        {"valid BSON, not a package", std::string(BSON("hello" << "world").objdata(), BSON("hello" << "world").objsize())},
    };
    int expectedLost = 0;
    for (const auto& c : cases) {
        boost::asio::ip::tcp::socket raw(m_io->io());
        raw.connect({boost::asio::ip::make_address("127.0.0.1"), m_port});
        boost::asio::write(raw, boost::asio::buffer(c.bytes));
        char buf[64];
        boost::system::error_code ec;
        raw.read_some(boost::asio::buffer(buf), ec);  // blocks until the server closes
        EXPECT_TRUE(ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset) << c.what << ": "
                                                                                                << ec.message();
        ++expectedLost;
        EXPECT_TRUE(wiretest::waitUntil([&] { return lost.load() == expectedLost; })) << c.what;

        EXPECT_TRUE(good->isConnected()) << c.what;
        bson::BSONObj r = good->requestByAlloc("echo", BSON("after" << c.what));
        EXPECT_EQ(r["echo"].Obj()["after"].str(), c.what);
    }
}

// Bytes until the server ends the connection; the error that ended it.
boost::system::error_code readUntilClosed(boost::asio::ip::tcp::socket& raw) {
    char buf[4096];
    boost::system::error_code ec;
    while (!ec) raw.read_some(boost::asio::buffer(buf), ec);
    return ec;
}

// With the default bound, a valid frame one byte above the record format's largest document
// ends only its own connection (the BSON library would refuse it), one of exactly that size is
// served, and a regular client is answered throughout.
TEST_F(BadFrames, AFrameAboveTheDocumentLimitClosesOnlyItsConnection) {
    std::atomic<int> served{0}, lost{0};
    RPCFuncTable t;
    t["echo"] = [](const bson::BSONObj& p, long long, const NetConnectionPtr&) { return BSON("echo" << p); };
    t["big"] = [&](const bson::BSONObj& p, long long, const NetConnectionPtr&) {
        ++served;
        return BSON("length" << static_cast<int>(p["pad"].valuestrsize()));
    };
    t[FUNC_ON_ERROR] = [&](const bson::BSONObj&, long long, const NetConnectionPtr&) {
        ++lost;
        return bson::BSONObj();
    };
    startServer(t);
    auto good = connectedClient();

    {
        boost::asio::ip::tcp::socket raw(m_io->io());
        raw.connect({boost::asio::ip::make_address("127.0.0.1"), m_port});
        const std::string f = wiretest::paddedFrame(MAX_FRAME_BYTES_LIMIT, "big");
        boost::asio::write(raw, boost::asio::buffer(f));
        char len[4];
        boost::asio::read(raw, boost::asio::buffer(len));  // the answer
        EXPECT_EQ(served.load(), 1);
    }
    EXPECT_TRUE(wiretest::waitUntil([&] { return lost.load() == 1; }));

    // One byte above; and above what the BSON library takes at all.
    const std::size_t sizes[] = {MAX_FRAME_BYTES_LIMIT + 1, static_cast<std::size_t>(bson::BSONObjMaxInternalSize) + 1};
    int expectedLost = 1;
    for (std::size_t size : sizes) {
        boost::asio::ip::tcp::socket raw(m_io->io());
        raw.connect({boost::asio::ip::make_address("127.0.0.1"), m_port});
        boost::system::error_code wec;
        boost::asio::write(raw, boost::asio::buffer(wiretest::paddedFrame(size, "big")), wec);
        const boost::system::error_code ec = readUntilClosed(raw);
        EXPECT_TRUE(ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset) << ec.message();
        ++expectedLost;
        EXPECT_TRUE(wiretest::waitUntil([&] { return lost.load() == expectedLost; })) << size;
        EXPECT_EQ(served.load(), 1) << size;

        EXPECT_TRUE(good->isConnected());
        EXPECT_EQ(good->requestByAlloc("echo", BSON("after" << 1))["echo"].Obj()["after"].numberInt(), 1);
    }
}

// A request above the frame limit is not sent: its caller gets an error at once, and the
// connection goes on serving.
TEST_F(BadFrames, ARequestAboveTheLimitFailsAtTheSender) {
    RPCFuncTable t;
    t["echo"] = [](const bson::BSONObj& p, long long, const NetConnectionPtr&) { return BSON("echo" << p); };
    startServer(t);
    auto client = connectedClient();
    try {
        client->requestByAlloc("echo", BSON("pad" << std::string(MAX_FRAME_BYTES_LIMIT, 'p')));
        ADD_FAILURE() << "an oversized request was answered";
    } catch (const bson::BSONObj& err) {
        EXPECT_EQ(wiretest::errorId(err), WIRE_ERR_NOT_SENT) << err.toString();
    }
    EXPECT_EQ(client->requestByAlloc("echo", BSON("n" << 2))["echo"].Obj()["n"].numberInt(), 2);
}

// An answer above the frame limit reaches its caller as an error answer.
TEST_F(BadFrames, AnAnswerAboveTheLimitReachesTheCallerAsAnError) {
    RPCFuncTable t;
    t["huge"] = [](const bson::BSONObj&, long long, const NetConnectionPtr&) {
        return BSON("pad" << std::string(MAX_FRAME_BYTES_LIMIT, 'p'));
    };
    startServer(t);
    auto client = connectedClient();
    try {
        client->requestByAlloc("huge", bson::BSONObj());
        ADD_FAILURE() << "an oversized answer arrived";
    } catch (const bson::BSONObj& err) {
        EXPECT_EQ(wiretest::errorId(err), WIRE_ERR_NOT_SENT) << err.toString();
    }
}

// A truncated frame is kept until the rest arrives; a frame sent byte by byte is answered.
TEST_F(BadFrames, AFrameSplitAcrossReadsIsAnswered) {
    RPCFuncTable t;
    t["echo"] = [](const bson::BSONObj& p, long long, const NetConnectionPtr&) { return BSON("echo" << p); };
    startServer(t);
    boost::asio::ip::tcp::socket raw(m_io->io());
    raw.connect({boost::asio::ip::make_address("127.0.0.1"), m_port});
    raw.set_option(boost::asio::ip::tcp::no_delay(true));
    const std::string f = goodFrame();
    for (char ch : f) boost::asio::write(raw, boost::asio::buffer(&ch, 1));

    char len[4];
    boost::asio::read(raw, boost::asio::buffer(len));
    std::int32_t n;
    std::memcpy(&n, len, 4);
    ASSERT_GT(n, 4);
    ASSERT_LT(n, 1024);
    std::string frame(len, 4);
    frame.resize(n);
    boost::asio::read(raw, boost::asio::buffer(&frame[4], n - 4));
    NetPackage pkg;
    ASSERT_EQ(WireFrame::decode(frame.data(), frame.size(), DEFAULT_MAX_FRAME_BYTES, pkg).status, DECODE_OK);
    EXPECT_EQ(pkg.kind(), PACKAGE_REPLY);
    EXPECT_EQ(pkg.seq(), 1);
    EXPECT_EQ(pkg.body()["params"].Obj()["echo"].Obj()["a"].numberInt(), 1);
}

}  // namespace
