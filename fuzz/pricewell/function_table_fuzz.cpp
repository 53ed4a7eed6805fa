// Feeds the quote server's function table with the frames of the input: the input is read
// as a stream of frames by the wire decoder, and every request or subscription among them
// is sent, as it was decoded, to a quote server running in this process (over an upstream
// stand-in, its lists loaded) on one loopback connection; a "login" closes each run, and
// its answer says the server has handled every frame before it and still serves.
//
// The fuzzer's alarm (its time-out check) interrupts this thread's socket calls without
// restarting them: every call here is retried on EINTR, so that only the server's own end of
// the connection reads as a drop.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Pricewell/QuoterApp.h"
#include "Pricewell/standin/QuoteReplayServer.h"
#include "feedline/DataCenter.h"
#include "feedline/QuoteLists.h"
#include "toolbox/Configuration.h"
#include "wirelay/RPCEngine.h"
#include "wirelay/WireFrame.h"

namespace {

const long long kCloseSeq = 1LL << 40;

struct Rig {
    net::RPCEngine upstreamEngine, engine;
    std::unique_ptr<pricewell::QuoteReplayServer> upstream;
    se::DataCenterPtr center{new se::DataCenter};
    std::unique_ptr<pricewell::QuoterApp> app;
    std::thread thread;

    Rig() {
        upstreamEngine.init(std::string("[app]\nio_threads=1\n"));
        std::vector<pricewell::ReplayQuote> quotes = {{"SH", "600000", "x", 10.0, 10.05, 1200, 12060}};
        upstream.reset(new pricewell::QuoteReplayServer(quotes, 0, 0));
        upstream->start();
        for (const char* m : {"SH", "SZ"}) {
            se::RPCStockCodeInfo info;
            info.code = "600000";
            center->setLists(m, se::makeTradeDateList(m, {0}), se::makeStockList(m, {info}));
        }
        const std::string up = "127.0.0.1:" + std::to_string(upstream->port());
        boost::shared_ptr<utils::Configuration> config(new utils::Configuration(
            "[app]\nio_threads=1\n[server]\ntag=pw\n[pw]\naddress=127.0.0.1\nport=0\n[login]\nuser=u\npassword=p\n"
            "[proxy]\naddress=" + up + "\n[platforms]\nplatforms=10000,1111\n"
            "[loadconfig]\nusedefaultaddr=1\nplatformId=10000\nremoteAdress=" + up + "\n"));
        app.reset(new pricewell::QuoterApp(&engine, center));
        thread = std::thread([this, config] { app->init(config, nullptr); });
        while (!app->serving()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
};

Rig& rig() {
    static Rig* r = new Rig;  // lives to the end of the process
    return *r;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
    std::abort();
}

int connectToServer() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(rig().app->server()->port());
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (errno != EINTR) fail("connect");
        // Interrupted, the connection goes on being made: it is there once the socket is writable.
        pollfd p{fd, POLLOUT, 0};
        while (poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        int err = 0;
        socklen_t len = sizeof err;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        errno = err;
        if (err != 0) fail("connect");
    }
    return fd;
}

void sendFrame(int fd, long long seq, int kind, const std::string& name, const bson::BSONObj& body) {
    std::string frame;
    net::WireFrame::encodeTo(frame, seq, kind, name, 0, body);
    std::size_t sent = 0;
    while (sent < frame.size()) {
        ssize_t n = write(fd, frame.data() + sent, frame.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("write");
        sent += static_cast<std::size_t>(n);
    }
}

// Reads until the answer to the closing "login" comes; the server must still answer it.
void awaitClose(int fd) {
    std::string in;
    char buf[65536];
    for (;;) {
        net::NetPackage pkg;
        net::DecodeResult r = net::WireFrame::decode(in.data(), in.size(), net::MAX_FRAME_BYTES_LIMIT, pkg);
        if (r.status == net::DECODE_OK) {
            in.erase(0, r.consumed);
            if (pkg.kind() == net::PACKAGE_REPLY && pkg.seq() == kCloseSeq) return;
            continue;
        }
        if (r.status != net::DECODE_NEED_MORE) {
            errno = EPROTO;
            fail("the server sent a frame that does not decode");
        }
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ECONNRESET;
        if (n <= 0) fail("the server dropped the connection before the closing answer");
        in.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* p = reinterpret_cast<const char*>(data);
    int fd = connectToServer();
    while (size > 0) {
        net::NetPackage pkg;
        net::DecodeResult r = net::WireFrame::decode(p, size, net::DEFAULT_MAX_FRAME_BYTES, pkg);
        if (r.status != net::DECODE_OK) break;
        if ((pkg.kind() == net::PACKAGE_REQUEST || pkg.kind() == net::PACKAGE_SUBSCRIBE) && pkg.seq() != kCloseSeq)
            sendFrame(fd, pkg.seq(), pkg.kind(), pkg.name(), pkg.body());
        p += r.consumed;
        size -= r.consumed;
    }
    sendFrame(fd, kCloseSeq, net::PACKAGE_REQUEST, "login", BSON("user" << "u" << "pass" << "x"));
    awaitClose(fd);
    close(fd);
    return 0;
}
