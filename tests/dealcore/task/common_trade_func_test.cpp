// The trade logics' error tables: read once per process from the installation beside the
// program, whatever the working directory; a missing or broken script leaves them empty and
// the service goes on. Each case runs in a fresh process, as the tables are read only once.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/scriptbridge/LuaScripts.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "host/broker_sim/BrokerSimulator.h"
#include "kit/LogCapture.h"
#include "support/ScratchDir.h"

namespace zavodurez {
namespace {

void writeErrorScript(const std::string& folder, const std::string& text) {
    boost::filesystem::create_directories(folder + "/luaScripts/task");
    std::ofstream out(folder + "/luaScripts/task/Error.lua", std::ios::trunc);
    out << text;
}

std::string tablesOf(int platform, int fatal, int notSent) {
    return "g_trade_fatal_errors = { [" + std::to_string(platform) + "] = { [" + std::to_string(fatal) +
           "] = \"fatal\", [1002] = 7 } }\n" + "g_zw_not_sent_order_errors = { [" + std::to_string(notSent) +
           "] = \"not sent\" }\n";
}

// Ends a death test's child: its own scratch installation goes first, as exit skips destructors.
[[noreturn]] void leave(const testsupport::ScratchDir& root, int code) {
    boost::filesystem::remove_all(root.path());
    std::exit(code);
}

class CommonTradeFuncTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_style = ::testing::FLAGS_gtest_death_test_style;
        ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    }
    void TearDown() override { ::testing::FLAGS_gtest_death_test_style = m_style; }

    std::string m_style;
};

TEST_F(CommonTradeFuncTest, TheErrorTablesComeFromBesideTheProgramNotTheWorkingDirectory) {
    // The installation: <root>/bin is the program directory, <root>/luaScripts its scripts.
    // A decoy of the same relative name sits beside the working directory <root>/run/here.
    testsupport::ScratchDir root("error-tables");
    boost::filesystem::create_directories(root.file("bin"));
    boost::filesystem::create_directories(root.file("run/here"));
    writeErrorScript(root.path(), tablesOf(3, 1001, 2001));
    writeErrorScript(root.file("run"), tablesOf(3, 3001, 4001));
    EXPECT_EXIT(
        {
            setProgramDirectory(root.file("bin"));
            if (chdir(root.file("run/here").c_str()) != 0) leave(root, 3);
            CCommonTradeFunc::initErrors();
            const bool installed = CCommonTradeFunc::isFatalError(3, 1001) && CCommonTradeFunc::isFatalError(3, 1002) &&
                                   CCommonTradeFunc::isNotSentOrderError(2001);
            const bool decoy = CCommonTradeFunc::isFatalError(3, 3001) || CCommonTradeFunc::isNotSentOrderError(4001);
            leave(root, installed && !decoy ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CommonTradeFuncTest, AnErrorIsFatalOnlyForItsPlatformAndTheScriptRunsOnce) {
    testsupport::ScratchDir root("error-platforms");
    boost::filesystem::create_directories(root.file("bin"));
    writeErrorScript(root.path(), tablesOf(3, 1001, 2001));
    EXPECT_EXIT(
        {
            setProgramDirectory(root.file("bin"));
            CCommonTradeFunc::initErrors();
            if (!CCommonTradeFunc::isFatalError(3, 1001)) leave(root, 1);
            if (CCommonTradeFunc::isFatalError(4, 1001)) leave(root, 2);
            if (CCommonTradeFunc::isFatalError(3, 2001)) leave(root, 3);
            // A changed script is not read again in this process.
            writeErrorScript(root.path(), tablesOf(4, 1001, 2001));
            CCommonTradeFunc::initErrors();
            leave(root, CCommonTradeFunc::isFatalError(3, 1001) && !CCommonTradeFunc::isFatalError(4, 1001) ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CommonTradeFuncTest, ABrokenOrMissingScriptIsLoggedAndLeavesNoFatalError) {
    const char* const cases[] = {"g_trade_fatal_errors = { [3] = { [1001] = ", ""};
    for (const char* text : cases) {
        SCOPED_TRACE(*text ? "syntax error" : "no script");
        testsupport::ScratchDir root("error-broken");
        boost::filesystem::create_directories(root.file("bin"));
        if (*text) writeErrorScript(root.path(), text);
        EXPECT_EXIT(
            {
                setProgramDirectory(root.file("bin"));
                testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
                CCommonTradeFunc::initErrors();
                const bool logged = log.count("[zavodurez::CCommonTradeFunc::initErrors] initErrors, luaL_dofile "
                                              "error, errorMsg: ") == 1;
                leave(root, logged && !CCommonTradeFunc::isFatalError(3, 1001) ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(CommonTradeFuncTest, TheShippedTablesHoldTheBrokerSimulatorsRefusalAsFatal) {
    // The sample desk's program directory of the build: its installation holds the shipped script.
    EXPECT_EXIT(
        {
            setProgramDirectory(TS_SAMPLE_DESK_DIR);
            testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
            CCommonTradeFunc::initErrors();
            const bool loaded = log.count("luaL_dofile error") == 0;
            const bool fatal = CCommonTradeFunc::isFatalError(1, host::BROKER_SIM_REFUSED);
            const bool otherPlatform = CCommonTradeFunc::isFatalError(2, host::BROKER_SIM_REFUSED);
            const bool cancelRefusal = CCommonTradeFunc::isFatalError(1, host::BROKER_SIM_CANCEL_FAILED);
            std::exit(loaded && fatal && !otherPlatform && !cancelRefusal ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zavodurez
