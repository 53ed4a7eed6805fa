#pragma once
// Test kit of the quote server: the upstream stand-in (in process, or the program), a quote
// server run in process on an engine of its own, and clients that record what they are sent.
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Pricewell/LuaConfig.h"
#include "Pricewell/QuoterApp.h"
#include "Pricewell/VssManager.h"
#include "Pricewell/standin/QuoteReplayServer.h"
#include "feedline/DataCenter.h"
#include "support/ScratchDir.h"
#include "support/Wait.h"
#include "toolbox/Configuration.h"
#include "wirelay/RPCClient.h"
#include "wirelay/RPCEngine.h"

namespace pwtest {

using testsupport::waitUntil;

inline std::vector<pricewell::ReplayQuote> sampleQuotes() {
    return {{"SH", "600000", "浦发银行", 10.0, 10.05, 1200, 12060},
            {"SZ", "000001", "平安银行", 12.5, 12.48, 3000, 37440},
            {"SH", "600000", "浦发银行", 10.0, 10.07, 1500, 15100}};
}

// What one subscription (or request) of a client was sent, in order. Its handler keeps what it
// records alive: a client's close may still tell it after the test is done with it.
class Recorder {
public:
    net::RPCResultFunc handler() {
        std::shared_ptr<State> st = m_state;
        return [st](const bson::BSONObj& r, const bson::BSONObj& e, int) {
            std::lock_guard<std::mutex> lock(st->mutex);
            if (net::isEmptyDoc(e))
                st->docs.push_back(r.getOwned());
            else
                st->errors.push_back(e.getOwned());
        };
    }
    std::size_t count() const {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->docs.size();
    }
    std::vector<bson::BSONObj> docs() const {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->docs;
    }
    std::vector<bson::BSONObj> errors() const {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->errors;
    }
    bson::BSONObj last() const {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->docs.empty() ? bson::BSONObj() : m_state->docs.back();
    }
    bool waitFor(std::size_t n) const {
        return waitUntil([&] { return count() >= n; });
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<bson::BSONObj> docs, errors;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Connects `client`; the flag is set once it takes calls. Its "connect" result, not
// isConnected(): the client says it is connected a moment before it takes calls, and a call
// made in between fails as not connected.
inline std::shared_ptr<std::atomic<bool>> connectTold(net::RPCClient& client) {
    auto ready = std::make_shared<std::atomic<bool>>(false);
    client.emitSubscribe(net::FUNC_CONNECT, bson::BSONObj(), [ready](const bson::BSONObj&, const bson::BSONObj& e, int) {
        if (net::isEmptyDoc(e)) *ready = true;
    });
    client.connect();
    return ready;
}

// A client of the quote server and the notifications it was sent.
class TestClient {
public:
    TestClient(boost::asio::io_context& io, unsigned short port) : m_client(new net::RPCClient(io, "127.0.0.1", port)) {
        m_client->setNotificationFunc([this](const std::string& name, const bson::BSONObj& p) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_notes.emplace_back(name, p.getOwned());
        });
        m_ready = connectTold(*m_client);
    }
    ~TestClient() { m_client->close(); }
    bool waitConnected() { return waitUntil([&] { return m_ready->load(); }); }
    net::RPCClient& rpc() { return *m_client; }
    long long subscribe(const std::string& name, const bson::BSONObj& params, Recorder& rec) {
        return m_client->emitSubscribe(name, params, rec.handler());
    }
    // A call that answers nothing on return (the empty answer sends nothing).
    void send(const std::string& name, const bson::BSONObj& params) {
        m_client->emitRequest(name, params, net::RPCResultFunc());
    }
    // A call that answers: its answer, or throws the error document.
    bson::BSONObj call(const std::string& name, const bson::BSONObj& params) {
        return m_client->requestByAlloc(name, params);
    }
    std::vector<std::pair<std::string, bson::BSONObj>> notes() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_notes;
    }
    std::size_t notesNamed(const std::string& name) {
        std::size_t n = 0;
        for (auto& x : notes()) n += x.first == name;
        return n;
    }

private:
    boost::shared_ptr<net::RPCClient> m_client;
    std::shared_ptr<std::atomic<bool>> m_ready;
    std::mutex m_mutex;
    std::vector<std::pair<std::string, bson::BSONObj>> m_notes;
};

// The configuration text of a quote server over an upstream at `upstreamPort`.
inline std::string serverConfig(int upstreamPort, const std::string& extra = std::string()) {
    const std::string up = "127.0.0.1:" + std::to_string(upstreamPort);
    return "[app]\nio_threads=2\nmax_connections=3000\nislast=1\ndaemon=0\ncompany=test\n"
           "[server]\ntag=pw\n[pw]\naddress=127.0.0.1\nport=0\n"
           "[login]\nuser=desk\npassword=desk-password\n"
           "[proxy]\naddress=" + up + "\nreconnectSecond=1\n"
           "[client_proxy]\nreconnectSecond=1\n"
           "[platforms]\nplatforms=10000\n"
           "[loadconfig]\nusedefaultaddr=1\nplatformId=10000\nuser=desk\npassword=desk-password\nremoteAdress=" +
           up + "\n" + extra;
}

// A quote server run in process on an engine of its own, until the end of the test.
class InProcessServer {
public:
    explicit InProcessServer(const std::string& configText,
                             const pricewell::VssManagerFactory& factory = pricewell::VssManagerFactory())
        : m_center(new se::DataCenter), m_app(&m_engine, m_center) {
        m_app.setVssFactory(factory);
        boost::shared_ptr<utils::Configuration> config(new utils::Configuration);
        config->parse(configText);
        m_thread = std::thread([this, config] { m_app.init(config, nullptr); });
    }
    ~InProcessServer() {
        m_engine.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    bool waitServing() { return waitUntil([&] { return m_app.serving(); }, std::chrono::seconds(20)); }
    unsigned short port() { return m_app.server()->port(); }
    pricewell::QuoterApp& app() { return m_app; }
    pricewell::MdQuoterManagerPtr manager() { return m_app.manager(); }
    se::DataCenterPtr center() { return m_center; }

private:
    net::RPCEngine m_engine;
    se::DataCenterPtr m_center;
    pricewell::QuoterApp m_app;
    std::thread m_thread;
};

// A quote server in process whose platform `platform` is served by a data-source module of
// `kind`, configured by `moduleSettings` (what the Lua configuration's module function returns
// after [mdquoter] platform_id), over the upstream stand-in in process holding `quotes`; the
// data centre lists `markets` ("SF,DF"); `appSettings` add to [app].
class ModuleServer {
public:
    ModuleServer(int platform, const std::string& kind, const std::vector<pricewell::ReplayQuote>& quotes,
                 const std::string& markets, const std::string& moduleSettings, const std::string& appSettings = "")
        : m_platform(platform),
          m_dir("pricewell-module"),
          m_upstream(quotes, 0, 0),
          m_center(new se::DataCenter),
          m_app(&m_engine, m_center) {
        m_upstream.start();
        const std::string id = std::to_string(platform);
        std::ofstream(m_dir.file("config.lua")) << "function getSfitMdquoterConfig(p)\n  return [[\n[mdquoter]\nplatform_id="
                                                << id << "\n" << moduleSettings << "]]\nend\n";
        m_lua.init(m_dir.file("config.lua"));
        boost::shared_ptr<utils::Configuration> config(new utils::Configuration);
        config->parse("[app]\nio_threads=2\nmax_connections=100\nislast=1\ndaemon=0\ncompany=test\n" + appSettings +
                      "[server]\ntag=pw\n[pw]\naddress=127.0.0.1\nport=0\n[proxy]\naddress=127.0.0.1:" +
                      std::to_string(m_upstream.port()) + "\nreconnectSecond=1\n[datacenter]\nmarkets=" + markets +
                      "\n[platforms]\nplatforms=" + id + "\n[vssFuncs]\n" + id + "=" + kind + "\n");
        m_app.setVssFactory(mdquoter::makeVssFactory(m_center));
        m_thread = std::thread([this, config] { m_app.init(config, &m_lua); });
        EXPECT_TRUE(waitUntil([&] { return m_app.serving(); }, std::chrono::seconds(20)));
    }
    ~ModuleServer() {
        m_engine.stop();
        if (m_thread.joinable()) m_thread.join();
        m_upstream.stop();
    }
    unsigned short port() { return m_app.server()->port(); }
    se::DataCenterPtr center() { return m_center; }
    // The platform's module as a T; empty when there is none of that class.
    template <class T>
    boost::shared_ptr<T> module() {
        auto vss = boost::dynamic_pointer_cast<mdquoter::CVssManager>(m_app.manager()->getVssManager(m_platform));
        return vss ? boost::dynamic_pointer_cast<T>(vss->firstModule()) : boost::shared_ptr<T>();
    }

private:
    int m_platform;
    testsupport::ScratchDir m_dir;
    pricewell::QuoteReplayServer m_upstream;
    net::RPCEngine m_engine;
    se::DataCenterPtr m_center;
    pricewell::QuoterApp m_app;
    pricewell::LuaConfig m_lua;
    std::thread m_thread;
};

// An engine for the test's clients and in-process stand-ins.
class ClientEngine {
public:
    ClientEngine() { m_engine.init(std::string("[app]\nio_threads=2\nmax_connections=0\n")); }
    ~ClientEngine() { m_engine.stop(); }
    boost::asio::io_context& io() { return m_engine.getIOService(); }

private:
    net::RPCEngine m_engine;
};

// The stand-in program, started in a scratch directory; it says when it listens.
class StandInProgram {
public:
    explicit StandInProgram(int port = 0, int intervalMs = 20) : m_dir("pricewell-upstream") {
        std::ofstream(m_dir.file("quotes.csv")) << "SH,600000,浦发银行,10.00,10.05,1200,12060\n"
                                                   "SZ,000001,平安银行,12.50,12.48,3000,37440\n"
                                                   "SH,600000,浦发银行,10.00,10.07,1500,15100\n";
        start(port, intervalMs);
    }
    ~StandInProgram() { kill(SIGTERM); }
    void start(int port, int intervalMs) {
        std::string ready = m_dir.file("ready");
        ::unlink(ready.c_str());
        std::vector<std::string> args = {PRICEWELL_UPSTREAM_BIN, "--quotes", m_dir.file("quotes.csv"), "--port",
                                         std::to_string(port), "--interval-ms", std::to_string(intervalMs),
                                         "--ready", ready, "--user", "desk", "--password", "desk-password"};
        m_pid = fork();
        if (m_pid == 0) {
            if (!freopen("/dev/null", "w", stdout)) _exit(126);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        bool up = waitUntil([&] { return std::ifstream(ready).peek() != EOF; });
        EXPECT_TRUE(up) << "the upstream stand-in did not say it was ready";
        std::ifstream(ready) >> m_port;
    }
    void kill(int sig) {
        if (m_pid <= 0) return;
        ::kill(m_pid, sig);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    int port() const { return m_port; }

private:
    testsupport::ScratchDir m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
};

}  // namespace pwtest

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "wirelay/WireFrame.h"

namespace pwtest {

// A connection of bare frames from a socket bound to `fromHost` (a loopback address, other
// than 127.0.0.1 where the caller's address matters), with sequence numbers of its choosing.
class RawSession {
public:
    RawSession(unsigned short port, const std::string& fromHost) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        timeval tv{10, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, fromHost.c_str(), &from.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        m_bOpen = m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
                  connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawSession() {
        if (m_fd >= 0) close(m_fd);
    }
    bool open() const { return m_bOpen; }
    bool send(long long seq, int kind, const std::string& name, const bson::BSONObj& params) {
        std::string frame;
        net::WireFrame::encodeTo(frame, seq, kind, name, 0, params);
        return sendBytes(frame);
    }
    // Bytes as they are, frames of a peer's own making.
    bool sendBytes(const std::string& bytes) {
        return write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // The parameters of the next answer; empty when none came within 10 s.
    bson::BSONObj nextAnswer() {
        char buf[4096];
        for (;;) {
            net::NetPackage pkg;
            net::DecodeResult r = net::WireFrame::decode(m_in.data(), m_in.size(), net::MAX_FRAME_BYTES_LIMIT, pkg);
            if (r.status == net::DECODE_OK) {
                m_in.erase(0, r.consumed);
                if (pkg.kind() == net::PACKAGE_REPLY) return pkg.body()["params"].embeddedObject().getOwned();
                continue;
            }
            if (r.status != net::DECODE_NEED_MORE) return bson::BSONObj();
            ssize_t n = read(m_fd, buf, sizeof buf);
            if (n <= 0) return bson::BSONObj();
            m_in.append(buf, static_cast<std::size_t>(n));
        }
    }

private:
    int m_fd = -1;
    bool m_bOpen = false;
    std::string m_in;
};

// One request from `fromHost`: the answer's parameters, empty when none came within 10 s.
inline bson::BSONObj rawCall(unsigned short port, const std::string& fromHost, const std::string& name,
                             const bson::BSONObj& params) {
    RawSession s(port, fromHost);
    if (!s.open() || !s.send(1, net::PACKAGE_REQUEST, name, params)) return bson::BSONObj();
    return s.nextAnswer();
}

}  // namespace pwtest
