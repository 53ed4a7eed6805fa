#include <gtest/gtest.h>

#include <unistd.h>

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

TEST_F(SampleLogConfig, MissingFileKeepsTheCurrentSetUp) {
    EXPECT_FALSE(utils::logCenter()->init((root / "absent.properties").string(), false));
    EXPECT_FALSE(utils::logCenter()->init("", false));
    EXPECT_TRUE(utils::loggerEnabled(utils::LOGGER_STD, utils::LOG_LEVEL_INFO));
}

}  // namespace
