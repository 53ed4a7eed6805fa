#include "WardkeepTestKit.h"

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

#include <gtest/gtest.h>

#include "Wardkeep/CDaemonServer.h"
#include "daemonclient/rpc_Daemon.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/Process.h"
#include "wirelay/NetPackage.h"
#include "support/LogLineCapture.h"

namespace {

using wardtest::waitUntil;
using wardtest::ProtocolClient;

const int kDate = 20240603;
const int kPortalEndMs = 10000;

// Peers without the secret, each thread in a loop until stopped: the even ones call at once
// without a hello (refused at once), the odd ones connect and say nothing (they hold a waiting
// place until the server closes them). Counts the connections made and those the server ended.
class StrangerFlood {
public:
    StrangerFlood(int port, int threads) {
        net::NetPackage call(1, net::PACKAGE_REQUEST);
        call.setName(Daemon::METHOD_LOGIN_CLIENT);
        call.setBody(BSON("client_id" << 1));
        const std::string frame = call.encode();
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this, port, i, frame] { run(port, i % 2 == 0 ? frame : std::string()); });
    }
    ~StrangerFlood() { stop(); }
    void stop() {
        m_stop = true;
        for (std::thread& t : m_threads)
            if (t.joinable()) t.join();
    }
    long made() const { return m_made.load(); }
    long endedByServer() const { return m_ended.load(); }

private:
    void run(int port, const std::string& frame) {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<uint16_t>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::deque<int> open;
        auto drop = [this, &open] {
            char b;
            const ssize_t n = ::recv(open.front(), &b, 1, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) ++m_ended;
            ::close(open.front());
            open.pop_front();
        };
        while (!m_stop) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            if (fd < 0) continue;
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
                ::close(fd);
                continue;
            }
            ++m_made;
            if (!frame.empty() && ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) < 0) frame.size();
            open.push_back(fd);
            if (open.size() > kHeldEach) drop();
        }
        while (!open.empty()) drop();
    }
    static constexpr std::size_t kHeldEach = 8;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_made{0}, m_ended{0};
    std::vector<std::thread> m_threads;
};

class DaemonServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        cfg.listenIp = "127.0.0.1";
        cfg.listenPort = wardtest::freePort();
        cfg.clientIds = {1, 2};
        cfg.servers["fixed"] = "10.0.0.9:7000";
    }
    void TearDown() override {
        clients.clear();
        // A portal held up by a test's fault fails the test instead of hanging it.
        if (server && !server->stopPortal(kPortalEndMs)) {
            ADD_FAILURE() << "the daemon's portal thread did not end within " << kPortalEndMs << " ms";
            std::abort();
        }
        server.reset();
        for (const daemon::GuardedProcess& p : cfg.processes) utils::killProcessesFull(dir.bin() + "/" + p.name);
        utils::reapChildren();
        utils::clearTestTime();
    }
    void guard(const std::string& name, const std::string& args = "") {
        dir.install(TS_STAND_IN_PROGRAM, name);
        cfg.processes.push_back(daemon::GuardedProcess{name, args});
    }
    void startServer() {
        server.reset(new daemon::CDaemonServer);
        server->setProgramDir(dir.bin());
        server->setUserDataDir(dir.userdata());
        ASSERT_TRUE(server->init(&cfg));
        server->start();
    }
    ProtocolClient& connect() {
        clients.emplace_back(new ProtocolClient(server->rpcServer->port(), dir.userdata()));
        EXPECT_TRUE(clients.back()->connectNow());
        return *clients.back();
    }
    ProtocolClient& loggedIn(int id = 1) {
        ProtocolClient& c = connect();
        EXPECT_TRUE(c.login(id));
        return c;
    }
    // Two more watch rounds: at least one looked at every program after this call.
    bool watchedAgain() {
        const long from = server->watchRoundsSnapshot();
        return waitUntil([&] { return server->watchRoundsSnapshot() >= from + 2; });
    }
    std::vector<unsigned int> pids() {
        std::vector<unsigned int> out;
        for (const daemon::RunningProcess& r : server->runningSnapshot()) out.push_back(r.pid);
        return out;
    }
    bool anyAlive() {
        std::string msg;
        for (const daemon::GuardedProcess& p : cfg.processes)
            if (utils::isProcessAliveFull(dir.bin() + "/" + p.name, msg)) return true;
        return false;
    }
    static void setClock(int date, int time) { utils::setTestTime(utils::d8_datetimeToSecond(date, time) * 1000); }

    wardtest::TempInstall dir;
    daemon::CDaemonConfig cfg;
    std::unique_ptr<daemon::CDaemonServer> server;
    std::vector<std::unique_ptr<ProtocolClient>> clients;
};

TEST_F(DaemonServerTest, InitPublishesThePort) {
    startServer();
    std::map<std::string, std::string> addr = dir.addrFile();
    EXPECT_EQ("true", addr["binded"]);
    EXPECT_EQ(std::to_string(cfg.listenPort), addr["real_port"]);
    std::ifstream in(dir.userdata() + "/daemon.lua");
    std::string port((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::to_string(cfg.listenPort), port);
    struct stat st;
    for (const char* name : {"addr.xml", "daemon.lua"}) {
        ASSERT_EQ(0, stat((dir.userdata() + "/" + name).c_str(), &st)) << name;
        EXPECT_EQ(0644u, st.st_mode & 0777u) << name;
    }
}

// Only peers that can read the installation's secret (a file of the daemon's user alone,
// new at every start) may log in; another local user's program is refused and changes nothing.
TEST_F(DaemonServerTest, APeerWithoutTheSecretIsRefused) {
    guard("prog");
    startServer();
    const std::string secretFile = dir.userdata() + "/" + Daemon::PEER_SECRET_FILE;
    struct stat st;
    ASSERT_EQ(0, stat(secretFile.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
    const std::string secret = Daemon::readPeerSecret(dir.userdata());
    EXPECT_EQ(64u, secret.size());

    for (const std::string& presented : {std::string(), std::string(64, '0')}) {
        wardtest::TempInstall other;
        if (!presented.empty()) other.write("userdata/" + std::string(Daemon::PEER_SECRET_FILE), presented);
        ProtocolClient stranger(server->rpcServer->port(), presented.empty() ? std::string() : other.userdata());
        // The connection is made; the first call gets it refused, and the notification says why.
        ASSERT_TRUE(stranger.connectNow());
        auto refused = std::make_shared<std::promise<bson::BSONObj>>();
        stranger.m_client->emitSubscribe("connect", bson::BSONObj(),
                                         [refused](const bson::BSONObj&, const bson::BSONObj& e, int) {
                                             if (e.objsize() > 5) refused->set_value(e.getOwned());
                                         });
        stranger.emit_loginClient(1, Daemon::SuccessCallback());
        auto f = refused->get_future();
        ASSERT_EQ(std::future_status::ready, f.wait_for(std::chrono::seconds(5)));
        const bson::BSONObj err = f.get();
        EXPECT_EQ(net::WIRE_ERR_REFUSED, err["error_id"].numberInt()) << err.toString();
        EXPECT_NE(std::string::npos, err["error_msg"].str().find("peer secret")) << err.toString();
    }
    EXPECT_TRUE(server->clientsSnapshot().empty());
    EXPECT_FALSE(anyAlive());

    loggedIn(1);
    EXPECT_TRUE(waitUntil([&] { return anyAlive(); }));

    // A new start makes a new secret.
    clients.clear();
    server.reset();
    startServer();
    EXPECT_NE(secret, Daemon::readPeerSecret(dir.userdata()));
}

// 32 threads of peers without the secret neither keep the peers with it out nor flood the log:
// every login is served, and the refusals come as a few lines a second that count them all.
TEST_F(DaemonServerTest, AFloodOfStrangersKeepsNoClientOutAndTheLogShort) {
    startServer();
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
    const auto began = std::chrono::steady_clock::now();
    StrangerFlood flood(server->rpcServer->port(), 32);
    ASSERT_TRUE(waitUntil([&] { return flood.made() > 200; }));
    constexpr int kLoginThreads = 4, kLoginsEach = 5;
    std::atomic<int> served{0};
    std::vector<std::thread> logins;
    for (int t = 0; t < kLoginThreads; ++t)
        logins.emplace_back([&] {
            for (int n = 0; n < kLoginsEach; ++n) {
                ProtocolClient c(server->rpcServer->port(), dir.userdata());
                if (c.connectNow() && c.login(1)) ++served;
            }
        });
    for (std::thread& t : logins) t.join();
    flood.stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_EQ(kLoginThreads * kLoginsEach, served.load());

    // Every refusal is told, most of them by count; the last count comes after the flood.
    auto told = [&] {
        long long n = 0;
        for (const std::string& line : log.lines()) {
            const std::size_t at = line.find("wirelay: ");
            if (line.find("connection 127.0.0.1:") != std::string::npos)
                ++n;
            else if (at != std::string::npos && line.find(" refused in the last ") != std::string::npos)
                n += std::atoll(line.c_str() + at + std::strlen("wirelay: "));
        }
        return n;
    };
    // Connections still waiting to be accepted are refused after the flood has stopped.
    auto refused = [&] { return static_cast<long long>(server->rpcServer->refusedConnections()); };
    EXPECT_TRUE(waitUntil([&] { return told() == refused(); })) << told() << " of " << refused() << " told";
    EXPECT_GE(refused(), flood.endedByServer());
    EXPECT_GT(refused(), 200);
    const std::size_t lines = log.lines().size();
    EXPECT_LE(lines, static_cast<std::size_t>(8 + 2 * seconds)) << testing::PrintToString(log.lines());
}

// What a step run on the portal for a test throws reaches the test; the daemon goes on serving.
TEST_F(DaemonServerTest, AThrowOnThePortalReachesTheCaller) {
    startServer();
    EXPECT_THROW(server->runOnPortal([] { throw std::runtime_error("fault of a test step"); }), std::runtime_error);
    loggedIn(1);
    EXPECT_EQ(1u, server->clientsSnapshot().size());
}

// A guarded program reached through a link is started once, seen alive through the file the
// link leads to (so the watch does not start it again), and killed once.
TEST_F(DaemonServerTest, AProgramReachedThroughALinkRunsOnceAndIsKilledOnce) {
    const std::string real = dir.install(TS_STAND_IN_PROGRAM, "real_prog");
    wardtest::fs::create_symlink(real, dir.bin() + "/linked");
    cfg.processes.push_back(daemon::GuardedProcess{"linked", ""});
    cfg.processes.push_back(daemon::GuardedProcess{"../outside", ""});
    startServer();
    ProtocolClient& c = loggedIn();
    std::string msg;
    ASSERT_TRUE(waitUntil([&] { return utils::isProcessAliveFull(real, msg); }));
    const std::vector<unsigned int> first = pids();
    ASSERT_EQ(1u, first.size());  // the name leading outside was refused
    ASSERT_TRUE(watchedAgain());
    EXPECT_EQ(first, pids()) << "the watch started the linked program again";

    c.close();
    EXPECT_TRUE(waitUntil([&] { return !utils::isProcessAliveFull(real, msg); })) << msg;
    EXPECT_TRUE(pids().empty());
    utils::killProcessesFull(real);
}

// The guard signals only what it started, by id: another copy of a program file that a
// guarded link leads to (a binary shared with other programs) is left alone.
TEST_F(DaemonServerTest, OnlyTheProcessesItStartedAreSignalled) {
    wardtest::TempInstall shared;
    const std::string binary = shared.install(TS_STAND_IN_PROGRAM, "shared_tool");
    wardtest::fs::create_symlink(binary, dir.bin() + "/tool");
    cfg.processes.push_back(daemon::GuardedProcess{"tool", ""});
    const unsigned int bystander = utils::startProcessWithOutQuotation(binary, "");
    ASSERT_NE(utils::kInvalidPid, bystander);
    const utils::ProcessIdentity other = utils::identityOf(bystander);

    startServer();
    ProtocolClient& c = loggedIn();
    ASSERT_EQ(1u, pids().size());
    const utils::ProcessIdentity started = utils::identityOf(pids().at(0));
    ASSERT_TRUE(utils::isRunning(started));
    c.close();
    EXPECT_TRUE(waitUntil([&] { return !utils::isRunning(started); }));
    EXPECT_TRUE(waitUntil([&] { return pids().empty(); }));
    EXPECT_TRUE(utils::isRunning(other)) << "a process the daemon did not start was signalled";
    utils::signalProcess(other, SIGKILL);
}

// A guarded link is resolved at each start: a link repointed is followed at the next start,
// one that does not resolve is refused with one line (no start, no restart on every tick), and
// one that resolves later than the daemon's start runs once.
TEST_F(DaemonServerTest, AGuardedLinkIsResolvedAtEachStart) {
    const std::string first = dir.install(TS_STAND_IN_PROGRAM, "first_target");
    const std::string later = dir.bin() + "/later_target";
    wardtest::fs::create_symlink(first, dir.bin() + "/moving");
    wardtest::fs::create_symlink(later, dir.bin() + "/late");  // nothing there yet
    wardtest::fs::create_symlink(dir.bin() + "/nowhere", dir.bin() + "/broken");
    cfg.processes = {{"moving", ""}, {"late", ""}, {"broken", ""}};
    testsupport::ScopedLogCapture log;
    startServer();
    dir.install(TS_STAND_IN_PROGRAM, "later_target");
    ProtocolClient& c = loggedIn();
    std::string msg;
    ASSERT_EQ(2u, pids().size());
    EXPECT_TRUE(utils::isProcessAliveFull(first, msg));
    EXPECT_TRUE(utils::isProcessAliveFull(later, msg));
    EXPECT_EQ(1, log.count("Program \"broken\" can not be started: the link " + dir.bin() +
                           "/broken does not resolve: No such file or directory."))
        << testing::PrintToString(log.lines());
    // Ticks of the watch see both running: neither is started again.
    const std::vector<unsigned int> before = pids();
    const int ticks = log.count("Daemon do watch.");
    ASSERT_TRUE(waitUntil([&] { return log.count("Daemon do watch.") >= ticks + 3; }));
    EXPECT_EQ(before, pids());

    const std::string second = dir.install(TS_STAND_IN_PROGRAM, "second_target");
    wardtest::fs::remove(dir.bin() + "/moving");
    wardtest::fs::create_symlink(second, dir.bin() + "/moving");
    net::IRPCParamBuilderPtr b = c.createParamBuilder();
    b->setMethod(Daemon::METHOD_RESTART_SERVERS);
    b->finish();
    EXPECT_TRUE(Daemon::readSuccess(c.request(Daemon::METHOD_RESTART_SERVERS, b, 0)));
    EXPECT_TRUE(utils::isProcessAliveFull(second, msg));
    EXPECT_TRUE(waitUntil([&] { return !utils::isProcessAliveFull(first, msg); }));
    EXPECT_EQ(2, log.count("does not resolve"));  // once for each start of all programs
    for (const std::string& p : {first, later, second}) utils::killProcessesFull(p);
}

// Arguments may hold passwords and the log may be read by anyone: they print masked.
TEST_F(DaemonServerTest, ProgramArgumentsPrintMasked) {
    guard("prog", "--user admin --password hunter2");
    testsupport::ScopedLogCapture log;
    startServer();
    loggedIn();
    ASSERT_TRUE(waitUntil([&] { return log.count("with param \"***\".") == 1; })) << testing::PrintToString(log.lines());
    for (const std::string& line : log.lines()) EXPECT_EQ(std::string::npos, line.find("hunter2")) << line;
}

TEST_F(DaemonServerTest, PortOutsideTheRangeIsRefused) {
    for (int port : {0, 70000, -1}) {
        cfg.listenPort = port;
        daemon::CDaemonServer s;
        s.setUserDataDir(dir.userdata());
        EXPECT_FALSE(s.init(&cfg)) << port;
        EXPECT_FALSE(s.rpcServer);
    }
    EXPECT_FALSE(wardtest::fs::exists(dir.userdata() + "/addr.xml"));
}

TEST_F(DaemonServerTest, MethodsBeforeLoginAreRefused) {
    startServer();
    ProtocolClient& c = connect();
    std::string address;
    bson::BSONObj err;
    c.requestServer("fixed", address, &err);
    EXPECT_EQ("not logined", Daemon::readString(err, "error"));
    EXPECT_EQ("", address);
    bool ok = true;
    c.registerServer("t", "h:1", ok, &err);
    EXPECT_FALSE(ok);
    EXPECT_EQ("not logined", Daemon::readString(err, "error"));
}

TEST_F(DaemonServerTest, LoginOfAnUnlistedIdChangesNothing) {
    guard("prog");
    startServer();
    ProtocolClient& c = connect();
    EXPECT_FALSE(c.login(5));
    bson::BSONObj err;
    bool ok = false;
    c.loginClient(Daemon::ABSENT_CLIENT_ID, ok, &err);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(net::isEmptyDoc(err));
    EXPECT_TRUE(server->clientsSnapshot().empty());
    EXPECT_TRUE(pids().empty());
    EXPECT_FALSE(anyAlive());
}

TEST_F(DaemonServerTest, LoginStartsProgramsOnceAndLastLeaveKillsThem) {
    guard("first", "a");
    guard("second", "b");
    startServer();
    ProtocolClient& one = loggedIn(1);
    std::vector<unsigned int> started = pids();
    ASSERT_EQ(2u, started.size());
    EXPECT_TRUE(utils::isProcessAlive(started[0], "first"));
    EXPECT_TRUE(utils::isProcessAlive(started[1], "second"));

    // The same peer again, then a second client: nothing is started again.
    EXPECT_TRUE(one.login(1));
    ProtocolClient& two = loggedIn(2);
    EXPECT_EQ(started, pids());
    EXPECT_EQ(2u, server->clientsSnapshot().size());

    // Logging out leaves the guard running; only the end of the connections counts.
    bool ok = false;
    bson::BSONObj err;
    one.logoutClient(1, ok, &err);
    EXPECT_TRUE(ok);
    one.close();
    ASSERT_TRUE(waitUntil([&] { return server->clientsSnapshot().size() == 1; }));
    EXPECT_TRUE(utils::isProcessAlive(started[0], "first"));
    two.close();
    EXPECT_TRUE(waitUntil([&] { return !anyAlive(); }));
    EXPECT_TRUE(waitUntil([&] { return pids().empty(); }));
}

TEST_F(DaemonServerTest, ProgramKilledFromOutsideIsRestarted) {
    std::string rec = dir.userdata() + "/restart-args.txt";
    guard("victim", "--record " + rec + " \"quoted arg\"");
    startServer();
    loggedIn();
    unsigned int old = pids().at(0);
    ASSERT_TRUE(waitUntil([&] { return wardtest::fs::exists(rec); }));
    wardtest::fs::remove(rec);
    ASSERT_EQ(0, kill(static_cast<pid_t>(old), SIGKILL));
    ASSERT_TRUE(waitUntil([&] {
        unsigned int now = pids().at(0);
        return now != old && utils::isProcessAlive(now, "victim");
    }));
    // Restarted with its configured arguments.
    ASSERT_TRUE(waitUntil([&] { return wardtest::fs::exists(rec); }));
    std::ifstream in(rec);
    std::string l1, l2, l3;
    std::getline(in, l1);
    std::getline(in, l2);
    std::getline(in, l3);
    EXPECT_EQ("quoted arg", l3);
}

TEST_F(DaemonServerTest, GuardedScriptIsStartedOnceAndKilled) {
    std::string script = dir.write("bin/wrapper.sh", "#!/bin/sh\nwhile :; do sleep 1; done\n");
    wardtest::fs::permissions(script, wardtest::fs::perms::owner_all);
    cfg.processes.push_back(daemon::GuardedProcess{"wrapper.sh", ""});
    startServer();
    ProtocolClient& c = loggedIn();
    unsigned int first = pids().at(0);
    ASSERT_TRUE(watchedAgain());
    EXPECT_EQ(first, pids().at(0));
    c.close();
    EXPECT_TRUE(waitUntil([&] { return !anyAlive(); }));
}

// A program that ends at once keeps the start wait going for its passes; logins and other
// clients' calls are answered meanwhile, not after it.
TEST_F(DaemonServerTest, ProgramThatEndsAtOnceDoesNotBlockTheGuard) {
    guard("quitter", "--exit-now");
    guard("stayer");
    startServer();
    ProtocolClient& c = loggedIn();
    ProtocolClient& other = loggedIn(2);
    std::string address;
    bson::BSONObj err;
    other.requestServer("fixed", address, &err);
    EXPECT_EQ("10.0.0.9:7000", address);
    EXPECT_TRUE(server->startWaitSnapshot()) << "the answers waited for the start wait";
    // The daemon keeps restarting the quitter.
    c.requestServer("fixed", address, &err);
    EXPECT_EQ("10.0.0.9:7000", address);
    unsigned int first = pids().at(0);
    EXPECT_TRUE(waitUntil([&] { return pids().at(0) != first; }));
    EXPECT_TRUE(utils::isProcessAlive(pids().at(1), "stayer"));
}

// Stopping sends SIGTERM first: a program that commits on it ends by itself; one that ignores
// it is killed once the grace period is over. Clients are served during the grace period,
// and a login then starts the programs once the old ones have ended.
TEST_F(DaemonServerTest, StopGivesSigtermAndTheGracePeriodBeforeSigkill) {
    // Long enough for the checks of the grace period on a loaded machine.
    cfg.killGraceSeconds = 5.0;
    const std::string committed = dir.userdata() + "/committed.txt";
    // Each says when its SIGTERM handling is set up: a stop before that would meet the
    // default handling and end both at once.
    const std::string committerReady = dir.userdata() + "/committer.ready", stubbornReady = dir.userdata() + "/stubborn.ready";
    guard("committer", "--on-term " + committed + " --ready " + committerReady);
    guard("stubborn", "--ignore-term --ready " + stubbornReady);
    startServer();
    const std::string stubborn = dir.bin() + "/stubborn", committer = dir.bin() + "/committer";
    std::string msg;
    ProtocolClient& first = loggedIn(1);
    ASSERT_TRUE(waitUntil([&] { return wardtest::fs::exists(committerReady) && wardtest::fs::exists(stubbornReady); }));
    ASSERT_TRUE(utils::isProcessAliveFull(stubborn, msg) && utils::isProcessAliveFull(committer, msg));
    ASSERT_FALSE(wardtest::fs::exists(committed));

    first.close();  // the last client leaves: the programs are stopped
    ASSERT_TRUE(waitUntil([&] { return !utils::isProcessAliveFull(committer, msg); }));
    std::ifstream in(committed);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ("term", text);

    // In the grace period: the stubborn program still runs, and a new client is answered.
    ProtocolClient& next = loggedIn(2);
    std::string address;
    bson::BSONObj err;
    next.requestServer("fixed", address, &err);
    EXPECT_EQ("10.0.0.9:7000", address);
    EXPECT_TRUE(utils::isProcessAliveFull(stubborn, msg)) << "killed before the grace period ended";
    EXPECT_TRUE(pids().empty()) << "started while the old programs still ran";

    // After it: killed, and the login's start follows.
    EXPECT_TRUE(waitUntil([&] { return pids().size() == 2; }, std::chrono::seconds(30)));
    std::vector<unsigned int> now = pids();
    EXPECT_TRUE(utils::isProcessAlive(now[0], "committer"));
    EXPECT_TRUE(utils::isProcessAlive(now[1], "stubborn"));
}

// A program that cannot be started is named with the reason.
TEST_F(DaemonServerTest, AProgramThatCannotStartIsLoggedWithTheReason) {
    dir.write("bin/not_executable", "plain text");
    cfg.processes.push_back(daemon::GuardedProcess{"not_executable", ""});
    cfg.processes.push_back(daemon::GuardedProcess{"missing", ""});
    testsupport::ScopedLogCapture log;
    startServer();
    loggedIn();
    EXPECT_TRUE(waitUntil([&] {
        return log.count("Program \"not_executable\" can not be started: access: Permission denied.") == 1 &&
               log.count("Program \"missing\" can not be started: stat: No such file or directory.") == 1;
    })) << testing::PrintToString(log.lines());
    EXPECT_EQ(1, log.count("Start program \"missing\" with param \"\" FAILED."));
    EXPECT_TRUE(pids().empty());
}

TEST_F(DaemonServerTest, RegistryLooksUpRegisteredThenConfiguredTags) {
    startServer();
    ProtocolClient& reg = loggedIn(1);
    ProtocolClient& ask = loggedIn(2);
    bool ok = false;
    bson::BSONObj err;
    reg.registerServer("fixed", "0.0.0.0:5000", ok, &err);
    EXPECT_TRUE(ok);
    std::string address;
    ask.requestServer("fixed", address, &err);
    EXPECT_EQ("127.0.0.1:5000", address);

    ask.requestServer("unknown", address, &err);
    EXPECT_EQ("", address);
    EXPECT_EQ(-1, err["error_id"].numberInt());
    EXPECT_EQ("can not find tag", Daemon::readString(err, "error_msg"));

    // The registration ends with its connection; the configured address shows again.
    reg.close();
    ASSERT_TRUE(waitUntil([&] { return server->clientsSnapshot().size() == 1; }));
    err = bson::BSONObj();
    ask.requestServer("fixed", address, &err);
    EXPECT_TRUE(net::isEmptyDoc(err));
    EXPECT_EQ("10.0.0.9:7000", address);
}

TEST_F(DaemonServerTest, RestartServersStartsEveryProgramAgain) {
    guard("prog");
    startServer();
    ProtocolClient& c = loggedIn();
    unsigned int old = pids().at(0);
    net::IRPCParamBuilderPtr b = c.createParamBuilder();
    b->setMethod(Daemon::METHOD_RESTART_SERVERS);
    b->finish();
    bson::BSONObj reply = c.request(Daemon::METHOD_RESTART_SERVERS, b, 0);
    EXPECT_TRUE(Daemon::readSuccess(reply));
    ASSERT_EQ(1u, pids().size());
    EXPECT_NE(old, pids().at(0));
    EXPECT_FALSE(utils::isProcessAlive(old, "prog"));
}

TEST_F(DaemonServerTest, DailyRestartRunsOnceAfterQuarterPastEight) {
    guard("prog");
    setClock(kDate, 81459);
    startServer();
    EXPECT_EQ(0, server->lastResetDateSnapshot());
    loggedIn();
    unsigned int first = pids().at(0);
    ASSERT_TRUE(watchedAgain());
    EXPECT_EQ(first, pids().at(0));

    setClock(kDate, 81500);
    ASSERT_TRUE(waitUntil([&] { return server->lastResetDateSnapshot() == kDate; }));
    ASSERT_TRUE(waitUntil([&] { return pids().size() == 1 && pids().at(0) != first; }));
    unsigned int second = pids().at(0);
    utils::advanceTestTime(3600 * 1000);
    ASSERT_TRUE(watchedAgain());
    EXPECT_EQ(second, pids().at(0));
    EXPECT_TRUE(utils::isProcessAlive(second, "prog"));
}

TEST_F(DaemonServerTest, StartAfterQuarterPastEightSkipsTodaysRestart) {
    guard("prog");
    setClock(kDate, 90000);
    startServer();
    ASSERT_TRUE(waitUntil([&] { return server->lastResetDateSnapshot() == kDate; }));
    loggedIn();
    unsigned int first = pids().at(0);
    ASSERT_TRUE(watchedAgain());
    EXPECT_EQ(first, pids().at(0));
}

TEST_F(DaemonServerTest, BrokerRestartClearsItsCache) {
    guard(daemon::CDaemonServer::kBrokerProgram);
    guard("zwbroker.exe");
    startServer();
    loggedIn();
    std::vector<unsigned int> started = pids();
    wardtest::fs::create_directories(dir.userdata() + "/sfit/temp/flow");
    dir.write("userdata/sfit/temp/flow/a.con", "x");
    // Other case of the name: no removal.
    kill(static_cast<pid_t>(started[1]), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return pids().at(1) != started[1]; }));
    EXPECT_TRUE(wardtest::fs::exists(dir.userdata() + "/sfit/temp/flow/a.con"));
    kill(static_cast<pid_t>(started[0]), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return pids().at(0) != started[0]; }));
    EXPECT_FALSE(wardtest::fs::exists(dir.userdata() + "/sfit/temp"));
}

TEST_F(DaemonServerTest, BrokerCacheRemovalStaysInsideTheUserData) {
    wardtest::TempInstall outside;
    outside.write("userdata/keep.txt", "keep");
    server.reset(new daemon::CDaemonServer);
    server->setUserDataDir(dir.userdata());

    // A link inside the cache is removed as a link.
    wardtest::fs::create_directories(dir.userdata() + "/sfit/temp");
    wardtest::fs::create_directory_symlink(outside.userdata(), dir.userdata() + "/sfit/temp/link");
    server->removeBrokerCache();
    EXPECT_FALSE(wardtest::fs::exists(dir.userdata() + "/sfit/temp"));
    EXPECT_TRUE(wardtest::fs::exists(outside.userdata() + "/keep.txt"));

    // A linked "sfit" folder is not followed at all.
    wardtest::fs::remove_all(dir.userdata() + "/sfit");
    wardtest::fs::create_directories(outside.userdata() + "/temp");
    outside.write("userdata/temp/cache.txt", "keep");
    wardtest::fs::create_directory_symlink(outside.userdata(), dir.userdata() + "/sfit");
    server->removeBrokerCache();
    EXPECT_TRUE(wardtest::fs::exists(outside.userdata() + "/temp/cache.txt"));
}

}  // namespace
