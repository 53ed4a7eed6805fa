#include <fcntl.h>
#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempInstall.h"
#include "support/Wait.h"
#include "toolbox/Process.h"

namespace {

namespace fs = boost::filesystem;
using testsupport::waitUntil;

std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

bool procExists(unsigned int pid) { return fs::exists("/proc/" + std::to_string(pid)); }

struct SplitCase {
    const char* text;
    bool ok;
    std::vector<std::string> words;
};

class SplitCommandLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, SplitsLikeACommandLine) {
    std::vector<std::string> out{"stale"};
    EXPECT_EQ(GetParam().ok, utils::splitCommandLine(GetParam().text, out));
    EXPECT_EQ(GetParam().words, out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLine,
    ::testing::Values(SplitCase{"", true, {}}, SplitCase{"   \t ", true, {}}, SplitCase{"a  b", true, {"a", "b"}},
                      SplitCase{"--tag \"my tag\" -n 2", true, {"--tag", "my tag", "-n", "2"}},
                      SplitCase{"'x \"y\"' z", true, {"x \"y\"", "z"}}, SplitCase{"a\"b c\"d", true, {"ab cd"}},
                      SplitCase{"\"\"", true, {""}}, SplitCase{"a\\ b", true, {"a b"}},
                      SplitCase{"\"say \\\"hi\\\"\"", true, {"say \"hi\""}},
                      SplitCase{"$HOME;rm -rf x|y", true, {"$HOME;rm", "-rf", "x|y"}},
                      SplitCase{"\"unclosed", false, {}}, SplitCase{"trailing\\", false, {}}));

class ProcessTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const std::string& p : programs) utils::killProcessesFull(p);
        utils::reapChildren();
    }
    std::string program(const std::string& name) {
        programs.push_back(dir.install(TS_STAND_IN_PROGRAM, name));
        return programs.back();
    }
    testsupport::TempInstall dir;
    std::vector<std::string> programs;
};

TEST_F(ProcessTest, ArgumentsReachTheProgramUninterpreted) {
    std::string prog = program("recorder");
    std::string rec = dir.userdata() + "/args.txt";
    unsigned int pid =
        utils::startProcessWithOutQuotation(prog, "--record " + rec + " \"two words\" $HOME ';' `id` --exit-now");
    ASSERT_NE(utils::kInvalidPid, pid);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(rec); }));
    std::vector<std::string> lines = readLines(rec);
    ASSERT_EQ(8u, lines.size());
    EXPECT_EQ("two words", lines[2]);
    EXPECT_EQ("$HOME", lines[3]);
    EXPECT_EQ(";", lines[4]);
    EXPECT_EQ("`id`", lines[5]);
}

TEST_F(ProcessTest, StartedProgramInheritsNoDescriptorOfTheCaller) {
    int fd = open("/dev/null", O_RDONLY);  // without O_CLOEXEC on purpose
    ASSERT_GE(fd, 3);
    std::string rec = dir.userdata() + "/fds.txt";
    unsigned int pid = utils::startProcessWithOutQuotation(program("fdcheck"), "--exit-now --record " + rec);
    ASSERT_NE(utils::kInvalidPid, pid);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(rec); }));
    std::vector<std::string> lines = readLines(rec);
    close(fd);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("fds=", lines.back());
}

// Each failure gives the invalid pid and says why, with the system's error text where
// there is one.
TEST_F(ProcessTest, StartFailuresGiveTheInvalidPidAndTheReason) {
    std::string plain = dir.write("bin/plain.txt", "not a program");
    std::string garbage = dir.write("bin/garbage", "\x01\x02 not a program");
    boost::filesystem::permissions(garbage, boost::filesystem::perms::owner_all);
    const struct {
        std::string path, args, reason;
    } cases[] = {
        {dir.bin() + "/missing", "", "stat: No such file or directory"},
        {plain, "", "access: Permission denied"},
        {dir.bin(), "", "not a regular file"},
        {program("ok"), "\"unclosed", "the arguments have an unclosed quote or a trailing backslash"},
        {"", "", "no program file"},
        {garbage, "", "exec: Exec format error"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(utils::kInvalidPid, utils::startProcessWithOutQuotation(c.path, c.args, &why)) << c.path;
        EXPECT_EQ(c.reason, why) << c.path;
    }
}

TEST_F(ProcessTest, EndedChildIsReapedByTheAliveCheck) {
    unsigned int pid = utils::startProcessWithOutQuotation(program("quick"), "--exit-now");
    ASSERT_NE(utils::kInvalidPid, pid);
    EXPECT_TRUE(waitUntil([&] { return !utils::isProcessAlive(pid, "quick"); }));
    // No zombie is left behind.
    EXPECT_TRUE(waitUntil([&] { return !procExists(pid); }));
}

TEST_F(ProcessTest, AliveCheckWantsTheProgramName) {
    unsigned int pid = utils::startProcessWithOutQuotation(program("sleeper"), "");
    ASSERT_NE(utils::kInvalidPid, pid);
    EXPECT_TRUE(utils::isProcessAlive(pid, "sleeper"));
    EXPECT_TRUE(utils::isProcessAlive(pid, "/some/dir/sleeper"));
    EXPECT_FALSE(utils::isProcessAlive(pid, "other"));
    EXPECT_FALSE(utils::isProcessAlive(utils::kInvalidPid, "sleeper"));
    EXPECT_FALSE(utils::isProcessAlive(0, "sleeper"));
}

class ScriptProcess : public ProcessTest, public ::testing::WithParamInterface<const char*> {};

// A script runs as its interpreter; it must still count as its own program file, or the
// guard would start a new copy on every check and never kill the old ones.
TEST_P(ScriptProcess, IsSeenAndKilledAsItsOwnFile) {
    std::string script = dir.write("bin/looper.sh", std::string("#!") + GetParam() + "\nwhile :; do sleep 1; done\n");
    fs::permissions(script, fs::perms::owner_all);
    programs.push_back(script);
    unsigned int pid = utils::startProcessWithOutQuotation(script, "");
    ASSERT_NE(utils::kInvalidPid, pid);
    // Through env the interpreter takes over a moment after the start.
    EXPECT_TRUE(waitUntil([&] { return utils::isProcessAlive(pid, "looper.sh"); }));
    EXPECT_FALSE(utils::isProcessAlive(pid, "other.sh"));
    std::string msg;
    EXPECT_TRUE(utils::isProcessAliveFull(script, msg));
    EXPECT_FALSE(utils::isProcessAliveFull(dir.bin() + "/other.sh", msg));
    EXPECT_EQ(1, utils::killProcessesFull(script));
    EXPECT_TRUE(waitUntil([&] { return !utils::isProcessAlive(pid, "looper.sh"); }));
    EXPECT_TRUE(waitUntil([&] { return !utils::isProcessAliveFull(script, msg); }));
}

INSTANTIATE_TEST_SUITE_P(Shebangs, ScriptProcess, ::testing::Values("/bin/sh", "/bin/sh -e", "/usr/bin/env sh"));

TEST_F(ProcessTest, KillEndsOnlyProcessesOfThatExactFile) {
    std::string a = program("alpha"), b = program("beta");
    unsigned int pa1 = utils::startProcessWithOutQuotation(a, "");
    unsigned int pa2 = utils::startProcessWithOutQuotation(a, "x");
    unsigned int pb = utils::startProcessWithOutQuotation(b, "");
    ASSERT_NE(utils::kInvalidPid, pa1);
    ASSERT_NE(utils::kInvalidPid, pb);
    std::string msg;
    EXPECT_TRUE(utils::isProcessAliveFull(a, msg));
    EXPECT_NE(std::string::npos, msg.find(a));

    EXPECT_EQ(2, utils::killProcessesFull(a));
    EXPECT_TRUE(waitUntil([&] { return !utils::isProcessAliveFull(a, msg); }));
    EXPECT_TRUE(msg.empty());
    EXPECT_FALSE(utils::isProcessAlive(pa1, "alpha"));
    EXPECT_FALSE(utils::isProcessAlive(pa2, "alpha"));
    EXPECT_TRUE(utils::isProcessAlive(pb, "beta"));
    EXPECT_TRUE(waitUntil([&] { return !procExists(pa1) && !procExists(pa2); }));
    EXPECT_EQ(0, utils::killProcessesFull(a));
}

}  // namespace

namespace {

// A process is known by its id and start time: an id given to another process since (here a
// start time that is not its own) is never taken for it, nor signalled.
TEST_F(ProcessTest, AnIdentityNamesOneProcessForGood) {
    unsigned int pid = utils::startProcessWithOutQuotation(program("known"), "");
    ASSERT_NE(utils::kInvalidPid, pid);
    const utils::ProcessIdentity self = utils::identityOf(pid);
    EXPECT_EQ(pid, self.pid);
    ASSERT_NE(0u, self.startTicks);
    EXPECT_TRUE(utils::isRunning(self));

    const utils::ProcessIdentity other{pid, self.startTicks + 1};
    EXPECT_FALSE(utils::isRunning(other));
    EXPECT_FALSE(utils::signalProcess(other, SIGKILL));
    EXPECT_TRUE(utils::isRunning(self));
    EXPECT_FALSE(utils::isRunning(utils::ProcessIdentity{}));
    EXPECT_EQ(0u, utils::identityOf(utils::kInvalidPid).startTicks);

    EXPECT_TRUE(utils::signalProcess(self, SIGKILL));
    EXPECT_TRUE(waitUntil([&] { return !utils::isRunning(self); }));
    EXPECT_TRUE(waitUntil([&] { return !procExists(pid); }));  // reaped, no zombie
    EXPECT_FALSE(utils::signalProcess(self, SIGKILL));
}

}  // namespace
