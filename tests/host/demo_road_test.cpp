// The demo's quote road, headless, on a shortened morning: the daemon guards the instrument
// lists' upstream, the simulated front replaying the morning, the quote server (the futures
// source on the front) and the sample desk, which takes its quotes from the quote server by
// subscription. The quote server and then the front are killed mid-morning; the daemon starts
// each again, the desk subscribes again, and its morning ends with the figures of the same
// morning replayed by the desk from the quote file.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "WardkeepTestKit.h"
#include "support/DaemonProtocolClient.h"
#include "support/FreePort.h"
#include "support/TempInstall.h"
#include "support/Wait.h"

namespace {

using testsupport::waitUntil;
namespace fs = boost::filesystem;

const char* const kMorningDone = "the morning is done";
// Where the shortened morning ends: the plan's orders, cancel, instruction and script have run.
const char* const kUntil = "10:36:00";
const char* const kTradingDay = "20270104";
const char* const kPlatform = "20001";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The pids of the processes whose program file is `path`.
std::set<pid_t> pidsOf(const std::string& path) {
    std::set<pid_t> pids;
    const std::string target = fs::canonical(path).string();
    for (fs::directory_iterator it("/proc"), end; it != end; ++it) {
        const std::string name = it->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        boost::system::error_code ec;
        const fs::path exe = fs::read_symlink(it->path() / "exe", ec);
        if (ec || exe.string() != target) continue;
        // An ended process waiting to be reaped does not run.
        std::ifstream stat((it->path() / "stat").string());
        std::string line;
        std::getline(stat, line);
        const size_t paren = line.rfind(')');
        if (paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z') continue;
        pids.insert(static_cast<pid_t>(std::atoi(name.c_str())));
    }
    return pids;
}

// The one running process of the program file; 0 when none or several run.
pid_t onePidOf(const std::string& path) {
    const std::set<pid_t> pids = pidsOf(path);
    return pids.size() == 1 ? *pids.begin() : 0;
}

// The figures of a desk's final table: its positions, funds, orders and instructions (the task
// statistics' counts of messages after them follow the timing of their tick).
std::string finalTableOf(const std::string& report) {
    const size_t from = report.rfind("\npositions\n");
    const size_t to = report.find("\ntask statistics: ", from == std::string::npos ? 0 : from);
    if (from == std::string::npos || to == std::string::npos) return std::string();
    return report.substr(from + 1, to - from);
}

class DemoRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string source = TS_SOURCE_DIR;
        const fs::path programs = fs::path(SAMPLE_DESK_PROGRAM).parent_path();
        for (const auto& p : {std::make_pair(WARDKEEP_BIN, "Wardkeep"), std::make_pair(PRICEWELL_BIN, "Pricewell"),
                              std::make_pair(PRICEWELL_UPSTREAM_BIN, "PricewellUpstream"),
                              std::make_pair(MDFRONT_BIN, "MdFront"), std::make_pair(SAMPLE_DESK_PROGRAM, "sample_desk")})
            m_bin[p.second] = dir.install(p.first, p.second);
        // The desk's task scripts, beside bin/ where the core looks for them.
        const fs::path scripts = programs.parent_path() / "luaScripts";
        fs::create_directories(dir.root / "luaScripts");
        for (fs::recursive_directory_iterator it(scripts), end; it != end; ++it) {
            const fs::path to = dir.root / "luaScripts" / fs::relative(it->path(), scripts);
            if (fs::is_directory(it->path()))
                fs::create_directories(to);
            else
                fs::copy_file(it->path(), to);
        }
        fs::create_directories(dir.root / "log");
        fs::create_directories(dir.root / "userdata" / "log");
        for (const char* f : {"desk.conf", "desk-log.properties", "pricewell-log.properties", "desk-lists.csv"})
            fs::copy_file(source + "/config/" + f, dir.root / "config" / f);

        // The shortened morning: the quote file up to kUntil, and the front's replay of it.
        std::ifstream quotes(source + "/config/desk_quotes.csv");
        std::ostringstream shortened;
        for (std::string line; std::getline(quotes, line);)
            if (line.empty() || line[0] == '#' || line.substr(0, 8) <= kUntil) shortened << line << "\n";
        dir.write("config/desk_quotes.csv", shortened.str());
        const std::string convert = "bash " + source + "/scripts/desk-front-morning.sh " + dir.config() +
                                    "/desk_quotes.csv " + dir.config() + "/mdfront-morning.txt";
        ASSERT_EQ(0, std::system(convert.c_str()));

        const std::string daemonPort = std::to_string(testsupport::freePort());
        const std::string upstreamPort = std::to_string(testsupport::freePort());
        const std::string serverPort = std::to_string(testsupport::freePort());
        const std::string frontPort = std::to_string(testsupport::freePort());
        std::string lua = wardtest::fileText(source + "/config/pricewell-desk.lua");
        lua = replaced(replaced(replaced(lua, "17600", upstreamPort), "17601", serverPort), "17610", frontPort);
        dir.write("config/pricewell-desk.lua", lua);
        dir.write("config/wardkeep.xml",
                  "<Daemon><ConfigVersion version_id=\"1\"/><Global listen_ip=\"127.0.0.1\" listen_port=\"" +
                      daemonPort +
                      "\" logcfg=\"none.properties\" exitwhennoclient=\"false\" kill_grace_seconds=\"5\"/>"
                      "<GuardedProcesses>"
                      "<Process name=\"PricewellUpstream\" args=\"--quotes ../config/desk-lists.csv --port " +
                      upstreamPort + " --interval-ms 1000 --user desk --password desk-password\"/>"
                      "<Process name=\"MdFront\" args=\"--port " + frontPort +
                      " --replay ../config/mdfront-morning.txt --pace-ms 20 --state ../userdata/mdfront.state"
                      " --broker 9999 --user desk --password desk-password --stay\"/>"
                      "<Process name=\"Pricewell\" args=\"../config/pricewell-desk.lua getPricewellConfig 0\"/>"
                      "<Process name=\"sample_desk\" args=\"--stay --report ../userdata/desk-morning.txt"
                      " --trading-day " + std::string(kTradingDay) + " --quote-server 127.0.0.1:" + serverPort +
                      " --platform " + kPlatform + " --until " + kUntil + "\"/>"
                      "</GuardedProcesses><Clients><Client id=\"1\"/></Clients></Daemon>");
        m_daemonPort = std::atoi(daemonPort.c_str());
    }

    void TearDown() override {
        if (m_daemon > 0) {
            kill(m_daemon, SIGTERM);
            EXPECT_EQ(0, wardtest::exitCodeOf(m_daemon, 30000));
        }
        // The daemon stops what it guards; nothing of the installation is left running.
        for (const auto& p : m_bin) EXPECT_TRUE(pidsOf(p.second).empty()) << p.first << " still runs";
    }

    // The final table of the same morning replayed by the desk from the quote file, on a
    // persistence file of its own: the figures the road must reach.
    std::string plannedFigures() {
        const std::string out = dir.root.string() + "/file-desk.out";
        wardtest::Launch how;
        how.outFile = out;
        how.errFile = out + ".err";
        fs::remove_all(dir.userdata() + "/file-desk.db");
        fs::remove(dir.userdata() + "/file-desk.db.broker");
        const pid_t desk = wardtest::runIn(dir.bin(), m_bin["sample_desk"],
                                           {"--persist", "../userdata/file-desk.db", "--trading-day", kTradingDay}, how);
        EXPECT_EQ(0, wardtest::exitCodeOf(desk, 240000)) << wardtest::fileText(out + ".err");
        const std::string table = finalTableOf(wardtest::fileText(out));
        EXPECT_FALSE(table.empty()) << wardtest::fileText(out);
        return table;
    }

    std::string report() const { return wardtest::fileText(dir.userdata() + "/desk-morning.txt"); }
    bool reportHas(const std::string& text) const { return report().find(text) != std::string::npos; }

    // Kills the program and waits for the daemon to start it again; the new pid.
    pid_t killAndWaitForRestart(const std::string& name) {
        const pid_t old = onePidOf(m_bin[name]);
        EXPECT_NE(0, old) << name << " does not run";
        if (old == 0) return 0;
        kill(old, SIGKILL);
        pid_t again = 0;
        EXPECT_TRUE(waitUntil([&] { return (again = onePidOf(m_bin[name])) != 0 && again != old; },
                              std::chrono::seconds(60)))
            << name << " was not started again";
        return again;
    }

    testsupport::TempInstall dir;
    std::map<std::string, std::string> m_bin;
    int m_daemonPort = 0;
    // The daemon on the installation; its output goes to daemon.out.
    wardtest::Launch startDaemon() {
        wardtest::Launch out;
        out.outFile = dir.root.string() + "/daemon.out";
        out.errFile = out.outFile + ".err";
        m_daemon = wardtest::runIn(dir.bin(), m_bin["Wardkeep"], {"../config/wardkeep.xml"}, out);
        return out;
    }

    pid_t m_daemon = -1;
};

TEST_F(DemoRoadTest, TheQuoteServerAndTheFrontKilledMidMorningAndTheMorningEndsWithItsFigures) {
    const std::string planned = plannedFigures();
    ASSERT_FALSE(planned.empty());

    const wardtest::Launch daemonOut = startDaemon();
    ASSERT_TRUE(waitUntil([&] { return dir.addrFile()["binded"] == "true"; }));
    // A client's login makes the daemon start its programs.
    testsupport::DaemonProtocolClient client(m_daemonPort, dir.userdata());
    ASSERT_TRUE(client.connectNow());
    ASSERT_TRUE(client.login(1));

    ASSERT_TRUE(waitUntil([&] { return reportHas("replaying quotes: 60 "); }, std::chrono::seconds(120))) << report();
    const pid_t desk = onePidOf(m_bin["sample_desk"]);
    const pid_t server = killAndWaitForRestart("Pricewell");
    ASSERT_NE(0, server);
    // The desk gets quotes again: from the new server, fed by the front it connected to.
    ASSERT_TRUE(waitUntil([&] { return reportHas("replaying quotes: 180 "); }, std::chrono::seconds(120))) << report();
    ASSERT_NE(0, killAndWaitForRestart("MdFront"));
    ASSERT_TRUE(waitUntil([&] { return reportHas(kMorningDone); }, std::chrono::seconds(180))) << report();

    EXPECT_EQ(desk, onePidOf(m_bin["sample_desk"])) << "the desk itself was not restarted";
    EXPECT_EQ(server, onePidOf(m_bin["Pricewell"]));
    const std::string text = report();
    EXPECT_EQ(planned, finalTableOf(text)) << text;
    EXPECT_EQ(std::string::npos, text.find("continuing from persistence")) << text;
    // The front went on from its position, not from the morning's start.
    const std::string daemonText = wardtest::fileText(daemonOut.outFile);
    EXPECT_NE(std::string::npos, daemonText.find("continues after record ")) << daemonText;
}

TEST_F(DemoRoadTest, AStopDuringTheMorningSavesItAndTheNextStartContinues) {
    startDaemon();
    ASSERT_TRUE(waitUntil([&] { return dir.addrFile()["binded"] == "true"; }));
    {
        testsupport::DaemonProtocolClient client(m_daemonPort, dir.userdata());
        ASSERT_TRUE(client.connectNow());
        ASSERT_TRUE(client.login(1));
        ASSERT_TRUE(waitUntil([&] { return reportHas("replaying quotes: 120 "); }, std::chrono::seconds(120)))
            << report();
        // The daemon's stop sends SIGTERM to the desk in its morning.
        kill(m_daemon, SIGTERM);
        EXPECT_EQ(0, wardtest::exitCodeOf(m_daemon, 30000));
        m_daemon = -1;
    }
    EXPECT_TRUE(reportHas("stopped during the morning")) << report();
    EXPECT_FALSE(reportHas(kMorningDone));

    fs::remove(dir.userdata() + "/addr.xml");
    startDaemon();
    ASSERT_TRUE(waitUntil([&] { return dir.addrFile()["binded"] == "true"; }));
    testsupport::DaemonProtocolClient client(m_daemonPort, dir.userdata());
    ASSERT_TRUE(client.connectNow());
    ASSERT_TRUE(client.login(1));
    ASSERT_TRUE(waitUntil([&] { return reportHas(kMorningDone); }, std::chrono::seconds(180))) << report();
    EXPECT_TRUE(reportHas("continuing from persistence")) << report();
    EXPECT_EQ(plannedFigures(), finalTableOf(report())) << report();
}

}  // namespace
