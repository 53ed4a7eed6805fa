// Runs the real Wardkeep program in a temporary installation.
#include "WardkeepTestKit.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include "daemonclient/CDaemonClient.h"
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
                            const std::string& file = "wardkeep.xml", const std::string& globalExtra = "",
                            const std::string& logCfg = "log.properties") {
        return dir.write("config/" + file,
                         "<Daemon><ConfigVersion version_id=\"" + version + "\"/>"
                         "<Global listen_ip=\"127.0.0.1\" listen_port=\"" + std::to_string(port) +
                             "\" logcfg=\"" + logCfg + "\" exitwhennoclient=\"" + exitWhenNoClient + "\" " +
                             globalExtra + "/>"
                         "<GuardedProcesses><Process name=\"guarded\" args=\"\"/></GuardedProcesses>"
                         "<Clients><Client id=\"1\"/></Clients></Daemon>");
    }
    // Starts the daemon on `port`, logs a client in and waits for the guarded program; the
    // client (empty, with a failure, when any step fails).
    std::unique_ptr<wardtest::ProtocolClient> startGuarding(int port,
                                                            const wardtest::Launch& how = wardtest::Launch(),
                                                            const std::string& logCfg = "log.properties") {
        pid = wardtest::runIn(dir.bin(), daemonPath, {writeConfig("1", port, "false", "wardkeep.xml", "", logCfg)},
                              how);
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
    // The guarded program running now (pid 0 when none).
    utils::ProcessIdentity guardedNow() {
        std::string msg;
        if (!utils::isProcessAliveFull(dir.bin() + "/guarded", msg)) return utils::ProcessIdentity{0, 0};
        return utils::identityOf(static_cast<unsigned int>(std::stoul(msg.substr(std::string("pid ").size()))));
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

// A restart of the daemon, however it ended, keeps its clients: a stopped daemon marks its
// address file unbound, a client refused for the old secret reads the new one and logs in
// again, and that login starts the guarded program again (a program left running by a daemon
// that was killed is ended by the next one).
TEST_F(WardkeepProgramTest, ClientsLogInAgainAfterTheDaemonRestarts) {
    const std::string config = writeConfig("1", wardtest::freePort(), "false");
    pid = wardtest::runIn(dir.bin(), daemonPath, {config});
    ASSERT_TRUE(waitUntil([&] { return dir.addrFile()["binded"] == "true"; }));
    zavodurez::CDaemonClient client;
    client.init(dir.userdata() + "/addr.xml");
    client.start();
    ASSERT_TRUE(waitUntil([&] { return client.isLoggedIn(); }));
    ASSERT_TRUE(waitUntil([&] { return guardedNow().pid != 0; }));
    for (int sig : {SIGKILL, SIGTERM, SIGKILL}) {
        SCOPED_TRACE(sig);
        const utils::ProcessIdentity before = guardedNow();
        ASSERT_NE(0u, before.pid);
        ASSERT_EQ(0, kill(pid, sig));
        const int rc = wardtest::exitCodeOf(pid, 15000);
        pid = -1;
        if (sig == SIGTERM) {
            EXPECT_EQ(0, rc);
            EXPECT_EQ("false", dir.addrFile()["binded"]);
            EXPECT_FALSE(utils::isRunning(before));
        }
        ASSERT_TRUE(waitUntil([&] { return !client.isLoggedIn(); }));
        pid = wardtest::runIn(dir.bin(), daemonPath, {config});
        EXPECT_TRUE(waitUntil([&] { return client.isLoggedIn(); }, std::chrono::seconds(20)));
        EXPECT_TRUE(waitUntil([&] {
            const utils::ProcessIdentity now = guardedNow();
            return now.pid != 0 && now.startTicks != 0 && now.pid != before.pid && !utils::isRunning(before);
        })) << "the guarded program does not run again";
    }
}

// Mounts a small memory file system at a folder for the life of the object (root only).
class SmallDisk {
public:
    SmallDisk(const std::string& at, const std::string& size) : path(at) {
        wardtest::fs::create_directories(at);
        mounted = mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted) umount2(path.c_str(), MNT_DETACH);
    }
    // Writes a filler until the disk takes no more.
    void fill() const {
        std::ofstream out(path + "/filler", std::ios::binary);
        const std::string block(1024, 'f');
        for (int i = 0; i < 1024 && out; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size())).flush();
    }
    const std::string path;
    bool mounted = false;
};

// A log that can take no more (a full disk, or the file-size limit of the process) never ends
// the daemon: it goes on guarding and serving, and says once, on its error output and through
// the appender that still works, that its log failed.
TEST_F(WardkeepProgramTest, AFullLogDiskNeverEndsTheDaemon) {
    const long kLimit = 64 * 1024;
    const struct {
        const char* what;
        bool fullDisk;
    } cases[] = {{"a full 64 KiB disk", true}, {"a 64 KiB file-size limit", false}};
    std::string skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string logs = dir.root.string() + "/logs-" + (c.fullDisk ? "disk" : "limit");
        SmallDisk disk(logs, c.fullDisk ? "64k" : "0");
        wardtest::Launch how;
        how.errFile = logs + ".err";
        how.outFile = logs + ".out";
        if (c.fullDisk) {
            if (!disk.mounted) {
                skipped += std::string(c.what) + ": no tmpfs can be mounted here (needs root); ";
                continue;
            }
            disk.fill();
        } else {
            std::ofstream(logs + "/wardkeep.log") << std::string(static_cast<size_t>(kLimit), 'l');
            how.fileSizeLimit = kLimit;
        }
        dir.write("config/full.properties",
                  "log4j.rootLogger=INFO, fa, out\nlog4j.appender.fa=org.apache.log4j.FileAppender\n"
                  "log4j.appender.fa.File=" + logs + "/wardkeep.log\n"
                  "log4j.appender.fa.layout=org.apache.log4j.PatternLayout\n"
                  "log4j.appender.fa.layout.ConversionPattern=%m%n\n"
                  "log4j.appender.out=org.apache.log4j.ConsoleAppender\nlog4j.appender.out.Target=System.out\n"
                  "log4j.appender.out.layout=org.apache.log4j.PatternLayout\n"
                  "log4j.appender.out.layout.ConversionPattern=%m%n\n");
        auto client = startGuarding(wardtest::freePort(), how, "full.properties");
        ASSERT_TRUE(client);
        bool ok = false;
        bson::BSONObj error;
        client->logoutClient(1, ok, &error);
        EXPECT_TRUE(ok) << error.toString();
        int status = 0;
        EXPECT_EQ(0, waitpid(pid, &status, WNOHANG)) << "the daemon ended";
        EXPECT_EQ(1, wardtest::occurrences(wardtest::fileText(how.errFile), "log write failed"))
            << wardtest::fileText(how.errFile);
        const std::string out = wardtest::fileText(how.outFile);
        EXPECT_EQ(1, wardtest::occurrences(out, "log write failed")) << out;
        if (!c.fullDisk) {
            EXPECT_TRUE(waitUntil([&] {
                return wardtest::occurrences(wardtest::fileText(how.outFile), "Daemon got SIGXFSZ") == 1;
            })) << wardtest::fileText(how.outFile);
        }
        client.reset();
        kill(pid, SIGTERM);
        EXPECT_EQ(0, wardtest::exitCodeOf(pid, 15000)) << wardtest::fileText(how.errFile);
        pid = -1;
    }
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// The installation is locked by the absolute path of its program folder: the same program
// started from another working directory, with another "../userdata", is refused too.
TEST_F(WardkeepProgramTest, ASecondDaemonFromAnotherWorkingDirectoryIsRefused) {
    auto c = startGuarding(wardtest::freePort());
    ASSERT_TRUE(c);
    wardtest::TempInstall other;
    const std::string config = other.write("config/other.xml", wardtest::fileText(dir.config() + "/wardkeep.xml"));
    wardtest::Launch how;
    how.errFile = other.root.string() + "/second.err";
    const pid_t second = wardtest::runIn(other.bin(), daemonPath, {config}, how);
    EXPECT_EQ(-4, wardtest::exitCodeOf(second, 10000));
    EXPECT_NE(std::string::npos, wardtest::fileText(how.errFile).find("another daemon runs from the program folder"))
        << wardtest::fileText(how.errFile);
    EXPECT_FALSE(wardtest::fs::exists(other.userdata() + "/addr.xml"));
    EXPECT_NE(0u, guardedNow().pid);
}

// The daemon's files are regular files it opens without following a link, with their own
// modes whatever its umask: a FIFO planted as the address file does not hold up the start.
TEST_F(WardkeepProgramTest, TheDaemonsFilesAreRegularWithTheirOwnModes) {
    ASSERT_EQ(0, mkfifo((dir.userdata() + "/addr.xml").c_str(), 0666));
    wardtest::Launch how;
    how.umaskValue = 0;
    auto c = startGuarding(wardtest::freePort(), how);
    ASSERT_TRUE(c);
    const struct {
        std::string path;
        unsigned mode;
    } files[] = {
        {dir.root.string() + "/wardkeep.log", 0644},
        {dir.userdata() + "/addr.xml", 0644},
        {dir.userdata() + "/daemon.lua", 0644},
        {dir.userdata() + "/daemon.secret", 0600},
        {dir.userdata() + "/guarded.pids", 0600},
    };
    for (const auto& f : files) {
        struct stat st;
        ASSERT_EQ(0, lstat(f.path.c_str(), &st)) << f.path;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << f.path;
        EXPECT_EQ(f.mode, st.st_mode & 07777u) << f.path;
    }
}

// What an operator must know stands in the log: a grace value that was not taken, and why the
// daemon ended at once.
TEST_F(WardkeepProgramTest, OperatorsFindTheProblemsInTheLog) {
    const struct {
        int port;
        std::string extra;
        int exitCode;
        std::string line;
    } cases[] = {
        {wardtest::freePort(), "kill_grace_seconds=\"soon\"", 0,
         "kill_grace_seconds \"soon\" is not a number of seconds in 0..600, 5 is used."},
        {0, "", -3, "Daemon ends with exit code -3; ../userdata/addr.xml says binded \"false\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        wardtest::fs::remove(dir.root.string() + "/wardkeep.log");
        pid = wardtest::runIn(dir.bin(), daemonPath, {writeConfig("1", c.port, "false", "ops.xml", c.extra)});
        const std::string log = dir.root.string() + "/wardkeep.log";
        EXPECT_TRUE(waitUntil([&] { return wardtest::fileText(log).find(c.line) != std::string::npos; }))
            << wardtest::fileText(log);
        if (c.exitCode == 0) kill(pid, SIGTERM);
        EXPECT_EQ(c.exitCode, wardtest::exitCodeOf(pid, 15000));
        pid = -1;
        EXPECT_EQ("false", dir.addrFile()["binded"]);
    }
}

// The guard runs on the monotonic clock: a wall clock stepped back an hour neither stops the
// watch nor holds up a restart.
TEST_F(WardkeepProgramTest, AWallClockSteppedBackDoesNotStopTheGuard) {
    const std::string step = dir.root.string() + "/clock-stepped";
    const char* asan = std::getenv("ASAN_OPTIONS");
    wardtest::Launch how;
    // The step comes from a library preloaded in front of the daemon (and so of any sanitizer
    // runtime it has).
    how.env = {std::string("LD_PRELOAD=") + TS_CLOCK_STEP_SHIM, "TS_CLOCK_STEP_FILE=" + step,
               std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : std::string()) +
                   "verify_asan_link_order=0"};
    auto c = startGuarding(wardtest::freePort(), how);
    ASSERT_TRUE(c);
    const utils::ProcessIdentity first = guardedNow();
    ASSERT_NE(0u, first.pid);
    dir.write("clock-stepped", "");
    ASSERT_TRUE(utils::signalProcess(first, SIGKILL));
    EXPECT_TRUE(waitUntil([&] {
        const utils::ProcessIdentity now = guardedNow();
        return now.pid != 0 && now.pid != first.pid;
    })) << "the guarded program was not started again after the clock stepped back";
    bool ok = false;
    bson::BSONObj error;
    c->logoutClient(1, ok, &error);
    EXPECT_TRUE(ok) << error.toString();
}

}  // namespace
