// The trade logics' error tables: read from the installation beside the program, whatever the
// working directory of the process.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/scriptbridge/LuaScripts.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "support/ScratchDir.h"

namespace zavodurez {
namespace {

void writeErrorScript(const std::string& folder, int fatal, int notSent) {
    boost::filesystem::create_directories(folder + "/luaScripts/task");
    std::ofstream out(folder + "/luaScripts/task/Error.lua", std::ios::trunc);
    out << "g_trade_fatal_errors = {" << fatal << "}\n"
        << "g_zw_not_sent_order_errors = {" << notSent << "}\n";
}

TEST(CommonTradeFuncTest, TheErrorTablesComeFromBesideTheProgramNotTheWorkingDirectory) {
    // The installation: <root>/bin is the program directory, <root>/luaScripts its scripts.
    // A decoy of the same relative name sits beside the working directory <root>/run/here.
    testsupport::ScratchDir root("error-tables");
    boost::filesystem::create_directories(root.file("bin"));
    boost::filesystem::create_directories(root.file("run/here"));
    writeErrorScript(root.path(), 1001, 1002);
    writeErrorScript(root.file("run"), 2001, 2002);

    // The tables are read once per process: a fresh one, so no earlier test has read them.
    const std::string style = ::testing::FLAGS_gtest_death_test_style;
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            setProgramDirectory(root.file("bin"));
            if (chdir(root.file("run/here").c_str()) != 0) std::exit(3);
            CCommonTradeFunc::initErrors();
            const bool installed = CCommonTradeFunc::isFatalError(1001) && CCommonTradeFunc::isNotSentOrderError(1002);
            const bool decoy = CCommonTradeFunc::isFatalError(2001) || CCommonTradeFunc::isNotSentOrderError(2002);
            std::exit(installed && !decoy ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ::testing::FLAGS_gtest_death_test_style = style;
}

}  // namespace
}  // namespace zavodurez
