// Runs the real Wardkeep program in a temporary installation.
#include "WardkeepTestKit.h"

#include <gtest/gtest.h>

#include "toolbox/Process.h"

namespace {

using wardtest::waitUntil;

class WardkeepProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        daemonPath = dir.install(WARDKEEP_BIN, "Wardkeep");
        dir.install(TS_STAND_IN_PROGRAM, "guarded");
        dir.write("config/log.properties",
                  "log4j.rootLogger=INFO, fa\nlog4j.appender.fa=org.apache.log4j.FileAppender\n"
                  "log4j.appender.fa.File=" + dir.root.string() + "/wardkeep.log\n"
                  "log4j.appender.fa.layout=org.apache.log4j.PatternLayout\n"
                  "log4j.appender.fa.layout.ConversionPattern=%m%n\n");
    }
    void TearDown() override {
        utils::killProcessesFull(dir.bin() + "/guarded");
        if (pid > 0) wardtest::exitCodeOf(pid, 0);
    }
    std::string writeConfig(const std::string& version, int port, const std::string& exitWhenNoClient,
                            const std::string& file = "wardkeep.xml") {
        return dir.write("config/" + file,
                         "<Daemon><ConfigVersion version_id=\"" + version + "\"/>"
                         "<Global listen_ip=\"127.0.0.1\" listen_port=\"" + std::to_string(port) +
                             "\" logcfg=\"log.properties\" exitwhennoclient=\"" + exitWhenNoClient + "\"/>"
                         "<GuardedProcesses><Process name=\"guarded\" args=\"\"/></GuardedProcesses>"
                         "<Clients><Client id=\"1\"/></Clients></Daemon>");
    }
    // Starts the daemon on `port`, logs a client in and waits for the guarded program; the
    // client (empty, with a failure, when any step fails).
    std::unique_ptr<wardtest::ProtocolClient> startGuarding(int port) {
        pid = wardtest::runIn(dir.bin(), daemonPath, {writeConfig("1", port, "false")});
        std::unique_ptr<wardtest::ProtocolClient> c;
        if (!waitUntil([&] { return dir.addrFile()["binded"] == "true"; })) {
            ADD_FAILURE() << "the daemon did not bind";
            return c;
        }
        c.reset(new wardtest::ProtocolClient(port, dir.userdata()));
        std::string msg;
        if (!c->connectNow() || !c->login(1) ||
            !waitUntil([&] { return utils::isProcessAliveFull(dir.bin() + "/guarded", msg); })) {
            ADD_FAILURE() << "no client logged in with its program running";
            c.reset();
        }
        return c;
    }
    int runToEnd(const std::string& configPath) {
        pid = wardtest::runIn(dir.bin(), daemonPath, {configPath});
        int rc = wardtest::exitCodeOf(pid, 10000);
        pid = -1;
        return rc;
    }

    wardtest::TempInstall dir;
    std::string daemonPath;
    pid_t pid = -1;
};

TEST_F(WardkeepProgramTest, VersionTwoEndsWithMinusTwo) {
    EXPECT_EQ(-2, runToEnd(writeConfig("2", wardtest::freePort(), "false")));
    EXPECT_EQ("false", dir.addrFile()["binded"]);
    EXPECT_FALSE(wardtest::fs::exists(dir.userdata() + "/daemon.lua"));
}

TEST_F(WardkeepProgramTest, MissingConfigurationEndsWithMinusTwo) {
    EXPECT_EQ(-2, runToEnd(dir.config() + "/none.xml"));
    EXPECT_EQ("false", dir.addrFile()["binded"]);
}

TEST_F(WardkeepProgramTest, PortOutsideTheRangeIsRefused) {
    for (int port : {0, 70000}) {
        EXPECT_NE(0, runToEnd(writeConfig("1", port, "false"))) << port;
        EXPECT_EQ("false", dir.addrFile()["binded"]) << port;
    }
}

TEST_F(WardkeepProgramTest, LastClientLeavingEndsTheDaemonWhenConfigured) {
    int port = wardtest::freePort();
    pid = wardtest::runIn(dir.bin(), daemonPath, {writeConfig("1", port, "true")});
    ASSERT_TRUE(waitUntil([&] { return dir.addrFile()["binded"] == "true"; }));
    EXPECT_EQ(std::to_string(port), dir.addrFile()["real_port"]);
    {
        wardtest::ProtocolClient c(port, dir.userdata());
        ASSERT_TRUE(c.connectNow());
        ASSERT_TRUE(c.login(1));
        std::string msg;
        EXPECT_TRUE(waitUntil([&] { return utils::isProcessAliveFull(dir.bin() + "/guarded", msg); }));
    }
    EXPECT_EQ(0, wardtest::exitCodeOf(pid, 10000));
    pid = -1;
    std::string msg;
    EXPECT_FALSE(utils::isProcessAliveFull(dir.bin() + "/guarded", msg));
}

TEST_F(WardkeepProgramTest, StopSignalKillsTheProgramsAndEndsCleanly) {
    auto c = startGuarding(wardtest::freePort());
    ASSERT_TRUE(c);
    std::string msg;
    kill(pid, SIGTERM);
    EXPECT_EQ(0, wardtest::exitCodeOf(pid, 10000));
    pid = -1;
    EXPECT_TRUE(waitUntil([&] { return !utils::isProcessAliveFull(dir.bin() + "/guarded", msg); }));
}

// A second daemon of the same installation exits with a clear error and touches nothing:
// the first keeps its port, its address file and its programs.
TEST_F(WardkeepProgramTest, ASecondDaemonExitsAndTheFirstKeepsItsPrograms) {
    const int port = wardtest::freePort();
    auto c = startGuarding(port);
    ASSERT_TRUE(c);
    std::string msg;
    ASSERT_TRUE(utils::isProcessAliveFull(dir.bin() + "/guarded", msg));
    const std::string guardedBefore = msg;

    const std::string second = writeConfig("1", wardtest::freePort(), "false", "second.xml");
    const std::string errFile = dir.root.string() + "/second.err";
    pid_t other = fork();
    if (other == 0) {
        if (chdir(dir.bin().c_str()) != 0 || !freopen(errFile.c_str(), "w", stderr)) _exit(126);
        execl(daemonPath.c_str(), daemonPath.c_str(), second.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    EXPECT_EQ(-4, wardtest::exitCodeOf(other, 10000));
    std::ifstream err(errFile);
    const std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("another daemon (pid " + std::to_string(pid) + ") runs on this installation"), std::string::npos)
        << text;

    EXPECT_EQ("true", dir.addrFile()["binded"]);
    EXPECT_EQ(std::to_string(port), dir.addrFile()["real_port"]);
    ASSERT_TRUE(utils::isProcessAliveFull(dir.bin() + "/guarded", msg));
    EXPECT_EQ(guardedBefore, msg);
    bool ok = false;
    bson::BSONObj error;
    c->logoutClient(1, ok, &error);
    EXPECT_TRUE(ok) << error.toString();
}

TEST_F(WardkeepProgramTest, AMissingUserdataFolderIsNamedAndEndsTheDaemon) {
    wardtest::fs::remove_all(dir.userdata());
    EXPECT_EQ(-5, runToEnd(writeConfig("1", wardtest::freePort(), "false")));
    EXPECT_FALSE(wardtest::fs::exists(dir.userdata()));
}

}  // namespace
