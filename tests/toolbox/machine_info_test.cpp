#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "toolbox/MachineInfo.h"

namespace {

TEST(MachineInfo, LoopbackRouteHasAnAddressButNoMac) {
    for (const char* peer : {"127.0.0.1", "127.0.0.1:8080"}) {
        EXPECT_EQ(utils::getLocalIpTool(peer), "127.0.0.1") << peer;
        EXPECT_EQ(utils::getLocalMacTool(peer), "") << peer;
    }
}

TEST(MachineInfo, UnusableAddressesGiveEmptyTexts) {
    for (const char* peer : {"", "not-an-address", "999.1.1.1", "127.0.0.1:99999"}) {
        EXPECT_EQ(utils::getLocalIpTool(peer), "") << peer;
        EXPECT_EQ(utils::getLocalMacTool(peer), "") << peer;
    }
}

TEST(MachineInfo, IdentityCallsNeverThrowAndKeepToOneLine) {
    const std::string facts[] = {utils::getDiskInfo(),  utils::getUserName(), utils::getCpuId(true),
                                 utils::getDiskName(),  utils::getSimpleDiskId(), utils::getBiosId(false),
                                 utils::getCpuIdEx(),   utils::getGuid()};
    for (const std::string& f : facts) EXPECT_EQ(f.find('\n'), std::string::npos) << f;
    EXPECT_FALSE(utils::getUserName().empty());
}

TEST(MachineInfo, AppDirHoldsTheRunningProgram) {
    const std::string dir = utils::getAppDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(boost::filesystem::exists(boost::filesystem::path(dir) / "toolbox_tests"));
}

}  // namespace
