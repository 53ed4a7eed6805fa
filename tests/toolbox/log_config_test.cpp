#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <fstream>
#include <sstream>

#include <boost/filesystem.hpp>
#include <log4cxx/basicconfigurator.h>
#include <log4cxx/logmanager.h>

#include "support/ScratchDir.h"
#include "toolbox/LogCenter.h"

#if defined(__SANITIZE_ADDRESS__)
// The system log library's rolling appenders free their private part through a pointer of
// another size; that mismatch is theirs, every other check stays on.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

namespace {

namespace fs = boost::filesystem;

std::string fileText(const fs::path& p) {
    std::ifstream in(p.string());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Runs in a scratch program directory so that the sample's ../userdata/log lands there;
// restores the working directory and a console set-up afterwards.
class SampleLogConfig : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "bin");
        oldCwd = fs::current_path();
        fs::current_path(root / "bin");
    }
    void TearDown() override {
        log4cxx::LogManager::resetConfiguration();
        log4cxx::BasicConfigurator::configure();
        fs::current_path(oldCwd);
    }
    testsupport::ScratchDir dir{"toolbox-log"};
    const fs::path root = dir.root();
    fs::path oldCwd;
};

TEST_F(SampleLogConfig, LoggersWriteToTheirFilesUnderUserdata) {
    const fs::path sample = fs::path(TS_SOURCE_DIR) / "config" / "log4cxx.properties";
    ASSERT_TRUE(fs::exists(sample)) << sample;
    ASSERT_TRUE(utils::logCenter()->init(sample.string(), false));

    YV_LOG_INFO(boost::format("standard line %1%") % 7);
    YV_DBGLOG(103, boost::format("price path %1%") % "SH____600000");
    YV_STDLOG("pricewell", utils::LOG_LEVEL_INFO, "quote server line %d", 3);
    YV_STDLOG("broker", utils::LOG_LEVEL_INFO, "option pool line");
    EXPECT_FALSE(utils::loggerEnabled(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG));
    EXPECT_TRUE(utils::loggerEnabled(utils::LOGGER_DBG, utils::LOG_LEVEL_DEBUG));

    const fs::path logs = root / "userdata" / "log";
    EXPECT_NE(fileText(logs / "RIRezOver.log").find("standard line 7"), std::string::npos);
    EXPECT_NE(fileText(logs / "YVDbgFile.log").find("[dbg_id=103] price path SH____600000"), std::string::npos);
    const std::string quotes = fileText(logs / "pricewell.log");
    EXPECT_NE(quotes.find("quote server line 3"), std::string::npos);
    EXPECT_NE(quotes.find("option pool line"), std::string::npos);
}

// A log file is appended to only as a regular file reached without a link, and one made new
// gets mode 0644 whatever the umask; a refused one is named and its appender writes nothing.
TEST_F(SampleLogConfig, LogFilesAreOpenedSafely) {
    const fs::path elsewhere = root / "elsewhere.txt";
    std::ofstream(elsewhere.string()) << "keep\n";
    const struct {
        const char* name;
        std::function<void(const fs::path&)> plant;
        bool written;
    } cases[] = {
        {"linked.log", [&](const fs::path& p) { fs::create_symlink(elsewhere, p); }, false},
        {"dangling.log", [&](const fs::path& p) { fs::create_symlink(root / "made-through-link.txt", p); }, false},
        {"fifo.log", [](const fs::path& p) { ASSERT_EQ(0, mkfifo(p.c_str(), 0600)); }, false},
        {"new.log", [](const fs::path&) {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path log = root / c.name;
        c.plant(log);
        const fs::path props = root / "log.properties";
        std::ofstream(props.string()) << "log4j.rootLogger=INFO, f\nlog4j.appender.f=org.apache.log4j.FileAppender\n"
                                         "log4j.appender.f.File=" << log.string() << "\n"
                                         "log4j.appender.f.layout=org.apache.log4j.PatternLayout\n"
                                         "log4j.appender.f.layout.ConversionPattern=%m%n\n";
        const mode_t old = umask(0);
        const bool read = utils::logCenter()->init(props.string(), false);
        umask(old);
        ASSERT_TRUE(read);
        YV_LOG_INFO(boost::format("line for %1%") % c.name);
        struct stat st;
        ASSERT_EQ(0, lstat(log.c_str(), &st));
        if (c.written) {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(0644u, st.st_mode & 07777u);
            EXPECT_NE(fileText(log).find("line for new.log"), std::string::npos);
        } else {
            EXPECT_FALSE(S_ISREG(st.st_mode));
        }
    }
    EXPECT_EQ("keep\n", fileText(elsewhere));
    EXPECT_FALSE(fs::exists(root / "made-through-link.txt"));
}

// A log that cannot be written (here: past the file-size limit) costs the line, never the
// process, and the failure is told once on the error output.
TEST_F(SampleLogConfig, AFailingLogNeverEndsTheProcess) {
    const fs::path log = root / "full.log";
    const fs::path props = root / "log.properties";
    std::ofstream(props.string()) << "log4j.rootLogger=INFO, f\nlog4j.appender.f=org.apache.log4j.FileAppender\n"
                                     "log4j.appender.f.File=" << log.string() << "\n"
                                     "log4j.appender.f.layout=org.apache.log4j.PatternLayout\n"
                                     "log4j.appender.f.layout.ConversionPattern=%m%n\n";
    const std::string err = (root / "stderr.txt").string();
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(err.c_str(), "w", stderr)) _exit(3);
        if (!utils::logCenter()->init(props.string(), false)) _exit(4);
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        for (int i = 0; i < 1000; ++i) YV_LOG_INFO(boost::format("%1% %2%") % i % std::string(100, 'x'));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(0, WEXITSTATUS(status));
    const std::string told = fileText(err);
    EXPECT_EQ(1u, occurrences(told, "log write failed")) << told;
}

TEST_F(SampleLogConfig, MissingFileKeepsTheCurrentSetUp) {
    EXPECT_FALSE(utils::logCenter()->init((root / "absent.properties").string(), false));
    EXPECT_FALSE(utils::logCenter()->init("", false));
    EXPECT_TRUE(utils::loggerEnabled(utils::LOGGER_STD, utils::LOG_LEVEL_INFO));
}

}  // namespace
