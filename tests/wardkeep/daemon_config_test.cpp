#include "WardkeepTestKit.h"

#include <functional>

#include <gtest/gtest.h>

#include "Wardkeep/CDaemonConfig.h"

namespace {

using daemon::CDaemonConfig;

class DaemonConfigTest : public ::testing::Test {
protected:
    // Loads a file whose root holds `body`.
    bool load(const std::string& body) {
        path = dir.write("config/wardkeep.xml", "<?xml version=\"1.0\"?>\n<Any>" + body + "</Any>");
        return cfg.load(path);
    }
    wardtest::TempInstall dir;
    std::string path;
    CDaemonConfig cfg;
};

TEST_F(DaemonConfigTest, ReadsEverySection) {
    ASSERT_TRUE(load(
        "<ConfigVersion version_id=\"1\"/>"
        "<Global listen_ip=\"127.0.0.1\" listen_port=\"17620\" logcfg=\"log.properties\" exitwhennoclient=\"true\"/>"
        "<GuardedProcesses><Process name=\"a\" args=\"-x 1\"/><Other/><Process name=\"b\" args=\"\"/>"
        "</GuardedProcesses>"
        "<Clients><Client id=\"1\"/><Client id=\"7\"/></Clients>"
        "<Servers><Server tag=\"t\" addr=\"h:1\"/></Servers>"));
    EXPECT_EQ(1, cfg.version);
    EXPECT_EQ("127.0.0.1", cfg.listenIp);
    EXPECT_EQ(17620, cfg.listenPort);
    EXPECT_EQ("log.properties", cfg.logCfg);
    EXPECT_TRUE(cfg.exitWhenNoClient);
    ASSERT_EQ(2u, cfg.processes.size());
    EXPECT_EQ("a", cfg.processes[0].name);
    EXPECT_EQ("-x 1", cfg.processes[0].args);
    EXPECT_EQ("b", cfg.processes[1].name);
    EXPECT_EQ((std::vector<int>{1, 7}), cfg.clientIds);
    EXPECT_EQ("h:1", cfg.servers["t"]);
    EXPECT_EQ(path, cfg.configPath);
}

struct NumberCase {
    const char* text;
    int value;
};

class VersionText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(VersionText, IsReadLikeAtoi) {
    wardtest::TempInstall dir;
    CDaemonConfig cfg;
    ASSERT_TRUE(cfg.load(dir.write("config/v.xml", std::string("<R><ConfigVersion version_id=\"") + GetParam().text +
                                                       "\"/><Global listen_port=\"" + GetParam().text + "\"/></R>")));
    EXPECT_EQ(GetParam().value, cfg.version);
    EXPECT_EQ(GetParam().value, cfg.listenPort);
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionText,
                         ::testing::Values(NumberCase{"1abc", 1}, NumberCase{"01", 1}, NumberCase{" 2", 2},
                                           NumberCase{"x", 0}, NumberCase{"-3", -3}, NumberCase{"70000", 70000}));

TEST_F(DaemonConfigTest, ExitWhenNoClientNeedsExactlyTrue) {
    for (const char* text : {"TRUE", "1", "True", ""}) {
        CDaemonConfig c;
        c.load(dir.write("config/e.xml", std::string("<R><Global exitwhennoclient=\"") + text + "\"/></R>"));
        EXPECT_FALSE(c.exitWhenNoClient) << text;
    }
}

TEST_F(DaemonConfigTest, RepeatedEntries) {
    ASSERT_TRUE(load(
        "<Process name=\"stray\" args=\"\"/>"
        "<GuardedProcesses><Process name=\"p\" args=\"1\"/><Process name=\"p\" args=\"2\"/></GuardedProcesses>"
        "<GuardedProcesses><Process name=\"second\" args=\"\"/></GuardedProcesses>"
        "<Servers><Server tag=\"t\" addr=\"first\"/><Server tag=\"t\" addr=\"second\"/></Servers>"));
    ASSERT_EQ(2u, cfg.processes.size());
    EXPECT_EQ("p", cfg.processes[1].name);
    EXPECT_EQ("2", cfg.processes[1].args);
    EXPECT_EQ(1u, cfg.servers.size());
    EXPECT_EQ("second", cfg.servers["t"]);
}

TEST_F(DaemonConfigTest, FileWithoutVersionLoadsButKeepsTheUnsetVersion) {
    EXPECT_TRUE(load("<Global listen_port=\"1\"/>"));
    EXPECT_EQ(CDaemonConfig::kNoVersion, cfg.version);
}

TEST_F(DaemonConfigTest, MissingAttributesReadEmpty) {
    ASSERT_TRUE(load("<ConfigVersion/><Global/><GuardedProcesses><Process/></GuardedProcesses>"
                     "<Clients><Client/></Clients>"));
    EXPECT_EQ(0, cfg.version);
    EXPECT_EQ(0, cfg.listenPort);
    ASSERT_EQ(1u, cfg.processes.size());
    EXPECT_EQ("", cfg.processes[0].name);
    EXPECT_EQ((std::vector<int>{0}), cfg.clientIds);
}

TEST_F(DaemonConfigTest, UnreadableFilesFail) {
    EXPECT_FALSE(cfg.load(dir.config() + "/missing.xml"));
    EXPECT_EQ(CDaemonConfig::kNoVersion, cfg.version);
    EXPECT_FALSE(cfg.load(dir.write("config/bad.xml", "<R><ConfigVersion version_id=\"1\"></R>")));
    EXPECT_EQ(CDaemonConfig::kNoVersion, cfg.version);
    EXPECT_FALSE(cfg.load(dir.write("config/empty.xml", "")));
}

TEST_F(DaemonConfigTest, QuotedPathIsUnquoted) {
    std::string p = dir.write("config/q.xml", "<R><ConfigVersion version_id=\"1\"/></R>");
    ASSERT_TRUE(cfg.load("\"" + p + "\""));
    EXPECT_EQ(p, cfg.configPath);
    EXPECT_EQ(1, cfg.version);
}

TEST(DaemonCommandLine, FirstBlankSeparatedTokenIsThePath) {
    EXPECT_EQ("a.xml", CDaemonConfig::pathFromCommandLine("a.xml b.xml"));
    EXPECT_EQ("a.xml", CDaemonConfig::pathFromCommandLine("a.xml"));
    EXPECT_EQ("", CDaemonConfig::pathFromCommandLine(" a.xml"));
    EXPECT_EQ("", CDaemonConfig::pathFromCommandLine(""));
}

}  // namespace

namespace {

// The grace period before SIGKILL: default when unset, the configured value when it is a
// number of seconds in range, else the default with an error line.
TEST_F(DaemonConfigTest, KillGraceSecondsDefaultsAndRefusesNonsense) {
    const struct {
        std::string attribute;
        double expected;
    } cases[] = {
        {"", CDaemonConfig::kDefaultKillGraceSeconds},
        {"kill_grace_seconds=\"0.5\"", 0.5},
        {"kill_grace_seconds=\"0\"", 0.0},
        {"kill_grace_seconds=\"-1\"", CDaemonConfig::kDefaultKillGraceSeconds},
        {"kill_grace_seconds=\"soon\"", CDaemonConfig::kDefaultKillGraceSeconds},
        {"kill_grace_seconds=\"1e9\"", CDaemonConfig::kDefaultKillGraceSeconds},
    };
    for (const auto& c : cases) {
        CDaemonConfig fresh;
        std::string file = dir.write("config/grace.xml", "<?xml version=\"1.0\"?>\n<Any><Global listen_port=\"1\" " +
                                                             c.attribute + "/></Any>");
        ASSERT_TRUE(fresh.load(file)) << c.attribute;
        EXPECT_DOUBLE_EQ(c.expected, fresh.killGraceSeconds) << c.attribute;
    }
}

// The configuration is read only as a regular file reached without a link: a FIFO planted at
// its path does not hang the start, a link is not followed; both read as a missing file.
TEST_F(DaemonConfigTest, OnlyARegularFileIsRead) {
    const std::string real = dir.write("config/real.xml", "<Any><ConfigVersion version_id=\"1\"/></Any>");
    const struct {
        const char* what;
        std::function<void(const std::string&)> plant;
    } cases[] = {
        {"link", [&](const std::string& p) { wardtest::fs::create_symlink(real, p); }},
        {"fifo", [](const std::string& p) { ASSERT_EQ(0, mkfifo(p.c_str(), 0600)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string planted = dir.config() + "/" + c.what + ".xml";
        c.plant(planted);
        CDaemonConfig fresh;
        EXPECT_FALSE(fresh.load(planted));
        EXPECT_EQ(CDaemonConfig::kNoVersion, fresh.version);
    }
}

}  // namespace
