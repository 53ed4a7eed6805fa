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
    std::string writeConfig(const std::string& version, int port, const std::string& exitWhenNoClient) {
        return dir.write("config/wardkeep.xml",
                         "<Daemon><ConfigVersion version_id=\"" + version + "\"/>"
                         "<Global listen_ip=\"127.0.0.1\" listen_port=\"" + std::to_string(port) +
                             "\" logcfg=\"log.properties\" exitwhennoclient=\"" + exitWhenNoClient + "\"/>"
                         "<GuardedProcesses><Process name=\"guarded\" args=\"\"/></GuardedProcesses>"
                         "<Clients><Client id=\"1\"/></Clients></Daemon>");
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
        wardtest::ProtocolClient c(port);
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
    int port = wardtest::freePort();
    pid = wardtest::runIn(dir.bin(), daemonPath, {writeConfig("1", port, "false")});
    ASSERT_TRUE(waitUntil([&] { return dir.addrFile()["binded"] == "true"; }));
    wardtest::ProtocolClient c(port);
    ASSERT_TRUE(c.connectNow());
    ASSERT_TRUE(c.login(1));
    std::string msg;
    ASSERT_TRUE(waitUntil([&] { return utils::isProcessAliveFull(dir.bin() + "/guarded", msg); }));
    kill(pid, SIGTERM);
    EXPECT_EQ(0, wardtest::exitCodeOf(pid, 10000));
    pid = -1;
    EXPECT_TRUE(waitUntil([&] { return !utils::isProcessAliveFull(dir.bin() + "/guarded", msg); }));
}

}  // namespace
