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
