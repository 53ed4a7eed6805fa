#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <clocale>
#include <fstream>
#include <functional>
#include <sstream>

#include <boost/filesystem.hpp>
#include <log4cxx/logger.h>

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
        utils::logCenter()->initConsole();
        fs::current_path(oldCwd);
    }
    // A configuration file of these lines in the scratch directory.
    std::string config(const std::string& name, const std::string& lines) {
        const fs::path p = root / name;
        std::ofstream(p.string()) << lines;
        return p.string();
    }
    // A file appender "<name>" writing bare messages to <root>/<name>.log.
    std::string fileAppender(const std::string& name, const std::string& extra = "") {
        const std::string a = "log4j.appender." + name;
        return a + "=org.apache.log4j.FileAppender\n" + a + ".File=" + (root / (name + ".log")).string() + "\n" + a +
               ".Append=false\n" + a + ".layout=org.apache.log4j.PatternLayout\n" + a +
               ".layout.ConversionPattern=%m%n\n" + extra;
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

// The gates resolve a logger once and keep it: they must still follow a new configuration
// and a level set on the logger afterwards, for the system's loggers and any other name.
TEST_F(SampleLogConfig, GatesFollowAReloadedConfigurationAndLevelChanges) {
    const char* const other = "gate.other";
    const std::string first = config("first.properties",
                                     "log4j.rootLogger=WARN, a\nlog4j.logger.RIRezOver=INFO\n"
                                     "log4j.logger.YVDbgFile=DEBUG\nlog4j.logger.gate.other=ERROR\n" +
                                         fileAppender("a"));
    const std::string second = config("second.properties",
                                      "log4j.rootLogger=WARN, b\nlog4j.logger.RIRezOver=DEBUG\n"
                                      "log4j.logger.YVDbgFile=WARN\nlog4j.logger.gate.other=INFO\n" +
                                          fileAppender("b"));
    const struct {
        const char* logger;
        int level;
        bool first, second;
    } cases[] = {
        {utils::LOGGER_STD, utils::LOG_LEVEL_INFO, true, true},
        {utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, false, true},
        {utils::LOGGER_DBG, utils::LOG_LEVEL_DEBUG, true, false},
        {utils::LOGGER_CONSOLE, utils::LOG_LEVEL_INFO, false, false},  // the root's level
        {utils::LOGGER_CONSOLE, utils::LOG_LEVEL_WARN, true, true},
        {other, utils::LOG_LEVEL_WARN, false, true},
        {other, utils::LOG_LEVEL_ERROR, true, true},
    };
    ASSERT_TRUE(utils::logCenter()->init(first, false));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.logger) + " " + std::to_string(c.level));
        EXPECT_EQ(utils::loggerEnabled(c.logger, c.level), c.first);
    }
    YV_LOG_INFO(boost::format("line %1%") % 1);
    ASSERT_TRUE(utils::logCenter()->init(second, false));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.logger) + " " + std::to_string(c.level) + " after the reload");
        EXPECT_EQ(utils::loggerEnabled(c.logger, c.level), c.second);
    }
    YV_LOG_INFO(boost::format("line %1%") % 2);
    YV_STDLOG(other, utils::LOG_LEVEL_INFO, "line %d", 3);
    // Lines go to the appenders of the configuration in force.
    EXPECT_EQ(fileText(root / "a.log"), "line 1\n");
    EXPECT_EQ(fileText(root / "b.log"), "line 2\nline 3\n");

    // A level set on the logger itself is seen at once.
    log4cxx::Logger::getLogger(utils::LOGGER_STD)->setLevel(log4cxx::Level::getError());
    log4cxx::Logger::getLogger(other)->setLevel(log4cxx::Level::getDebug());
    EXPECT_FALSE(utils::loggerEnabled(utils::LOGGER_STD, utils::LOG_LEVEL_WARN));
    EXPECT_TRUE(utils::loggerEnabled(other, utils::LOG_LEVEL_DEBUG));
    // A name given through another pointer is the same logger.
    const std::string otherCopy = other;
    EXPECT_TRUE(utils::loggerEnabled(otherCopy.c_str(), utils::LOG_LEVEL_DEBUG));
}

// The configuration's threshold closes every gate below it, whatever a logger's own level.
TEST_F(SampleLogConfig, GatesKeepTheConfigurationThreshold) {
    ASSERT_TRUE(utils::logCenter()->init(config("threshold.properties",
                                                "log4j.threshold=ERROR\nlog4j.rootLogger=DEBUG, a\n"
                                                "log4j.logger.RIRezOver=DEBUG\n" +
                                                    fileAppender("a")),
                                         false));
    EXPECT_FALSE(utils::loggerEnabled(utils::LOGGER_STD, utils::LOG_LEVEL_INFO));
    EXPECT_FALSE(utils::loggerEnabled(utils::LOGGER_DBG, utils::LOG_LEVEL_WARN));
    EXPECT_TRUE(utils::loggerEnabled(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR));
    YV_LOG_INFO(boost::format("dropped %1%") % 1);
    YV_LOG_ERROR(boost::format("kept %1%") % 2);
    EXPECT_EQ(fileText(root / "a.log"), "kept 2\n");
}

// A level number that is none of the six reads as log4cxx reads it (a debug line).
TEST_F(SampleLogConfig, AnotherLevelNumberIsReadAsLog4cxxReadsIt) {
    ASSERT_TRUE(utils::logCenter()->init(
        config("info.properties", "log4j.rootLogger=INFO, a\nlog4j.logger.RIRezOver=INFO\n" + fileAppender("a")),
        false));
    EXPECT_FALSE(utils::loggerEnabled(utils::LOGGER_STD, utils::LOG_LEVEL_INFO + 5000));
    EXPECT_TRUE(utils::loggerEnabled(utils::LOGGER_STD, utils::LOG_LEVEL_INFO));
}

// Texts are UTF-8 and reach the log byte for byte under the C locale: through a configured
// file and a configured console that name no encoding, and through the default console.
TEST_F(SampleLogConfig, ChineseLineIsWrittenInUtf8WhateverTheLocale) {
    const std::string line = "任务结束, 部分委托异常";
    const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);

    ASSERT_TRUE(utils::logCenter()->init(config("file.properties", "log4j.rootLogger=INFO, f\n" + fileAppender("f")),
                                         false));
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "%s", line.c_str());
    YV_LOG_WARN(boost::format("%1% %2%") % line % 2);
    EXPECT_EQ(fileText(root / "f.log"), line + "\n" + line + " 2\n");

    const struct {
        const char* name;
        std::function<void()> setUp;
        std::string expected;
    } consoles[] = {
        {"configured console",
         [&] {
             ASSERT_TRUE(utils::logCenter()->init(
                 config("console.properties",
                        "log4j.rootLogger=INFO, c\nlog4j.appender.c=org.apache.log4j.ConsoleAppender\n"
                        "log4j.appender.c.Target=System.err\nlog4j.appender.c.layout=org.apache.log4j.PatternLayout\n"
                        "log4j.appender.c.layout.ConversionPattern=%m%n\n"),
                 false));
         },
         line + "\n"},
        {"default console", [] { utils::logCenter()->initConsole(); }, "[RIRezOver] " + line + "\n"},
    };
    for (const auto& c : consoles) {
        SCOPED_TRACE(c.name);
        c.setUp();
        testing::internal::CaptureStderr();
        YV_LOG_INFO(boost::format("%1%") % line);
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_NE(console.find(c.expected), std::string::npos) << console;
    }
    std::setlocale(LC_ALL, oldLocale.c_str());
}

}  // namespace

// A dated log file: the appender writes to "name_SUFFIX.log" from then on; its dated files
// more than the kept days old go (only those: younger ones, other names, links stay), and a
// console appender is no file to date.
TEST_F(SampleLogConfig, DatedLogFilesAndTheOldOnesRemoved) {
    const std::string lines = "log4j.logger.pricewell=INFO, fa\nlog4j.additivity.pricewell=false\n"
                              "log4j.logger.broker=INFO, con\nlog4j.appender.con=org.apache.log4j.ConsoleAppender\n"
                              "log4j.appender.con.layout=org.apache.log4j.PatternLayout\n" +
                              fileAppender("fa");
    ASSERT_TRUE(utils::logCenter()->init(config("dated.properties", lines), false));
    const char* kept[] = {"fa_20261128.log", "fa_20261227.log", "fa_2026112.log", "fb_20250101.log", "fa_2025x101.log"};
    for (const char* name : kept) std::ofstream((root / name).string()) << "old\n";
    std::ofstream((root / "fa_20251101.log").string()) << "old\n";
    std::ofstream((root / "fa_20251015.log").string()) << "old\n";
    fs::create_symlink(root / "elsewhere", root / "fa_20240101.log");

    EXPECT_EQ(2, utils::removeOldAppendedFiles("pricewell", "fa", "20261228"));
    EXPECT_FALSE(fs::exists(root / "fa_20251101.log"));
    EXPECT_FALSE(fs::exists(root / "fa_20251015.log"));
    for (const char* name : kept) EXPECT_TRUE(fs::exists(root / name)) << name;
    EXPECT_TRUE(fs::is_symlink(root / "fa_20240101.log"));

    ASSERT_TRUE(utils::appendLogFileName("pricewell", "fa", "20261228"));
    YV_STDLOG("pricewell", utils::LOG_LEVEL_INFO, "dated line");
    EXPECT_NE(fileText(root / "fa_20261228.log").find("dated line"), std::string::npos);
    EXPECT_EQ(std::string::npos, fileText(root / "fa.log").find("dated line"));

    EXPECT_FALSE(utils::appendLogFileName("broker", "con", "20261228"));
    EXPECT_FALSE(utils::appendLogFileName("pricewell", "nosuch", "20261228"));
    EXPECT_EQ(0, utils::removeOldAppendedFiles("pricewell", "fa", "notadate"));
}
