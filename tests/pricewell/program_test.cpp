// The programs: the quote server's command line, its start through the daemon, and an
// upstream stand-in that is killed and started again while it pushes.
#include <gtest/gtest.h>

#include "PricewellKit.h"
#include "WardkeepTestKit.h"
#include "support/DaemonProtocolClient.h"
#include "support/FreePort.h"
#include "support/TempInstall.h"

using namespace pwtest;

namespace {

std::string fileText(const std::string& path) { return wardtest::fileText(path) + wardtest::fileText(path + ".err"); }

// The program's output (standard and error) goes to `outFile` and `outFile`.err.
pid_t runIn(const std::string& cwd, const std::string& program, const std::vector<std::string>& args,
            const std::string& outFile) {
    // The two streams go to separate files, and fileText() joins them again, so a check need not
    // know on which stream a text was printed.
    wardtest::Launch how;
    how.outFile = outFile;
    how.errFile = outFile + ".err";
    return wardtest::runIn(cwd, program, args, how);
}

using wardtest::exitCodeOf;

const char* const kUsage = "Usage: quoter <config file>";
const char* const kBanner = "**************server started************";

// Lua's long brackets take the text as it is, without escapes, and skip the newline right after
// the opening pair. The text itself must not contain "]]", which would end it early.
std::string luaReturning(const std::string& text) { return "function getPricewellConfig()\nreturn [[\n" + text + "]]\nend\n"; }

}  // namespace

TEST(PricewellProgram, CommandLineShapesAndTheirEnds) {
    testsupport::ScratchDir dir("pricewell-cmdline");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program reads it.
    std::ofstream(dir.file("noproxy.lua")) << luaReturning("[app]\nio_threads=1\n[server]\ntag=pw\n");
    // `usage` says whether the usage line is due. It is for no argument and for a help switch,
    // even with a word after it; the other rows must end without it.
    struct Row {
        std::vector<std::string> args;
        bool usage;
    } rows[] = {
        {{}, true},
        {{"-h"}, true},
        {{"--help", "x"}, true},
        {{"a", "b"}, false},
        {{"x", "", "y", "z"}, false},           // "x  y z": the empty argument makes four
        {{dir.file("noproxy.lua")}, false},     // no [proxy]: ends before serving
        {{dir.file("missing.lua")}, false},
    };
    for (const Row& r : rows) {
        std::string shown;
        // The brackets keep an empty argument visible in a failure message: [x][][y][z].
        for (const auto& a : r.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        const std::string out = dir.file("out.txt");
        pid_t pid = runIn(dir.path(), PRICEWELL_BIN, r.args, out);
        // The code is 0 in every row, even for a missing file, so only the printed text tells the
        // rows apart. Waiting for the end first also makes that text complete.
        EXPECT_EQ(0, exitCodeOf(pid, 20000));
        const std::string text = fileText(out);
        EXPECT_EQ(r.usage, text.find(kUsage) != std::string::npos) << text;
        EXPECT_EQ(std::string::npos, text.find(kBanner));
    }
}

TEST(PricewellProgram, StartsThroughTheDaemonOnceItsDataCentreIsReady) {
    testsupport::TempInstall dir;
    const std::string wardkeep = dir.install(WARDKEEP_BIN, "Wardkeep");
    const int daemonPort = testsupport::freePort();
    const int upstreamPort = testsupport::freePort();
    // No guarded process is listed, so the test starts the quote server itself. Client id 1 is the
    // one that login(1) uses below.
    dir.write("config/wardkeep.xml",
              "<Daemon><ConfigVersion version_id=\"1\"/><Global listen_ip=\"127.0.0.1\" listen_port=\"" +
                  std::to_string(daemonPort) +
                  "\" logcfg=\"none.properties\" exitwhennoclient=\"false\"/>"
                  "<GuardedProcesses></GuardedProcesses><Clients><Client id=\"1\"/></Clients></Daemon>");
    pid_t daemon = runIn(dir.bin(), wardkeep, {dir.config() + "/wardkeep.xml"}, dir.root.string() + "/daemon.out");
    // The quote server is configured with daemon=1, so the daemon has to be listening before it is
    // started.
    ASSERT_TRUE(waitUntil([&] { return dir.addrFile()["binded"] == "true"; }));

    dir.write("config/pricewell.lua", luaReturning(serverConfig(upstreamPort, "[app]\ndaemon=1\n")));
    const std::string out = dir.root.string() + "/pricewell.out";
    // The configuration path is relative to the bin directory, which is the program's working
    // directory here.
    pid_t pw = runIn(dir.bin(), PRICEWELL_BIN, {"../config/pricewell.lua"}, out);
    // No upstream yet: it says what it waits for and does not serve.
    EXPECT_TRUE(waitUntil([&] { return fileText(out).find("start-up waits for") != std::string::npos; },
                          std::chrono::seconds(20)));
    EXPECT_EQ(std::string::npos, fileText(out).find(kBanner));

    StandInProgram upstream(upstreamPort);
    EXPECT_TRUE(waitUntil([&] { return fileText(out).find(kBanner) != std::string::npos; }, std::chrono::seconds(20)))
        << fileText(out);

    testsupport::DaemonProtocolClient daemonClient(daemonPort, dir.userdata());
    ASSERT_TRUE(daemonClient.connectNow());
    ASSERT_TRUE(daemonClient.login(1));
    std::string address;
    // Asked again until an address comes back, because the banner alone does not say that the
    // daemon already knows the server.
    ASSERT_TRUE(waitUntil([&] {
        bson::BSONObj err;
        daemonClient.requestServer("pricewell", address, &err);
        return !address.empty();
    }));
    std::string host;
    int port = 0;
    ASSERT_TRUE(utils::getIpPort(address, host, port)) << address;
    EXPECT_EQ("127.0.0.1", host);
    ClientEngine engine;
    TestClient client(engine.io(), static_cast<unsigned short>(port));
    ASSERT_TRUE(client.waitConnected());
    // The login sends a digest and not the plain password; result 0 means it was accepted.
    EXPECT_EQ(0, client.call("login", BSON("user" << "desk" << "pass" << pricewell::loginPasswordDigest("desk-password")))
                     ["result"].numberInt());

    kill(pw, SIGTERM);
    // A code of 0 shows that the program handled SIGTERM and ended by itself. Its output is read
    // after this, so the check below covers the shutdown lines too.
    EXPECT_EQ(0, exitCodeOf(pw, 20000));
    // The password of the configuration never reaches the log.
    EXPECT_EQ(std::string::npos, fileText(out).find("desk-password"));
    kill(daemon, SIGTERM);
    // Only collects the child process; the daemon's exit code is not part of this test.
    exitCodeOf(daemon, 20000);
}

TEST(PricewellProgram, UpstreamKilledAndStartedAgainWhilePushing) {
    // Declared first and therefore destroyed last, after the server and the clients that depend on
    // it.
    StandInProgram upstream(0, 10);
    ClientEngine engine;
    InProcessServer server(serverConfig(upstream.port()));
    ASSERT_TRUE(server.waitServing());
    pricewell::DataSourceManagerPtr manager = server.manager()->getDataSourceManager(10000);
    // The subscriptions below should start from a logged-in upstream, so that the first status is
    // not one of a connection still being made.
    ASSERT_TRUE(waitUntil([&] { return manager->loggedIn(); }));

    TestClient client(engine.io(), server.port());
    ASSERT_TRUE(client.waitConnected());
    Recorder quotes, status;
    client.subscribe("subscribeByCount", BSON("platform_id" << 10000 << "market" << "SH" << "stock" << "600000"), quotes);
    client.subscribe("subscribeStatus", BSON("platform_id" << 10000), status);
    // Takes up the first status, so that docs()[1] further down is the one caused by the kill.
    ASSERT_TRUE(status.waitFor(1));
    ASSERT_TRUE(quotes.waitFor(5));
    {
        // A second client leaves in the middle of the pushes.
        TestClient leaving(engine.io(), server.port());
        ASSERT_TRUE(leaving.waitConnected());
        Recorder its;
        leaving.subscribe("subscribeByCount", BSON("platform_id" << 10000 << "market" << "SH" << "stock" << "600000"), its);
        // After three pushes the block ends and the client is destroyed while the upstream goes
        // on. It had the same subscription as the first client, which must keep receiving.
        ASSERT_TRUE(its.waitFor(3));
    }

    // Kept for the restart: the server goes on trying the address it was configured with, so the
    // new process has to listen on the same port.
    const int port = upstream.port();
    upstream.kill(SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return status.count() >= 2; }, std::chrono::seconds(20)));
    EXPECT_EQ(0, status.docs()[1]["status"].numberInt());

    upstream.start(port, 10);
    ASSERT_TRUE(waitUntil([&] { return status.count() >= 3; }, std::chrono::seconds(30)));
    EXPECT_EQ(3, status.last()["status"].numberInt());
    // Counted only after status 3 is back, so quotes from before the kill cannot satisfy the wait
    // for five more.
    const std::size_t had = quotes.count();
    EXPECT_TRUE(quotes.waitFor(had + 5));
    // One upstream request for the one subscription left: none doubled by the restart.
    TestClient probe(engine.io(), static_cast<unsigned short>(port));
    ASSERT_TRUE(probe.waitConnected());
    EXPECT_TRUE(waitUntil([&] { return probe.call("standinStats", bson::BSONObj())["active"].numberLong() == 1; }));
    // The same count from the server's side: the restart left neither a second request nor one of
    // the client that went away.
    EXPECT_EQ(1u, manager->quoteEngine()->requests());
}
